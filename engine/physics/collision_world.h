#pragma once
// Collision for a game played on the sea's x–z plane: a uniform-grid broad phase over x–z, exact tests for
// spheres, vertical cylinders and oriented boxes, horizontal push-out of solid bodies, trigger contacts
// that begin once, and ray casts. Pure data: no engine objects, no globals, no allocation in steady state.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/uniform_grid.h"

namespace eng::phys {

enum class Shape : uint8_t { Sphere, Cylinder, Box };

// One collider as the engine hands it over each step, in world space. Sizes below zero count as zero; a
// collider with a non-finite number or an unknown shape in it is inert (never overlaps, pushes or is hit).
struct ColliderProxy {
    uint64_t id = 0;                // stable id of the collider component; contact persistence keys on it
    uint64_t body = 0;              // id of the rigid body it moves with; 0 = static, no rigid body
    Shape shape = Shape::Sphere;    // which of the size fields below apply
    glm::vec3 center{0.f};          // world centre, world units
    glm::quat rotation{1, 0, 0, 0}; // world rotation, used by boxes only; normalised before use
    float radius = 0.5f;            // sphere and cylinder radius, world units
    float height = 1.f;             // cylinder full height along world y (always vertical), centred on center
    glm::vec3 halfExtents{0.5f};    // box half size along its own axes, world units
    bool trigger = false;           // raises contacts, never pushes or blocks rays
    uint8_t layer = 0;              // 0..31 for ray masks; anything above counts as 31
};

struct ContactPair {
    uint32_t a; // index into this step's proxies, a < b
    uint32_t b; // index into this step's proxies
};

struct BodyPush {
    uint64_t body;    // rigid body id (never 0)
    glm::vec3 offset; // horizontal move (y = 0) that was applied to every proxy of the body, world units
};

struct RayHit {
    uint32_t proxy;  // index into the proxies of the last step
    float distance;  // along the normalised direction from the origin, world units
    glm::vec3 point; // world point where the ray enters the collider
};

// Exact test of two closed shapes: touching counts as overlapping. Ignores trigger, body and layer; an inert
// collider overlaps nothing.
bool overlaps(const ColliderProxy& a, const ColliderProxy& b);

// Horizontal (y = 0) move of `a` after which it no longer overlaps `b`, or nullopt if they do not overlap.
// Exact (shortest) for pairs without a box and for cylinder–box and box–box; for sphere–box it is the
// shortest of the box-face and closest-point directions, which always separates. Includes a 1 mm skin so the
// pair reads as apart afterwards despite rounding.
std::optional<glm::vec3> separation(const ColliderProxy& a, const ColliderProxy& b);

class CollisionWorld {
public:
    // Grid cell edge in x–z, world units; default 8. Takes effect at the next step. Values that are not
    // finite and above zero are ignored; the rest are held within [0.01, 1e6].
    void setCellSize(float units);
    float cellSize() const { return cellSize_; }

    // Worlds of at most this many usable colliders (default 128) find their contact pairs by one sweep
    // along x instead of through the grids: the same pairs, cheaper for a match's few dozen colliders,
    // dearer for thousands. Push-out and rays always go through the solid grid.
    void setSmallWorldLimit(size_t colliders) { smallWorld_ = colliders; }

    // One physics step over this step's colliders:
    //  1. Solid push-out: each overlapping pair of non-trigger colliders of different bodies, at least one of
    //     them not static, is separated horizontally; a body against a static collider takes the whole move,
    //     two bodies half each. Moves are summed per body, written to `pushes` (ascending body id) and added
    //     to the centre of every proxy of that body.
    //  2. Contacts: pairs overlapping after the push, at least one a trigger, not of the same body != 0, that
    //     did not overlap at the previous step (by collider id pair) go to `begun`, once each.
    //  3. The colliders are kept for ray casts until the next step.
    // Throws std::length_error for more than 2^32 - 1 proxies (indices are 32-bit).
    void step(std::vector<ColliderProxy>& proxies, std::vector<ContactPair>& begun, std::vector<BodyPush>& pushes);

