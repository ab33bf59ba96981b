// The world's side of collision: turning collider components into world-space proxies each physics
// step, applying push-out to rigid bodies, dispatching trigger contacts, ray casts, and visibility.
#include "engine/core/world.h"
#include "engine/physics/colliders.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

float absMax(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

// The Rigidbody that carries this object's colliders: its own or its nearest ancestor's.
Rigidbody* bodyOf(GameObject& g) {
    for (GameObject* a = &g; a; a = a->transform().parent().get())
        if (Rigidbody* r = a->getComponent<Rigidbody>()) return r;
    return nullptr;
}

// The object of that Rigidbody.
GameObject* bodyObject(GameObject& g) {
    Rigidbody* r = bodyOf(g);
    return r ? &r->object() : nullptr;
}

void deliver(GameObject* target, GameObject& other) {
    if (!target || target->destroyed()) return;
    // Copy the list: a handler may add or remove behaviours on this object.
    const std::vector<Behaviour*> bs = target->getComponents<Behaviour>();
    for (Behaviour* b : bs) {
        if (target->destroyed() || other.destroyed()) return;
        if (b->started() && b->activeAndEnabled()) b->onTriggerContact(other);
    }
}

// What a collider's proxy needs of its object's place in the world: its world centre, rotation and
// scale and the rigid body it moves with.
struct ColliderPose {
    glm::vec3 center{0.f};          // Transform::transformPoint(collider centre), world units
    glm::quat rotation{1, 0, 0, 0}; // Transform::rotation()
    glm::vec3 scale{1.f};           // Transform::lossyScale()
    uint64_t body = 0;              // uid of bodyOf(object); 0 = none
};

// The rigid body a collider moves with, as the physics step last found it: it stands while no object
// from the collider's up to the top took a new parent or gained or lost a rigid body since (their
// structure stamps are at or below `stamp`), which spares a search of every level's components.
struct KnownBody {
    uint64_t& stamp; // World::poseChanges() when found; 0 = never
    uint64_t& body;  // its uid; 0 = none
};

uint64_t uidOf(const Rigidbody* r) { return r ? r->uid() : 0; }

// The world rotation and scale of the object the last collider's pose was worked out on: colliders on
// one object (a hull carries two or three, one after another) share them, and nothing moves while the
// step makes its proxies.
struct ObjectTurn {
    const GameObject* object = nullptr; // whose; nullptr = none yet
    glm::quat rotation{1, 0, 0, 0};     // its world rotation, as poseOf works it out
    glm::vec3 scale{1.f};               // its world scale, likewise
};

// Deeper hierarchies than this take the general path: a ship's colliders sit two or three levels down.
constexpr size_t kPoseDepth = 16;

// All four from one walk up the ancestors instead of four, with the very same arithmetic in the same
// order as the Transform calls (point bottom-up, rotation and scale top-down), so every bit is the same.
// `now` is World::poseChanges(), taken as the known body's new stamp when it is found again.
ColliderPose poseOf(const Collider& c, KnownBody known, ObjectTurn& last, uint64_t now) {
    GameObject* chain[kPoseDepth]; // the object, then its ancestors up to the top
    size_t n = 0;
    bool bodyStands = known.stamp != 0;
    for (GameObject* a = &c.object(); a; a = a->transform().parent().get()) {
        if (n == kPoseDepth) {
            const Transform& t = c.object().transform();
            last.object = nullptr;
            return {t.transformPoint(c.center), t.rotation(), t.lossyScale(), uidOf(bodyOf(c.object()))};
        }
        bodyStands = bodyStands && a->transform().structureStamp() <= known.stamp;
        chain[n++] = a;
    }
    if (!bodyStands) {
        known.body = 0;
        for (size_t i = 0; i < n && !known.body; ++i)
            known.body = uidOf(chain[i]->getComponent<Rigidbody>());
        known.stamp = now;
    }
    ColliderPose pose;
    pose.center = c.center;
    pose.body = known.body;
    for (size_t i = 0; i < n; ++i) {
        const Transform& t = chain[i]->transform();
        pose.center = t.localPosition() + t.localRotation() * (t.localScale() * pose.center);
    }
    if (last.object == chain[0]) {
        pose.rotation = last.rotation;
        pose.scale = last.scale;
        return pose;
    }
    const Transform& top = chain[n - 1]->transform();
    pose.rotation = top.localRotation();
    pose.scale = top.localScale();
    for (size_t i = n - 1; i-- > 0;) {
        const Transform& t = chain[i]->transform();
        pose.rotation = glm::normalize(pose.rotation * t.localRotation());
        pose.scale = pose.scale * t.localScale();
    }
    last = {chain[0], pose.rotation, pose.scale};
    return pose;
}

bool toProxy(Collider& c, phys::ColliderProxy& p, KnownBody known, ObjectTurn& last, uint64_t now) {
    GameObject& g = c.object();
    const ColliderPose pose = poseOf(c, known, last, now);
    const glm::vec3 s = pose.scale;
    p.id = c.uid();
    p.center = pose.center;
    p.rotation = pose.rotation;
    p.layer = static_cast<uint8_t>(g.layer());
    p.trigger = c.isTrigger;
    p.body = pose.body;
    p.shape = c.shape();
    switch (c.shape()) {
    case phys::Shape::Sphere:
        p.radius = static_cast<SphereCollider&>(c).radius * std::max(absMax(s.x, s.y), std::fabs(s.z));
        break;
    case phys::Shape::Cylinder: {
        const auto& cc = static_cast<CylinderCollider&>(c);
        p.radius = cc.radius * absMax(s.x, s.z);
        p.height = cc.height * std::fabs(s.y);
        break;
    }
    case phys::Shape::Box: p.halfExtents = glm::abs(static_cast<BoxCollider&>(c).size * s) * 0.5f; break;
    default: return false;
    }
    return std::isfinite(p.center.x) && std::isfinite(p.center.y) && std::isfinite(p.center.z);
}

} // namespace

