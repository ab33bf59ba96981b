/*
 * Builds the matrices an object is drawn with. Position and rotation are chosen separately, each
 * either the live value or a blend of the two step poses, and the local results are then
 * multiplied up the parent chain.
 */
#include "engine/render/drawn_pose.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng {

namespace {

constexpr int kMaxDepth = 64; // deeper parent chains are cut (the renderer stops at the same depth)

} // namespace

glm::mat4 drawnLocalMatrix(const Transform& t, float fraction) {
    // Clamped, so a late frame never runs past the pose after the step.
    const float f = glm::clamp(fraction, 0.f, 1.f);
    glm::vec3 p = t.localPosition();
    glm::quat q = t.localRotation();
    if (t.positionFromStep()) p = glm::mix(t.poseBeforeStep().position, t.poseAfterStep().position, f);
    if (t.rotationFromStep()) q = glm::slerp(t.poseBeforeStep().rotation, t.poseAfterStep().rotation, f);
    // Scale acts first, then rotation, then translation; scale is not blended.
    return glm::translate(glm::mat4(1.f), p) * glm::mat4_cast(q) * glm::scale(glm::mat4(1.f), t.localScale());
}

glm::mat4 drawnWorldMatrix(const GameObject& g, float fraction) {
    glm::mat4 m = drawnLocalMatrix(g.transform(), fraction);
    const GameObject* parent = g.transform().parent().get();
    for (int depth = 0; parent && depth < kMaxDepth; ++depth) {
        m = drawnLocalMatrix(parent->transform(), fraction) * m;
        parent = parent->transform().parent().get();
    }
    return m;
}

} // namespace eng
