#include "engine/core/transform.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"

#include <glm/gtc/matrix_transform.hpp>
#include <cmath>
#include <cstdint>

namespace eng {

namespace {

float wrap360(float deg) {
    // fmod is exact, so below one turn it returns its argument as it is: the call is skipped there
    // (headings read back from turns all lie within half a turn).
    float r = std::fabs(deg) < 360.f ? deg : std::fmod(deg, 360.f);
    if (r < 0.f) r += 360.f;
    if (r >= 360.f) r -= 360.f; // fmod of a tiny negative can round up to exactly 360
    return r;
}

// std::round, halves away from zero and the sign of a zero kept, without its library call (the
// baseline x86-64 build has no rounding instruction): below 2^23 a float's whole part converts
// exactly and its fraction is exact too.
float roundHalfAway(float x) {
    if (!(std::fabs(x) < 8388608.f)) return std::round(x); // whole already, or not finite
    const float whole = static_cast<float>(static_cast<int32_t>(x)); // toward zero
    const float fraction = x - whole;
    const float r = fraction >= 0.5f ? whole + 1.f : fraction <= -0.5f ? whole - 1.f : whole;
    return std::copysign(r, x);
}

// Tiny drift from quaternion round trips (359.99998) reads as the whole angle it stands for.
float tidy(float deg) {
    const float r = wrap360(deg);
    const float nearest = roundHalfAway(r * 1e4f) / 1e4f;
    return nearest >= 360.f ? 0.f : nearest;
}

} // namespace

glm::quat Transform::fromEuler(glm::vec3 d) {
    // A pure heading (the cannons and ships turn so every frame): the pitch and roll turns are the
    // identity, and multiplying by them changes no bit of the yaw turn.
    if (d.x == 0.f && d.z == 0.f) {
        // Heading +0 (an arc cannon put back to its rest every frame) is the identity, +0 in every
        // imaginary part, which is what the sine and cosine below work out to: skip them.
        if (d.y == 0.f && !std::signbit(d.y)) return glm::quat(1.f, 0.f, 0.f, 0.f);
        return glm::normalize(glm::angleAxis(glm::radians(d.y), glm::vec3(0, 1, 0)));
    }
    const glm::quat qx = glm::angleAxis(glm::radians(d.x), glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(glm::radians(d.y), glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(glm::radians(d.z), glm::vec3(0, 0, 1));
    return glm::normalize(qy * qx * qz); // roll, then pitch, then yaw
}

glm::vec3 Transform::toEuler(glm::quat q) {
    const glm::vec3 f = q * glm::vec3(0, 0, 1);
    const glm::vec3 r = q * glm::vec3(1, 0, 0);
    const glm::vec3 u = q * glm::vec3(0, 1, 0);
    const float sinPitch = glm::clamp(-f.y, -1.f, 1.f);
    const float pitch = std::asin(sinPitch);
    float yaw = 0.f;
    float roll = 0.f;
    if (std::fabs(sinPitch) < 0.99999f) {
        yaw = std::atan2(f.x, f.z);
        roll = std::atan2(r.y, u.y);
    } else {
        // Looking straight up or down: yaw and roll share one axis; put it all in yaw.
        yaw = std::atan2(-r.z, r.x);
    }
    return {tidy(glm::degrees(pitch)), tidy(glm::degrees(yaw)), tidy(glm::degrees(roll))};
}

float Transform::yawOf(glm::quat q) {
    // The same steps as toEuler's yaw, so the result is bit for bit the same.
    const glm::vec3 f = q * glm::vec3(0, 0, 1);
    const float sinPitch = glm::clamp(-f.y, -1.f, 1.f);
    if (std::fabs(sinPitch) < 0.99999f) return tidy(glm::degrees(std::atan2(f.x, f.z)));
    const glm::vec3 r = q * glm::vec3(1, 0, 0);
    return tidy(glm::degrees(std::atan2(-r.z, r.x)));
}

Transform::Transform(GameObject& owner, const Time& clock)
    : owner_(owner), clock_(clock), bornStep_(clock.stepCount), bornInStep_(clock.inPhysicsStep) {
    noteStructureChange();
}

void Transform::noteChange() { changeStamp_ = owner_.world_.notePoseChange(); }

void Transform::noteStructureChange() {
    noteChange();
    structureStamp_ = changeStamp_;
}

void Transform::notePoseWrite() {
    noteChange();
    const uint64_t step = clock_.stepCount;
    if (clock_.inPhysicsStep) {
        if (stepWritten_ != step) {
            stepWritten_ = step;
            poseInStep_ = current();
        }
    } else if (frameWritten_ != step) {
        frameWritten_ = step;
        poseAfter_ = current();
    }
}

bool Transform::steppedPose() const {
    const uint64_t last = clock_.stepCount;
    return last > bornStep_ || (last == bornStep_ && bornInStep_);
}

Transform::StepPose Transform::poseAfterStep() const {
    return frameWritten_ == clock_.stepCount ? poseAfter_ : current();
}

Transform::StepPose Transform::poseBeforeStep() const {
    const uint64_t last = clock_.stepCount;
    const bool madeInIt = last == bornStep_ && bornInStep_;
    return stepWritten_ == last && !madeInIt ? poseInStep_ : poseAfterStep();
}

float Transform::yaw() const { return yawOf(rotation()); }

float Transform::localYaw() const { return yawOf(localRotation_); }

void Transform::setLocalPosition(glm::vec3 p) {
    notePoseWrite();
    if (owner_.watched_) owner_.world_.noteWatchedMove();
    localPosition_ = p;
}

void Transform::setLocalRotation(glm::quat q) {
    notePoseWrite();
    localRotation_ = glm::normalize(q);
}

glm::vec3 Transform::localEulerAngles() const { return toEuler(localRotation_); }

void Transform::setLocalEulerAngles(glm::vec3 degrees) {
    notePoseWrite();
    localRotation_ = fromEuler(degrees);
}

glm::mat4 Transform::localToWorld() const {
    glm::mat4 m = glm::translate(glm::mat4(1.f), localPosition_) * glm::mat4_cast(localRotation_) *
                  glm::scale(glm::mat4(1.f), localScale_);
    if (GameObject* p = parent_.get()) return p->transform().localToWorld() * m;
    return m;
}

// Applies each level's translate-rotate-scale to the point in turn instead of building 4x4 matrices:
// the same map as localToWorld() at a fraction of the cost (the visibility pass asks for every
// object's position every frame).
glm::vec3 Transform::transformPoint(glm::vec3 local) const {
    glm::vec3 p = localPosition_ + localRotation_ * (localScale_ * local);
    for (GameObject* a = parent_.get(); a; a = a->transform().parent_.get()) {
        const Transform& t = a->transform();
        p = t.localPosition_ + t.localRotation_ * (t.localScale_ * p);
    }
    return p;
}

glm::vec3 Transform::position() const {
    if (GameObject* p = parent_.get()) return p->transform().transformPoint(localPosition_);
    return localPosition_;
}

glm::quat Transform::rotation() const {
    if (GameObject* p = parent_.get()) return glm::normalize(p->transform().rotation() * localRotation_);
    return localRotation_;
}

glm::vec3 Transform::eulerAngles() const { return toEuler(rotation()); }

glm::vec3 Transform::lossyScale() const {
    if (GameObject* p = parent_.get()) return p->transform().lossyScale() * localScale_;
    return localScale_;
}

void Transform::setPosition(glm::vec3 world) {
    notePoseWrite();
    if (owner_.watched_) owner_.world_.noteWatchedMove();
    if (GameObject* p = parent_.get()) {
        localPosition_ = glm::vec3(glm::inverse(p->transform().localToWorld()) * glm::vec4(world, 1.f));
        return;
    }
    localPosition_ = world;
}

void Transform::setRotation(glm::quat world) {
    notePoseWrite();
    if (GameObject* p = parent_.get()) {
        localRotation_ = glm::normalize(glm::inverse(p->transform().rotation()) * world);
        return;
    }
    localRotation_ = glm::normalize(world);
}

void Transform::setEulerAngles(glm::vec3 degrees) { setRotation(fromEuler(degrees)); }

glm::vec3 Transform::forward() const { return rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::right() const { return rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::up() const { return rotation() * glm::vec3(0, 1, 0); }

void Transform::translateSelf(glm::vec3 delta) { setPosition(position() + rotation() * delta); }

void Transform::rotateSelf(glm::vec3 degrees) {
    notePoseWrite();
    localRotation_ = glm::normalize(localRotation_ * fromEuler(degrees));
}

bool Transform::setParent(ObjectRef newParent, bool keepWorld) {
    GameObject* np = newParent.get();
    // Refuse a parent inside our own subtree: it would make a loop.
    for (GameObject* a = np; a; a = a->transform().parent_.get())
        if (a == &owner_) return false;
    if (owner_.watched_) owner_.world_.noteWatchedMove(); // its world position may change without a write
    noteStructureChange(); // and so may the rigid body its colliders move with
    const bool wasActive = owner_.activeInHierarchy();
    const glm::vec3 worldPos = position();
    const glm::quat worldRot = rotation();
    const glm::vec3 worldScale = lossyScale();
    if (GameObject* old = parent_.get()) {
        auto& siblings = old->transform().children_;
        std::erase(siblings, owner_.ref());
    }
    parent_ = np ? newParent : ObjectRef();
    if (np) np->transform().children_.push_back(owner_.ref());
    if (keepWorld) {
        setPosition(worldPos);
        setRotation(worldRot);
        const glm::vec3 ps = np ? np->transform().lossyScale() : glm::vec3(1.f);
        for (int i = 0; i < 3; ++i) localScale_[i] = ps[i] != 0.f ? worldScale[i] / ps[i] : worldScale[i];
    }
    owner_.refreshActiveInHierarchy();
    const bool nowActive = owner_.activeInHierarchy();
    if (wasActive != nowActive) owner_.world().onActiveChanged(owner_, nowActive);
    return true;
}

glm::vec3 positionOf(ObjectRef object) {
    GameObject* g = object.get();
    return g ? g->transform().position() : glm::vec3(0.f);
}

} // namespace eng
