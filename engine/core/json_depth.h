#pragma once
#include <string_view>

namespace eng {

// Deepest [ ] / { } nesting of JSON text, brackets inside strings and comments (// and /* */) not
// counted. The JSON library copies and prints values recursively, so readers of outside text refuse
// anything nested deeper than they need before parsing it. For any text the library parses, this is
// at least the depth of the parsed value.
int jsonNestingDepth(std::string_view text);

} // namespace eng
