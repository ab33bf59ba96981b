#include "game/presentation/rotate.h"

#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace game {

void Rotate::onFrame() {
    transform().rotateSelf(RotVector3 * world().time().frame);
}

} // namespace game
