#pragma once
#include "engine/core/component.h"
#include "engine/core/type_info.h"

#include <glm/glm.hpp>

namespace eng {

// Marks an object whose colliders (its own and its descendants', down to the next rigid body) move
// together as one body: they never touch each other, and solid ones are pushed out of the solid
// colliders they sail into. Movement itself is by transform; there is no simulated dynamics.
class Rigidbody : public Component {
public:
    static constexpr const char* kTypeName = "Rigidbody";
    static void describe(Describer<Rigidbody>& d);
};

class Collider : public Component {
public:
    bool isTrigger = false;   // raises contacts; never pushes, never blocks rays
    glm::vec3 center{0.f};    // local offset of the shape from the object's origin
};

class SphereCollider : public Collider {
public:
    static constexpr const char* kTypeName = "SphereCollider";
    static void describe(Describer<SphereCollider>& d);
    float radius = 0.5f; // local units; scaled by the largest axis of the object's world scale
};

// Upright cylinder (axis along world y).
class CylinderCollider : public Collider {
public:
    static constexpr const char* kTypeName = "CylinderCollider";
    static void describe(Describer<CylinderCollider>& d);
    float radius = 0.5f; // local units; scaled by the larger of the x and z world scale
    float height = 2.f;  // full height, local units; scaled by the world y scale
};

class BoxCollider : public Collider {
public:
    static constexpr const char* kTypeName = "BoxCollider";
    static void describe(Describer<BoxCollider>& d);
    glm::vec3 size{1.f}; // full size along the object's own axes, local units
};

} // namespace eng
