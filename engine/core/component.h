#pragma once
#include "engine/core/handle.h"

#include <cstdint>

namespace eng {

class GameObject;
class Transform;
class TypeInfo;
class World;

// Anything attached to a scene object. Plain data components (renderers, widgets, colliders) derive from
// this directly; behaviours with callbacks derive from Behaviour.
class Component {
public:
    virtual ~Component() = default;
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& object() const { return *owner_; } // the owner outlives its components
    ObjectRef objectRef() const;
    World& world() const;
    Transform& transform() const;
    const TypeInfo* type() const { return type_; }
    uint64_t uid() const { return uid_; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool destroyed() const { return destroyed_; }
    // Enabled, not destroyed, and its object is active in the hierarchy.
    bool activeAndEnabled() const;

    template <class T> T* getComponent() const;

    virtual bool isBehaviour() const { return false; }

private:
    friend class GameObject;
    friend class World;
    GameObject* owner_ = nullptr;   // set once when attached
    const TypeInfo* type_ = nullptr; // reflection; null for unregistered types
    uint64_t uid_ = 0;               // world-unique, never reused
    bool enabled_ = true;            // switched by setEnabled
    bool destroyed_ = false;         // marked; swept at the end of the frame
};

} // namespace eng
