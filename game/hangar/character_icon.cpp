/*
 * Registers the picture and price as fields that template data can fill.
 */
#include "game/hangar/character_icon.h"

namespace game {

void CharacterIcon::describe(eng::Describer<CharacterIcon>& d) {
    d.field("Icon", &CharacterIcon::Icon);
    d.field("Price", &CharacterIcon::Price);
}

} // namespace game
