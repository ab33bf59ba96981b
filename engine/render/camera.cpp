/*
 * Turns a camera's settings and current transform into snapshots that answer two questions:
 * whether a sphere is in view, and where a world point lands in it. Both snapshots take their
 * extents from the same aspect-widening helpers, so culling and projection agree. A snapshot holds
 * copies, so it must be taken again after the camera moves or its settings change.
 */
#include "engine/render/camera.h"

#include "engine/core/game_object.h"

#include <algorithm>
#include <cmath>

namespace eng {

void Camera::describe(Describer<Camera>& d) {
    d.field("fieldOfView", &Camera::fieldOfView).field("orthographic", &Camera::orthographic);
    d.field("orthographicSize", &Camera::orthographicSize).field("nearClip", &Camera::nearClip);
    d.field("farClip", &Camera::farClip).field("background", &Camera::background);
    d.field("minAspect", &Camera::minAspect);
}

float Camera::fieldOfViewAt(float aspect) const {
    const float fov = glm::clamp(fieldOfView, 1.f, 179.f);
    // The negated comparisons also catch NaN, so a zero, negative or NaN aspect returns the
    // clamped angle and never reaches the division below.
    if (!(aspect > 0.f) || !(minAspect > aspect)) return fov;
    // Same horizontal half-angle as at minAspect: tan(h) = tan(v) * aspect.
    const float horizontal = std::tan(glm::radians(fov) * 0.5f) * minAspect;
    // With 60 degrees, minAspect 1.6 and aspect 0.8, the tangent doubles from 0.577 to 1.155,
    // giving about 98 degrees.
    return glm::clamp(glm::degrees(2.f * std::atan(horizontal / aspect)), 1.f, 179.f);
}

float Camera::orthographicSizeAt(float aspect) const {
    if (!(aspect > 0.f) || !(minAspect > aspect)) return orthographicSize;
    // Size 60 with minAspect 1.5 at aspect 0.75 gives 120, and the half width stays 90.
    return orthographicSize * minAspect / aspect;
}

CameraView Camera::view(float aspect) const {
    const Transform& t = transform();
    CameraView v;
    v.eye = t.position();
    v.toCamera = glm::inverse(t.rotation());
    v.nearClip = nearClip;
    v.farClip = farClip;
    v.orthographic = orthographic;
    v.halfHeight = orthographicSizeAt(aspect);
    v.halfWidth = v.halfHeight * aspect;
    const float a = glm::radians(fieldOfViewAt(aspect)) * 0.5f;
    // Width scales with the tangent, not the angle, so the aspect is applied between tan and atan.
    const float b = std::atan(std::tan(a) * aspect);
    v.cosA = std::cos(a);
    v.sinA = std::sin(a);
    v.cosB = std::cos(b);
    v.sinB = std::sin(b);
    return v;
}

bool CameraView::sees(glm::vec3 center, float radius) const {
    const glm::vec3 p = toCamera * (center - eye); // camera space, +z ahead
    // The radius widens both limits, so a sphere straddling a clip plane still counts.
    if (p.z + radius < nearClip || p.z - radius > farClip) return false;
    if (orthographic) return std::fabs(p.x) <= halfWidth + radius && std::fabs(p.y) <= halfHeight + radius;
    // Distance of the centre beyond each side plane (planes through the eye); inside when <= radius.
    const float top = p.y * cosA - p.z * sinA;
    const float bottom = -p.y * cosA - p.z * sinA;
    const float right = p.x * cosB - p.z * sinB;
    const float left = -p.x * cosB - p.z * sinB;
    return top <= radius && bottom <= radius && right <= radius && left <= radius;
}

ViewportProjection Camera::projection(float aspect) const {
    const Transform& t = transform();
    ViewportProjection p;
    p.eye = t.position();
    p.toCamera = glm::inverse(t.rotation());
    p.orthographic = orthographic;
    p.halfHeight = orthographic ? orthographicSizeAt(aspect) : std::tan(glm::radians(fieldOfViewAt(aspect)) * 0.5f);
    p.aspect = aspect;
    return p;
}

glm::vec3 ViewportProjection::point(glm::vec3 world) const {
    const glm::vec3 p = toCamera * (world - eye); // camera space, +z ahead
    // Half the view at depth p.z.
    const float h = orthographic ? halfHeight : halfHeight * std::max(p.z, 1e-4f);
    const glm::vec2 half(h * aspect, h);
    // The depth is returned unclamped, so a caller can still tell from its sign that the point is
    // behind the camera.
    return {0.5f + 0.5f * p.x / half.x, 0.5f + 0.5f * p.y / half.y, p.z};
}

} // namespace eng