    // Nearest non-trigger collider of the last step on a layer in `layerMask` that the ray enters within
    // maxDistance. A collider the origin is inside (or on) is not hit. `dir` need not be normalised; a zero
    // dir, a non-finite input or a maxDistance not above zero hits nothing. maxDistance may be infinite.
    std::optional<RayHit> raycast(glm::vec3 origin, glm::vec3 dir, float maxDistance, uint32_t layerMask) const;

    size_t colliderCount() const { return colliderCount_; } // proxies of the last step, inert ones included

private:
    // A pair of collider ids, smaller first: what "the same pair as last step" means.
    struct PairKey {
        uint64_t lo; // smaller collider id
        uint64_t hi; // larger collider id
        auto operator<=>(const PairKey&) const = default;
    };
    struct Touch {
        PairKey key; // collider ids of the pair
        uint32_t a;  // smaller proxy index
        uint32_t b;  // larger proxy index
    };
    struct Contribution {
        uint64_t body;    // body that moves
        uint32_t order;   // when it was found; makes the per-body sum independent of the sort
        glm::vec3 offset; // its share of one pair's separation, world units
    };

    void gather(const std::vector<ColliderProxy>& proxies);
    void pushOut(std::vector<ColliderProxy>& proxies, std::vector<BodyPush>& pushes);
    void findContacts(const std::vector<ColliderProxy>& proxies, std::vector<ContactPair>& begun);
    void gridContacts(const std::vector<ColliderProxy>& proxies);
    void sweepContacts(const std::vector<ColliderProxy>& proxies);
    // Records the pair of usable colliders k and l when their bounds and shapes meet and they are not
    // of one body; the order of k and l does not matter.
    void considerContact(const std::vector<ColliderProxy>& proxies, uint32_t k, uint32_t l);
    // considerContact for a pair whose bounds are already known to meet (the sweep tests them first).
    void considerMeeting(const std::vector<ColliderProxy>& proxies, uint32_t k, uint32_t l);
    void recordIfTouching(const std::vector<ColliderProxy>& proxies, uint32_t i, uint32_t j);
    void offerRayCandidate(uint32_t solid, glm::vec3 origin, glm::vec3 dir, float maxDistance, uint32_t layerMask,
                           std::optional<RayHit>& best) const;

    // Usable colliders are listed solids first: push-out and rays only ever look at solids, so they get a
    // grid of their own over that prefix, and contact pairs of two solids are skipped by index alone.
    float cellSize_ = 8.f;                    // cell edge for the next step, world units
    size_t colliderCount_ = 0;                // proxies handed to the last step
    std::vector<uint32_t> usable_;            // proxy index of each usable collider, solids first
    std::vector<Aabb> bounds_;                // world bounds of each usable collider, after push-out
    std::vector<uint64_t> bodyOf_;            // body of each usable collider
    uint32_t solidCount_ = 0;                 // usable_[0, solidCount_) are the solids
    std::vector<ColliderProxy> solids_;       // copies of the solids after push-out; rays read them
    UniformGrid solidGrid_;                   // the solids at their final positions
    // The solid grid's candidate pairs in its own visiting order (which fixes the order push shares
    // are summed in), kept while its filing stays the same.
    std::vector<std::pair<uint32_t, uint32_t>> solidPairs_;
    bool solidPairsCurrent_ = false;          // solidPairs_ lists the present filing's pairs
    size_t smallWorld_ = 128;                 // usable colliders up to which contacts come from the sweep
    std::vector<uint32_t> sweepOrder_;        // usable colliders by the x of their bounds' low corner
    UniformGrid triggerGrid_;                 // the usable triggers at their final positions
    Aabb solidExtent_{};                      // union of the solids' bounds; rays are clipped to it
    std::vector<Contribution> contributions_; // push shares found this step
    std::vector<Touch> touching_;             // trigger pairs overlapping this step
    std::vector<PairKey> previous_;           // sorted, unique: pairs that overlapped at the last step
};

} // namespace eng::phys
