#include "engine/physics/collision_world.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/physics/shapes.h"

namespace eng::phys {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

bool finite3(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

uint32_t layerBit(uint8_t layer) { return 1u << std::min<uint32_t>(layer, 31u); }

// Narrows [enter, exit] to where the ray is inside the box; false if it never is.
bool clipToBounds(const Aabb& b, glm::vec3 o, glm::vec3 d, float& enter, float& exit) {
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < 1e-12f) {
            if (o[i] < b.min[i] || o[i] > b.max[i]) return false;
            continue;
        }
        float t0 = (b.min[i] - o[i]) / d[i], t1 = (b.max[i] - o[i]) / d[i];
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        exit = std::min(exit, t1);
        if (enter > exit) return false;
    }
    return true;
}

void translate(Aabb& b, glm::vec3 offset) {
    b.min += offset;
    b.max += offset;
}

} // namespace

void CollisionWorld::setCellSize(float units) {
    if (!std::isfinite(units) || !(units > 0.f)) return;
    cellSize_ = std::clamp(units, 0.01f, 1e6f);
}

void CollisionWorld::step(std::vector<ColliderProxy>& proxies, std::vector<ContactPair>& begun,
                          std::vector<BodyPush>& pushes) {
    if (proxies.size() > std::numeric_limits<uint32_t>::max() - 1)
        throw std::length_error("CollisionWorld::step: more than 2^32 - 1 colliders");
    begun.clear();
    pushes.clear();
    colliderCount_ = proxies.size();
    gather(proxies);
    pushOut(proxies, pushes);
    findContacts(proxies, begun);
}

void CollisionWorld::gather(const std::vector<ColliderProxy>& proxies) {
    // One pass: solids fill the lists from the front, triggers from the back, then the triggers slide down
    // over the slots of inert colliders (normally none, so nothing moves).
    const auto n = static_cast<uint32_t>(proxies.size());
    usable_.resize(n);
    bounds_.resize(n);
    bodyOf_.resize(n);
    solids_.clear();
    uint32_t front = 0, back = n;
    for (uint32_t i = 0; i < n; ++i) {
        const ColliderProxy& p = proxies[i];
        if (!isUsable(p)) continue;
        const uint32_t slot = p.trigger ? --back : front++;
        usable_[slot] = i;
        bounds_[slot] = boundsOf(p);
        bodyOf_[slot] = p.body;
        if (!p.trigger) solids_.push_back(p);
    }
    solidCount_ = front;
    if (back != front) {
        std::copy(usable_.begin() + back, usable_.end(), usable_.begin() + front);
        std::copy(bounds_.begin() + back, bounds_.end(), bounds_.begin() + front);
        std::copy(bodyOf_.begin() + back, bodyOf_.end(), bodyOf_.begin() + front);
        const uint32_t count = front + (n - back);
        usable_.resize(count);
        bounds_.resize(count);
        bodyOf_.resize(count);
    }
    if (solidGrid_.build(cellSize_, std::span(bounds_).first(solidCount_))) solidPairsCurrent_ = false;
}

