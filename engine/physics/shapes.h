#pragma once
// Shape math behind CollisionWorld: bounds and ray entry per collider. The pair tests are the public
// overlaps() and separation() in collision_world.h.
#include <optional>

#include "engine/physics/collision_world.h"

namespace eng::phys {

// True if every number in the proxy is finite and the shape is a known one; anything else is inert.
bool isUsable(const ColliderProxy& p);

// overlaps() for proxies already known to be usable.
bool overlapsFinite(const ColliderProxy& a, const ColliderProxy& b);

// World bounds, padded a hair (relative to size and distance from the origin) so rounding in the bounds
// never rejects a pair that the exact test would call touching.
Aabb boundsOf(const ColliderProxy& p);

// Distance along the unit direction `dir` at which the ray from `origin` enters `p`, if that is in
// (0, maxDistance]. A ray starting inside or on the collider does not enter it.
std::optional<float> rayEntry(const ColliderProxy& p, glm::vec3 origin, glm::vec3 dir, float maxDistance);

} // namespace eng::phys
