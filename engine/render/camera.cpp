#include "engine/render/camera.h"

#include "engine/core/game_object.h"

#include <algorithm>
#include <cmath>

namespace eng {

void Camera::describe(Describer<Camera>& d) {
    d.field("fieldOfView", &Camera::fieldOfView).field("orthographic", &Camera::orthographic);
    d.field("orthographicSize", &Camera::orthographicSize).field("nearClip", &Camera::nearClip);
    d.field("farClip", &Camera::farClip).field("background", &Camera::background);
}

bool Camera::sees(glm::vec3 center, float radius, float aspect) const {
    const Transform& t = transform();
    const glm::vec3 p = glm::inverse(t.rotation()) * (center - t.position()); // camera space, +z ahead
    if (p.z + radius < nearClip || p.z - radius > farClip) return false;
    if (orthographic) {
        const float halfH = orthographicSize;
        const float halfW = orthographicSize * aspect;
        return std::fabs(p.x) <= halfW + radius && std::fabs(p.y) <= halfH + radius;
    }
    const float a = glm::radians(glm::clamp(fieldOfView, 1.f, 179.f)) * 0.5f;
    const float b = std::atan(std::tan(a) * aspect);
    // Distance of the centre beyond each side plane (planes through the eye); inside when <= radius.
    const float top = p.y * std::cos(a) - p.z * std::sin(a);
    const float bottom = -p.y * std::cos(a) - p.z * std::sin(a);
    const float right = p.x * std::cos(b) - p.z * std::sin(b);
    const float left = -p.x * std::cos(b) - p.z * std::sin(b);
    return top <= radius && bottom <= radius && right <= radius && left <= radius;
}

glm::vec3 Camera::viewportPoint(glm::vec3 world, float aspect) const {
    const Transform& t = transform();
    const glm::vec3 p = glm::inverse(t.rotation()) * (world - t.position()); // camera space, +z ahead
    glm::vec2 half{0.f};                                                       // half the view, at depth p.z
    if (orthographic) {
        half = glm::vec2(orthographicSize * aspect, orthographicSize);
    } else {
        const float h = std::tan(glm::radians(glm::clamp(fieldOfView, 1.f, 179.f)) * 0.5f) * std::max(p.z, 1e-4f);
        half = glm::vec2(h * aspect, h);
    }
    return {0.5f + 0.5f * p.x / half.x, 0.5f + 0.5f * p.y / half.y, p.z};
}

} // namespace eng
