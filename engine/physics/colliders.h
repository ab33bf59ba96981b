#pragma once
#include "engine/core/component.h"
#include "engine/core/type_info.h"
#include "engine/physics/collision_world.h"

#include <cstdint>

#include <glm/glm.hpp>

namespace eng {

class World;

// Marks an object whose colliders (its own and its descendants', down to the next rigid body) move
// together as one body: they never touch each other, and solid ones are pushed out of the solid
// colliders they sail into. Movement itself is by transform; there is no simulated dynamics.
class Rigidbody final : public Component {
public:
    static constexpr const char* kTypeName = "Rigidbody";
    static void describe(Describer<Rigidbody>& d);
};

class Collider : public Component {
public:
    bool isTrigger = false;   // raises contacts; never pushes, never blocks rays
    glm::vec3 center{0.f};    // local offset of the shape from the object's origin

    phys::Shape shape() const { return shape_; } // which of the classes below this is

protected:
    explicit Collider(phys::Shape shape) : shape_(shape) {}

private:
    friend class World;
    // The rigid body the physics step last found this collider moving with (see world_physics.cpp).
    struct KnownBody {
        uint64_t stamp = 0; // World::poseChanges() when found; 0 = never
        uint64_t body = 0;  // its uid; 0 = none (static)
    };

    phys::Shape shape_; // fixed by the concrete class; read every physics step instead of a cast
    KnownBody knownBody_; // kept by the world's physics step
};

class SphereCollider final : public Collider {
public:
    static constexpr const char* kTypeName = "SphereCollider";
    static void describe(Describer<SphereCollider>& d);
    SphereCollider() : Collider(phys::Shape::Sphere) {}
    float radius = 0.5f; // local units; scaled by the largest axis of the object's world scale
};

// Upright cylinder (axis along world y).
class CylinderCollider final : public Collider {
public:
    static constexpr const char* kTypeName = "CylinderCollider";
    static void describe(Describer<CylinderCollider>& d);
    CylinderCollider() : Collider(phys::Shape::Cylinder) {}
    float radius = 0.5f; // local units; scaled by the larger of the x and z world scale
    float height = 2.f;  // full height, local units; scaled by the world y scale
};

class BoxCollider final : public Collider {
public:
    static constexpr const char* kTypeName = "BoxCollider";
    static void describe(Describer<BoxCollider>& d);
    BoxCollider() : Collider(phys::Shape::Box) {}
    glm::vec3 size{1.f}; // full size along the object's own axes, local units
};

} // namespace eng
