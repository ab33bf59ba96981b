#pragma once
#include "engine/core/handle.h"
#include "engine/core/time.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

namespace eng {

class GameObject;

// Position, rotation and scale relative to the parent. Axes: y up; a heading (yaw) of 0 faces +z and
// 90 faces +x; at heading 0 the object's right axis is +x. Euler angles are degrees (pitch x, yaw y,
// roll z), applied roll first, then pitch, then yaw; angles read back lie in [0, 360).
class Transform {
public:
    // `clock` is the owning world's: the step the object is made in decides when its step poses begin.
    Transform(GameObject& owner, const Time& clock);

    glm::vec3 localPosition() const { return localPosition_; }
    glm::quat localRotation() const { return localRotation_; }
    glm::vec3 localScale() const { return localScale_; }
    glm::vec3 localEulerAngles() const;
    void setLocalPosition(glm::vec3 p);
    void setLocalRotation(glm::quat q);
    void setLocalEulerAngles(glm::vec3 degrees);
    void setLocalScale(glm::vec3 s) { // not blended between steps
        noteChange();
        localScale_ = s;
    }

    glm::vec3 position() const; // world
    glm::quat rotation() const; // world
    glm::vec3 eulerAngles() const;
    float yaw() const;      // eulerAngles().y without working out pitch and roll
    float localYaw() const; // localEulerAngles().y likewise
    glm::vec3 lossyScale() const;
    void setPosition(glm::vec3 world);
    void setRotation(glm::quat world);
    void setEulerAngles(glm::vec3 degrees);

    glm::vec3 forward() const; // world +z of this object
    glm::vec3 right() const;   // world +x of this object
    glm::vec3 up() const;      // world +y of this object
    glm::mat4 localToWorld() const;
    glm::vec3 transformPoint(glm::vec3 local) const; // a point in this object's frame, to world

    // Moves by `delta` expressed in this object's own axes (world units, scale not applied).
    void translateSelf(glm::vec3 delta);
    // Turns by Euler degrees about the object's own axes.
    void rotateSelf(glm::vec3 degrees);

    ObjectRef parent() const { return parent_; }
    const std::vector<ObjectRef>& children() const { return children_; } // ordered, live only
    // New parent (empty = top level), appended last among its children. With keepWorld the world
    // position and rotation stay; otherwise the local values stay. A parent inside this object's own
    // subtree is refused.
    bool setParent(ObjectRef newParent, bool keepWorld = true);

    // Local pose around the last physics step, kept so that drawing can blend between steps (the
    // game itself only ever reads the stepped values above). Read between frames. Nothing is copied
    // at a step for objects the step leaves alone: the first write to the pose within a step keeps
    // the pose it replaces (the pose before that step), the first write after a step keeps the pose
    // the step left, and an object nobody wrote since is in both poses where it stands.
    struct StepPose {
        glm::vec3 position{0.f};     // local position, world units
        glm::quat rotation{1, 0, 0, 0}; // local rotation
    };
    StepPose poseBeforeStep() const;
    StepPose poseAfterStep() const;
    // The object has lived through the end of the last step (made before it, or during it).
    bool steppedPose() const;
    // True while the local position (rotation) is still what the last step left: no frame call has
    // moved (turned) the object since.
    bool positionFromStep() const { return steppedPose() && localPosition_ == poseAfterStep().position; }
    bool rotationFromStep() const { return steppedPose() && localRotation_ == poseAfterStep().rotation; }

    // The world's count of pose changes (World::poseChanges) as of this object's last one: a write of
    // its local position, rotation or scale, a new parent, or a rigid body coming or going on it (at
    // making, the count then). Anything worked out from this object and its ancestors at count N
    // still holds while none of their stamps exceeds N. Never 0.
    uint64_t changeStamp() const { return changeStamp_; }
    // The same count as of this object's last new parent or rigid body coming or going (or its making):
    // what decides which body its colliders move with. Never above changeStamp().
    uint64_t structureStamp() const { return structureStamp_; }

    static glm::quat fromEuler(glm::vec3 degrees);
    static glm::vec3 toEuler(glm::quat q); // each angle in [0, 360)
    static float yawOf(glm::quat q);       // toEuler(q).y, the same float, at a third of the cost

private:
    friend class World;
    friend class GameObject;
    GameObject& owner_;                  // the object this transform belongs to
    glm::vec3 localPosition_{0.f};       // world units, in the parent's frame
    glm::quat localRotation_{1, 0, 0, 0};
    glm::vec3 localScale_{1.f};
    ObjectRef parent_;                   // empty at top level
    std::vector<ObjectRef> children_;    // in order; destroyed children are removed at once
    // Keeps the pose about to be replaced when it is the first write of a step, or the first since one.
    void notePoseWrite();
    // Takes a new change stamp; every write of the local pose, scale or parent calls it.
    void noteChange();
    // As noteChange, for a new parent or rigid body: takes both stamps.
    void noteStructureChange();
    StepPose current() const { return {localPosition_, localRotation_}; }

    static constexpr uint64_t kNoStep = ~uint64_t{0}; // a step number never reached

    const Time& clock_;                  // the owning world's clocks
    uint64_t bornStep_ = 0;              // clock_.stepCount when the object was made
    bool bornInStep_ = false;            // made while that step ran: it has no pose from before it
    uint64_t stepWritten_ = 0;           // step whose first pose write kept poseInStep_ (steps count from 1)
    uint64_t frameWritten_ = kNoStep;    // step after whose end the first pose write kept poseAfter_
    StepPose poseInStep_;                // pose as step stepWritten_ began
    StepPose poseAfter_;                 // pose as step frameWritten_ ended
    uint64_t changeStamp_ = 0;           // see changeStamp(); set by the constructor
    uint64_t structureStamp_ = 0;        // see structureStamp(); set by the constructor
};

// The world position of an object that may be absent; origin when it is.
glm::vec3 positionOf(ObjectRef object);

} // namespace eng