void CollisionWorld::pushOut(std::vector<ColliderProxy>& proxies, std::vector<BodyPush>& pushes) {
    contributions_.clear();
    if (!solidPairsCurrent_) {
        solidPairs_.clear();
        solidGrid_.forEachPair([&](uint32_t i, uint32_t j) { solidPairs_.emplace_back(i, j); });
        solidPairsCurrent_ = true;
    }
    for (const auto& [i, j] : solidPairs_) {
        const ColliderProxy& a = solids_[i];
        const ColliderProxy& b = solids_[j];
        if (a.body == b.body) continue; // one body, or both static
        if (!boundsOverlap(bounds_[i], bounds_[j])) continue;
        const std::optional<glm::vec3> s = separation(a, b); // moves a off b
        if (!s) continue;
        const auto order = static_cast<uint32_t>(contributions_.size());
        if (b.body == 0) {
            contributions_.push_back({a.body, order, *s});
        } else if (a.body == 0) {
            contributions_.push_back({b.body, order, -*s});
        } else {
            contributions_.push_back({a.body, order, *s * 0.5f});
            contributions_.push_back({b.body, order + 1, *s * -0.5f});
        }
    }

    if (!contributions_.empty()) {
        std::sort(contributions_.begin(), contributions_.end(), [](const Contribution& x, const Contribution& y) {
            return x.body != y.body ? x.body < y.body : x.order < y.order;
        });
        for (const Contribution& c : contributions_) {
            if (pushes.empty() || pushes.back().body != c.body) pushes.push_back({c.body, glm::vec3(0.f)});
            pushes.back().offset += c.offset;
        }
        const auto pushOf = [&](uint64_t body) -> const glm::vec3* {
            if (body == 0) return nullptr;
            const auto it = std::lower_bound(pushes.begin(), pushes.end(), body,
                                             [](const BodyPush& p, uint64_t b) { return p.body < b; });
            return it != pushes.end() && it->body == body ? &it->offset : nullptr;
        };
        for (ColliderProxy& p : proxies)
            if (const glm::vec3* offset = pushOf(p.body)) p.center += *offset;
        bool cellsChanged = false;
        for (uint32_t k = 0; k < usable_.size(); ++k) {
            if (const glm::vec3* offset = pushOf(bodyOf_[k])) {
                translate(bounds_[k], *offset);
                if (k >= solidCount_) continue;
                solids_[k].center += *offset;
                cellsChanged |= solidGrid_.rangeOf(k) != solidGrid_.rangeOf(bounds_[k]);
            }
        }
        // The grid only records cells; pushes are usually far smaller than a cell, so it rarely needs redoing.
        if (cellsChanged && solidGrid_.build(cellSize_, std::span(bounds_).first(solidCount_)))
            solidPairsCurrent_ = false;
    }

    solidExtent_ = Aabb{glm::vec3(kInf), glm::vec3(-kInf)};
    for (uint32_t k = 0; k < solidCount_; ++k) {
        solidExtent_.min = glm::min(solidExtent_.min, bounds_[k].min);
        solidExtent_.max = glm::max(solidExtent_.max, bounds_[k].max);
    }
}

void CollisionWorld::findContacts(const std::vector<ColliderProxy>& proxies, std::vector<ContactPair>& begun) {
    touching_.clear();
    if (usable_.size() <= smallWorld_) sweepContacts(proxies);
    else gridContacts(proxies);

    // Sorted by key, the previous step's pairs can be merged in one pass. Several proxies sharing an id
    // (a caller bug) collapse to one pair, so a pair still begins once.
    std::sort(touching_.begin(), touching_.end(), [](const Touch& x, const Touch& y) {
        return x.key != y.key ? x.key < y.key : (x.a != y.a ? x.a < y.a : x.b < y.b);
    });
    touching_.erase(
        std::unique(touching_.begin(), touching_.end(), [](const Touch& x, const Touch& y) { return x.key == y.key; }),
        touching_.end());
    size_t p = 0;
    for (const Touch& t : touching_) {
        while (p < previous_.size() && previous_[p] < t.key)
            ++p;
        if (p == previous_.size() || previous_[p] != t.key) begun.push_back({t.a, t.b});
    }
    previous_.clear();
    for (const Touch& t : touching_)
        previous_.push_back(t.key);
}

void CollisionWorld::gridContacts(const std::vector<ColliderProxy>& proxies) {
    // Contacts need a trigger, so only the triggers get a grid of their own; their pairs with solids
    // are found through the solids' grid, which already holds the solids where push-out left them.
    const auto triggerCount = static_cast<uint32_t>(usable_.size()) - solidCount_;
    triggerGrid_.build(cellSize_, std::span(bounds_).subspan(solidCount_));
    const auto consider = [&](uint32_t k, uint32_t l) { considerContact(proxies, k, l); };
    triggerGrid_.forEachPair([&](uint32_t a, uint32_t b) { consider(solidCount_ + a, solidCount_ + b); });
    for (uint32_t a = 0; a < triggerCount; ++a) {
        const uint32_t k = solidCount_ + a;
        const CellRange& rt = triggerGrid_.rangeOf(a);
        if (rt.cells() > UniformGrid::kMaxCellsPerCollider) {
            for (uint32_t m = 0; m < solidCount_; ++m)
                consider(k, m);
            continue;
        }
        for (const uint32_t m : solidGrid_.oversized())
            consider(m, k);
        // A pair sharing several cells is taken only at the cell of the larger minimum corner, which
        // both cover.
        for (int32_t z = rt.z0; z <= rt.z1; ++z)
            for (int32_t x = rt.x0; x <= rt.x1; ++x)
                solidGrid_.forEachInCell(x, z, [&](uint32_t m) {
                    const CellRange& rs = solidGrid_.rangeOf(m);
                    if (std::max(rt.x0, rs.x0) == x && std::max(rt.z0, rs.z0) == z) consider(m, k);
                });
    }
}

