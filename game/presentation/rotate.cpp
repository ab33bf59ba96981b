#include "game/presentation/rotate.h"

#include "engine/core/transform.h"
#include "engine/core/world.h"

#include <cstring>

namespace game {

// The same steps as Transform::rotateSelf: the local turn times the frame's turn, normalised.
void Rotate::onFrame() {
    const glm::vec3 angles = RotVector3 * world().time().frame;
    // Bit for bit: a turn by -0 degrees is not the identity's bits.
    if (std::memcmp(&angles, &lastAngles_, sizeof angles) != 0) {
        lastAngles_ = angles;
        lastTurn_ = eng::Transform::fromEuler(angles);
    }
    eng::Transform& t = transform();
    t.setLocalRotation(t.localRotation() * lastTurn_);
}

} // namespace game
