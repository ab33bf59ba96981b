#pragma once
// Which way a language reads. Layouts that show a progression ("8 -> 10") turn round for the
// languages written right to left, so the eye meets the old value first.
#include <string_view>

namespace game {

// `language` as the world holds it (two lower-case letters: "ar", "ru", ...).
bool readsRightToLeft(std::string_view language);

} // namespace game
