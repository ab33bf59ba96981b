#include "game/presentation/rotate.h"

#include "engine/core/transform.h"
#include "engine/core/world.h"

#include <cstdint>
#include <cstring>

namespace game {

namespace {

// Bit for bit: a turn by -0 degrees is not the identity's bits, though -0 == 0.
bool sameBits(glm::vec3 a, glm::vec3 b) {
    for (int i = 0; i < 3; ++i) {
        uint32_t x = 0, y = 0;
        std::memcpy(&x, &a[i], sizeof x);
        std::memcpy(&y, &b[i], sizeof y);
        if (x != y) return false;
    }
    return true;
}

} // namespace

// The same steps as Transform::rotateSelf: the local turn times the frame's turn, normalised.
void Rotate::onFrame() {
    const glm::vec3 angles = RotVector3 * world().time().frame;
    if (!sameBits(angles, lastAngles_)) {
        lastAngles_ = angles;
        lastTurn_ = eng::Transform::fromEuler(angles);
    }
    eng::Transform& t = transform();
    t.setLocalRotation(t.localRotation() * lastTurn_);
}

} // namespace game
