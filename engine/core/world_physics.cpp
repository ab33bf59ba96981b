// The world's side of collision: turning collider components into world-space proxies each physics
// step, applying push-out to rigid bodies, dispatching trigger contacts, ray casts, and visibility.
#include "engine/core/world.h"
#include "engine/physics/colliders.h"

#include "engine/physics/shapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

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
    const Rigidbody* body = nullptr; // bodyOf(object)
};

// Deeper hierarchies than this take the general path: a ship's colliders sit two or three levels down.
constexpr size_t kPoseDepth = 16;

// All four from one walk up the ancestors instead of four, with the very same arithmetic in the same
// order as the Transform calls (point bottom-up, rotation and scale top-down), so every bit is the same.
// With findBody false the body is left null: the caller knows it already.
ColliderPose poseOf(const Collider& c, bool findBody) {
    GameObject* chain[kPoseDepth]; // the object, then its ancestors up to the top
    size_t n = 0;
    for (GameObject* a = &c.object(); a; a = a->transform().parent().get()) {
        if (n == kPoseDepth) {
            const Transform& t = c.object().transform();
            return {t.transformPoint(c.center), t.rotation(), t.lossyScale(), findBody ? bodyOf(c.object()) : nullptr};
        }
        chain[n++] = a;
    }
    ColliderPose pose;
    pose.center = c.center;
    for (size_t i = 0; i < n; ++i) {
        const Transform& t = chain[i]->transform();
        pose.center = t.localPosition() + t.localRotation() * (t.localScale() * pose.center);
        if (findBody && !pose.body) pose.body = chain[i]->getComponent<Rigidbody>();
    }
    const Transform& top = chain[n - 1]->transform();
    pose.rotation = top.localRotation();
    pose.scale = top.localScale();
    for (size_t i = n - 1; i-- > 0;) {
        const Transform& t = chain[i]->transform();
        pose.rotation = glm::normalize(pose.rotation * t.localRotation());
        pose.scale = pose.scale * t.localScale();
    }
    return pose;
}

// With findBody false, p.body is left as it is (the caller knows it is still right).
bool toProxy(Collider& c, phys::ColliderProxy& p, bool findBody) {
    GameObject& g = c.object();
    const ColliderPose pose = poseOf(c, findBody);
    const glm::vec3 s = pose.scale;
    p.id = c.uid();
    p.center = pose.center;
    p.rotation = pose.rotation;
    p.layer = static_cast<uint8_t>(g.layer());
    p.trigger = c.isTrigger;
    if (findBody) p.body = pose.body ? pose.body->uid() : 0;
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

// The bits of a float: -0 and +0, or two NaNs, are different inputs to the proxy arithmetic.
uint32_t bitsOf(float v) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// What a collider's proxy is made from besides its objects' poses: its centre and sizes, as bits.
using ColliderInputs = std::array<uint32_t, 6>; // as Collider::KeptProxy::inputs

void inputsOf(const Collider& c, ColliderInputs& in) {
    glm::vec3 size{0.f}; // the sizes that apply to the shape, the rest 0
    switch (c.shape()) {
    case phys::Shape::Sphere: size.x = static_cast<const SphereCollider&>(c).radius; break;
    case phys::Shape::Cylinder:
        size.x = static_cast<const CylinderCollider&>(c).radius;
        size.y = static_cast<const CylinderCollider&>(c).height;
        break;
    case phys::Shape::Box: size = static_cast<const BoxCollider&>(c).size; break;
    }
    in = {bitsOf(c.center.x), bitsOf(c.center.y), bitsOf(c.center.z), bitsOf(size.x), bitsOf(size.y), bitsOf(size.z)};
}

} // namespace

// The kept proxy stands while nothing it was made from changed: no transform from the collider's object
// up to the top took a change stamp after it was made (a pose write, a new parent or a rigid body
// coming or going anywhere on that chain), and the centre and sizes are the same bits. Its body stands
// while no structure stamp on the chain is newer: then the chain is the same objects as well.
World::KeptState World::keptProxyState(const Collider& c) {
    const uint64_t stamp = c.kept_.stamp;
    if (stamp == 0) return KeptState::Stale;
    bool poseStands = true;
    for (const GameObject* a = &c.object(); a; a = a->transform().parent().get()) {
        const Transform& t = a->transform();
        if (t.structureStamp() > stamp) return KeptState::Stale;
        poseStands = poseStands && t.changeStamp() <= stamp;
    }
    if (!poseStands) return KeptState::BodyStands;
    ColliderInputs in;
    inputsOf(c, in);
    return in == c.kept_.inputs ? KeptState::Stands : KeptState::BodyStands;
}

void World::remakeProxy(Collider& c, bool findBody) {
    Collider::KeptProxy& k = c.kept_;
    phys::ColliderProxy p;
    p.body = k.body;
    k.stamp = poseChanges_;
    inputsOf(c, k.inputs);
    k.usable = toProxy(c, p, findBody) && phys::isUsable(p);
    k.body = p.body;
    if (!k.usable) return;
    proxies_.push_back(p);
    proxyBounds_.push_back(phys::boundsOf(p));
}

void World::dispatchContacts() {
    // Last step's proxies are where a collider that stood still since finds its own.
    std::swap(proxies_, lastProxies_);
    std::swap(proxyBounds_, lastBounds_);
    proxies_.clear();
    proxyBounds_.clear();
    proxyOwners_.clear();
    proxyObjects_.clear();
    const uint64_t step = time_.stepCount;
    for (Collider* c : colliders_) {
        if (!c->activeAndEnabled()) continue;
        Collider::KeptProxy& k = c->kept_;
        KeptState state = keptProxyState(*c);
        // A usable proxy can be copied only from the step just before; one that sat out is made again.
        if (state == KeptState::Stands && k.usable && k.step + 1 != step) state = KeptState::BodyStands;
        k.step = step;
        if (state == KeptState::Stands) {
            if (!k.usable) continue; // inert: it would never overlap, push or be hit
            proxies_.push_back(lastProxies_[k.slot]);
            proxyBounds_.push_back(lastBounds_[k.slot]);
        } else {
            remakeProxy(*c, state == KeptState::Stale);
            if (!k.usable) continue;
        }
        k.slot = static_cast<uint32_t>(proxies_.size() - 1);
        phys::ColliderProxy& p = proxies_.back();
        p.layer = static_cast<uint8_t>(c->object().layer());
        p.trigger = c->isTrigger;
        proxyOwners_.push_back(c);
        proxyObjects_.push_back(c->objectRef());
    }
    begun_.clear();
    pushes_.clear();
    collision_.step(proxies_, proxyBounds_, begun_, pushes_);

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
