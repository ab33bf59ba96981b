#pragma once
#include "engine/core/component.h"
#include "engine/core/type_info.h"

#include <glm/gtc/quaternion.hpp>

namespace eng {

// A camera's view volume worked out once (pose, side planes' trigonometry) for many sphere tests:
// the visibility pass and the renderer test hundreds of spheres against one camera a frame.
struct CameraView {
    glm::vec3 eye{0.f};                // camera world position
    glm::quat toCamera{1, 0, 0, 0};    // inverse of the camera's world rotation
    float nearClip = 0.3f;             // world units
    float farClip = 1000.f;            // world units
    bool orthographic = false;         // side planes are parallel
    float halfWidth = 0.f;             // orthographic half extents, world units
    float halfHeight = 0.f;
    float cosA = 1.f, sinA = 0.f;      // vertical half-angle of a perspective view
    float cosB = 1.f, sinB = 0.f;      // horizontal half-angle

    // Whether a world-space sphere lies at least partly inside the view.
    bool sees(glm::vec3 center, float radius) const;
};

// Where world points land in a view (Camera::viewportPoint), with the camera's pose and the view's
// size per unit of depth worked out once for many points: the battle interface projects every ship.
struct ViewportProjection {
    glm::vec3 eye{0.f};             // camera world position
    glm::quat toCamera{1, 0, 0, 0}; // inverse of the camera's world rotation
    bool orthographic = false;      // the view's size does not grow with depth
    float halfHeight = 1.f;         // orthographic: half the view's height, world units; perspective:
                                    // tan of half the vertical field of view
    float aspect = 1.f;             // view width / height

    glm::vec3 point(glm::vec3 world) const; // as Camera::viewportPoint
};

// A view into the scene. The main camera is the active object tagged "MainCamera" carrying one.
class Camera final : public Component {
public:
    static constexpr const char* kTypeName = "Camera";
    static void describe(Describer<Camera>& d);

    float fieldOfView = 60.f;      // vertical, degrees (perspective)
    bool orthographic = false;     // orthographic projection instead of perspective
    float orthographicSize = 60.f; // half the view's height in world units (orthographic)
    float nearClip = 0.3f;         // world units
    float farClip = 1000.f;        // world units
    Color background{0.35f, 0.6f, 0.8f, 1.f}; // clear colour
    // World units added to the eye when drawing only (a shake): projections for game logic, culling
    // and the interface never see it, so nothing a match decides can depend on it.
    glm::vec3 drawOffset{0.f};
    float minAspect = 0.f;         // width / height below which the view keeps the width it has at this
                                   // aspect and grows taller instead (a phone held upright); 0: never

    // The vertical field of view, degrees, and the orthographic half height, world units, actually
    // drawn in a view of `aspect`: the content's values, widened below minAspect.
    float fieldOfViewAt(float aspect) const;
    float orthographicSizeAt(float aspect) const;

    // Whether a world-space sphere lies at least partly inside the view, for a view of `aspect`
    // (width / height).
    bool sees(glm::vec3 center, float radius, float aspect) const { return view(aspect).sees(center, radius); }
    // The view volume as the camera stands now, for a view of `aspect`.
    CameraView view(float aspect) const;

    // Where a world point lands in a view of `aspect`: x and y from 0 (left, bottom) to 1 (right,
    // top), z its depth ahead of the camera in world units (negative behind it, where x and y mean
    // nothing). The same projection the renderer draws with.
    glm::vec3 viewportPoint(glm::vec3 world, float aspect) const { return projection(aspect).point(world); }
    // The projection viewportPoint uses, as the camera stands now, for a view of `aspect`.
    ViewportProjection projection(float aspect) const;
};

} // namespace eng
