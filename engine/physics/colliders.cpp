/*
 * Hands each Describer pairs of field name and member pointer; Collider's private shape tag and
 * cached body are never listed.
 */
#include "engine/physics/colliders.h"

namespace eng {

// Nothing to list: the class declares no data members.
void Rigidbody::describe(Describer<Rigidbody>&) {}

void SphereCollider::describe(Describer<SphereCollider>& d) {
    // Both belong to Collider, which has no describe of its own, so every concrete collider must
    // list them itself.
    d.field("isTrigger", &SphereCollider::isTrigger).field("center", &SphereCollider::center);
    d.field("radius", &SphereCollider::radius);
}

void CylinderCollider::describe(Describer<CylinderCollider>& d) {
    d.field("isTrigger", &CylinderCollider::isTrigger).field("center", &CylinderCollider::center);
    d.field("radius", &CylinderCollider::radius).field("height", &CylinderCollider::height);
}

void BoxCollider::describe(Describer<BoxCollider>& d) {
    d.field("isTrigger", &BoxCollider::isTrigger).field("center", &BoxCollider::center);
    d.field("size", &BoxCollider::size);
}

} // namespace eng