// Every pair whose bounds meet overlaps along x, so walking the colliders by the low x of their bounds
// and pairing each with those that start before it ends finds every such pair once. The order is kept
// from the last step: things move little in a step, so the insertion sort has next to nothing to do.
void CollisionWorld::sweepContacts(const std::vector<ColliderProxy>& proxies) {
    const auto n = static_cast<uint32_t>(usable_.size());
    if (n == solidCount_) return; // contacts need a trigger
    if (sweepOrder_.size() != n) {
        sweepOrder_.resize(n);
        for (uint32_t k = 0; k < n; ++k)
            sweepOrder_[k] = k;
    }
    for (uint32_t p = 1; p < n; ++p) {
        const uint32_t k = sweepOrder_[p];
        const float x = bounds_[k].min.x;
        uint32_t q = p;
        for (; q > 0 && bounds_[sweepOrder_[q - 1]].min.x > x; --q)
            sweepOrder_[q] = sweepOrder_[q - 1];
        sweepOrder_[q] = k;
    }
    for (uint32_t p = 0; p < n; ++p) {
        const uint32_t k = sweepOrder_[p];
        const float end = bounds_[k].max.x;
        const bool solid = k < solidCount_;
        for (uint32_t q = p + 1; q < n; ++q) {
            const uint32_t l = sweepOrder_[q];
            if (bounds_[l].min.x > end) break;
            if (solid && l < solidCount_) continue; // two solids never make a contact
            if (boundsOverlap(bounds_[k], bounds_[l])) considerMeeting(proxies, k, l); // most meet only in x
        }
    }
}

// The cheap rejections stay here; only pairs whose bounds meet pay for the shape test.
void CollisionWorld::considerContact(const std::vector<ColliderProxy>& proxies, uint32_t k, uint32_t l) {
    if (boundsOverlap(bounds_[k], bounds_[l])) considerMeeting(proxies, k, l);
}

void CollisionWorld::considerMeeting(const std::vector<ColliderProxy>& proxies, uint32_t k, uint32_t l) {
    if (bodyOf_[k] != 0 && bodyOf_[k] == bodyOf_[l]) return; // contacts need two bodies
    recordIfTouching(proxies, usable_[k], usable_[l]);
}

void CollisionWorld::recordIfTouching(const std::vector<ColliderProxy>& proxies, uint32_t i, uint32_t j) {
    if (!overlapsFinite(proxies[i], proxies[j])) return;
    const PairKey key{std::min(proxies[i].id, proxies[j].id), std::max(proxies[i].id, proxies[j].id)};
    touching_.push_back({key, std::min(i, j), std::max(i, j)});
}

void CollisionWorld::offerRayCandidate(uint32_t solid, glm::vec3 origin, glm::vec3 dir, float maxDistance,
                                       uint32_t layerMask, std::optional<RayHit>& best) const {
    const ColliderProxy& p = solids_[solid];
    if (!(layerMask & layerBit(p.layer))) return; // callers usually tested it already
    const uint32_t index = usable_[solid];
    const std::optional<float> t = rayEntry(p, origin, dir, best ? best->distance : maxDistance);
    if (!t) return;
    // Equal distances go to the lower index, so the answer does not depend on the visiting order.
    if (!best || *t < best->distance || (*t == best->distance && index < best->proxy))
        best = RayHit{index, *t, origin + dir * *t};
}

