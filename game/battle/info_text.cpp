/*
 * Exposes no fields or operations through the describer for this type.
 */
#include "game/battle/info_text.h"

namespace game {

void InfoText::describe(eng::Describer<InfoText>& d) { (void)d; }

} // namespace game
