#include "game/presentation/reading_direction.h"

#include <algorithm>
#include <iterator>

namespace game {

bool readsRightToLeft(std::string_view language) {
    // Arabic, Persian, Urdu, Hebrew, Yiddish, Pashto, Sindhi, Kurdish (Sorani), Dhivehi.
    static constexpr std::string_view kRightToLeft[] = {"ar", "fa", "ur", "he", "yi", "ps", "sd", "ckb", "dv"};
    return std::find(std::begin(kRightToLeft), std::end(kRightToLeft), language) != std::end(kRightToLeft);
}

} // namespace game
