#pragma once
// The texts code writes for the player, in the player's language, from the one text table
// (content/texts.json; README "Texts and translations" says how to add a key):
//     label->text = tr(world(), "battle.level_n", level);   // "LEVEL 2", "УРОВЕНЬ 2", ...
// Placeholders are fmt's ("{}", "{0}"); "*" stays a line marker for the labels that break on it.
// English is the game's own text and the fallback; an unknown key reads as the key.
#include "engine/core/world.h"

#include <fmt/format.h>

#include <string>
#include <string_view>

namespace game {

template <class... Args>
std::string tr(eng::World& world, std::string_view key, const Args&... args) {
    return world.texts().format(key, world.language(), fmt::make_format_args(args...));
}

} // namespace game
