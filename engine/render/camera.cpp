#include "engine/render/camera.h"

#include "engine/core/game_object.h"

#include <cmath>

namespace eng {

void Camera::describe(Describer<Camera>& d) {
    d.field("fieldOfView", &Camera::fieldOfView).field("orthographic", &Camera::orthographic);
    d.field("orthographicSize", &Camera::orthographicSize).field("nearClip", &Camera::nearClip);
    d.field("farClip", &Camera::farClip).field("background", &Camera::background);
}

CameraView Camera::view(float aspect) const {
    const Transform& t = transform();
    CameraView v;
    v.eye = t.position();
    v.toCamera = glm::inverse(t.rotation());
    v.nearClip = nearClip;
    v.farClip = farClip;
    v.orthographic = orthographic;
    v.halfHeight = orthographicSize;
    v.halfWidth = orthographicSize * aspect;
    const float a = glm::radians(glm::clamp(fieldOfView, 1.f, 179.f)) * 0.5f;
    const float b = std::atan(std::tan(a) * aspect);
    v.cosA = std::cos(a);
    v.sinA = std::sin(a);
    v.cosB = std::cos(b);
    v.sinB = std::sin(b);
    return v;
}

bool CameraView::sees(glm::vec3 center, float radius) const {
    const glm::vec3 p = toCamera * (center - eye); // camera space, +z ahead
    if (p.z + radius < nearClip || p.z - radius > farClip) return false;
    if (orthographic) return std::fabs(p.x) <= halfWidth + radius && std::fabs(p.y) <= halfHeight + radius;
    // Distance of the centre beyond each side plane (planes through the eye); inside when <= radius.
    const float top = p.y * cosA - p.z * sinA;
    const float bottom = -p.y * cosA - p.z * sinA;
    const float right = p.x * cosB - p.z * sinB;
    const float left = -p.x * cosB - p.z * sinB;
    return top <= radius && bottom <= radius && right <= radius && left <= radius;
}

} // namespace eng