void World::dispatchContacts() {
    proxies_.clear();
    proxyOwners_.clear();
    proxyObjects_.clear();
    ObjectTurn last;
    for (Collider* c : colliders_) {
        if (!c->activeAndEnabled()) continue;
        // Made in place: a proxy is 76 bytes, and nearly every collider keeps its one.
        phys::ColliderProxy& p = proxies_.emplace_back();
        if (!toProxy(*c, p, {c->knownBody_.stamp, c->knownBody_.body}, last, poseChanges_)) {
            proxies_.pop_back();
            continue;
        }
        proxyOwners_.push_back(c);
        proxyObjects_.push_back(c->objectRef());
    }
    begun_.clear();
    pushes_.clear();
    collision_.step(proxies_, begun_, pushes_);

    // Push-out: each body's object moves by the separation the collision step worked out. The body's
    // object is found through its first proxy; one pass over the proxies finds them all (pushes are in
    // ascending body order), where a search per push cost pushes x colliders.
    if (!pushes_.empty()) {
        std::vector<size_t> firstProxy(pushes_.size(), proxies_.size()); // per push; size() = none
        for (size_t i = 0; i < proxies_.size(); ++i) {
            const auto it = std::lower_bound(pushes_.begin(), pushes_.end(), proxies_[i].body,
                                             [](const phys::BodyPush& p, uint64_t body) { return p.body < body; });
            if (it == pushes_.end() || it->body != proxies_[i].body) continue;
            size_t& first = firstProxy[static_cast<size_t>(it - pushes_.begin())];
            if (first == proxies_.size()) first = i;
        }
        for (size_t k = 0; k < pushes_.size(); ++k) {
            if (firstProxy[k] == proxies_.size()) continue;
            if (GameObject* body = bodyObject(proxyOwners_[firstProxy[k]]->object())) {
                Transform& t = body->transform();
                t.setPosition(t.position() + pushes_[k].offset);
            }
        }
    }

    // Contacts: both colliders' objects, and each collider's rigid-body object when it is another one.
    for (const phys::ContactPair& pair : begun_) {
        Collider* a = proxyOwners_[pair.a];
        Collider* b = proxyOwners_[pair.b];
        if (a->destroyed() || b->destroyed()) continue;
        GameObject& oa = a->object();
        GameObject& ob = b->object();
        GameObject* ra = bodyObject(oa);
        GameObject* rb = bodyObject(ob);
        deliver(&oa, ob);
        if (ra && ra != &oa) deliver(ra, ob);
        deliver(&ob, oa);
        if (rb && rb != &ob) deliver(rb, oa);
    }
}

std::optional<RaycastHit> World::raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                         uint32_t layerMask) const {
    auto hit = collision_.raycast(origin, direction, maxDistance, layerMask);
    if (!hit || hit->proxy >= proxyObjects_.size()) return std::nullopt;
    RaycastHit out;
    out.object = proxyObjects_[hit->proxy];
    out.distance = hit->distance;
    out.point = hit->point;
    return out;
}

} // namespace eng