std::optional<RayHit> CollisionWorld::raycast(glm::vec3 origin, glm::vec3 dir, float maxDistance,
                                              uint32_t layerMask) const {
    if (solids_.empty() || !finite3(origin) || !finite3(dir) || !(maxDistance > 0.f)) return std::nullopt;
    // Scale before normalising so very short directions do not underflow to zero length.
    const float scale = std::max({std::abs(dir.x), std::abs(dir.y), std::abs(dir.z)});
    if (!(scale > 0.f)) return std::nullopt;
    const glm::vec3 d = glm::normalize(dir / scale);

    float enter = 0.f, exit = maxDistance;
    if (!clipToBounds(solidExtent_, origin, d, enter, exit)) return std::nullopt;

    std::optional<RayHit> best;
    // The layer test first, here: a bot's rays pass through its own hull, which its mask leaves out.
    const auto offer = [&](uint32_t m) {
        if (layerMask & layerBit(solids_[m].layer)) offerRayCandidate(m, origin, d, maxDistance, layerMask, best);
    };
    const glm::vec3 p0 = origin + d * enter, p1 = origin + d * exit;
    const int32_t x0 = solidGrid_.cellOf(p0.x), z0 = solidGrid_.cellOf(p0.z);
    const int32_t x1 = solidGrid_.cellOf(p1.x), z1 = solidGrid_.cellOf(p1.z);
    const int64_t steps = std::abs(int64_t{x1} - x0) + std::abs(int64_t{z1} - z0);
    // A ray across far more cells than there are colliders is cheaper as a plain loop (and stays bounded
    // when a stray collider far away stretches the world).
    if (steps > 4 * static_cast<int64_t>(solids_.size()) + 64) {
        for (uint32_t m = 0; m < solids_.size(); ++m)
            offer(m);
        return best;
    }
    for (uint32_t m : solidGrid_.oversized())
        offer(m);

    // Walk the cells the segment crosses in x–z (2D DDA), stepping toward the end cell on each axis so the
    // walk ends exactly there despite rounding. The walk is monotone per axis, so the cells inside any
    // collider's rectangle are one unbroken run: testing a collider only where the run starts (the previous
    // cell is outside its rectangle) tests each once, with no per-ray marks and so no mutable state.
    const float cs = solidGrid_.cellSize();
    const int32_t sx = x1 >= x0 ? 1 : -1, sz = z1 >= z0 ? 1 : -1;
    const auto firstCrossing = [&](int32_t cell, int32_t step, float o, float dc) {
        if (step > 0 ? dc <= 0.f : dc >= 0.f) return kInf;
        return (static_cast<float>(cell + (step > 0 ? 1 : 0)) * cs - o) / dc;
    };
    float tx = firstCrossing(x0, sx, origin.x, d.x), tz = firstCrossing(z0, sz, origin.z, d.z);
    const float dtx = d.x != 0.f ? cs / std::abs(d.x) : kInf, dtz = d.z != 0.f ? cs / std::abs(d.z) : kInf;
    int32_t cx = x0, cz = z0, px = 0, pz = 0;
    bool hasPrevious = false;
    float cellEnter = enter; // ray distance where the current cell starts
    for (int64_t k = 0;; ++k) {
        // Anything not yet tested first touches the ray in this cell or later, so it cannot beat a hit that
        // is nearer than where this cell starts (the margin absorbs rounding of the crossing distances).
        if (best && best->distance < cellEnter - 1e-5f * (1.f + cellEnter)) break;
        solidGrid_.forEachInCell(cx, cz, [&](uint32_t m) {
            if (!hasPrevious || !solidGrid_.rangeOf(m).contains(px, pz)) offer(m);
        });
        if (k == steps) break;
        px = cx;
        pz = cz;
        hasPrevious = true;
        const bool alongX = cz == z1 || (cx != x1 && tx < tz);
        const float crossing = alongX ? tx : tz;
        if (std::isfinite(crossing)) cellEnter = std::max(cellEnter, crossing);
        if (alongX) {
            cx += sx;
            tx += dtx;
        } else {
            cz += sz;
            tz += dtz;
        }
    }
    return best;
}

} // namespace eng::phys
