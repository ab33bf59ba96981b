#pragma once
#include "engine/core/handle.h"

#include <cstdint>
#include <type_traits>

namespace eng {

class GameObject;
class Transform;
class TypeInfo;
class Behaviour;
class World;

// One address per C++ component class: a component's class is known by comparing these instead of
// asking the run-time type machinery (dynamic_cast compares type names) on every lookup.
template <class T>
inline constexpr char kClassTag = 0;
template <class T>
constexpr const void* classKey() { return &kClassTag<T>; }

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
    World& world() const { return *world_; }
    Transform& transform() const;
    const TypeInfo* type() const { return type_; }
    uint64_t uid() const { return uid_; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool destroyed() const { return destroyed_; }
    // Enabled, not destroyed, and its object is active in the hierarchy. Reads this component alone:
    // the frame asks it of every behaviour and listened renderer, and the object is another cache line.
    bool activeAndEnabled() const { return enabled_ && !destroyed_ && ownerActive_; }

    template <class T> T* getComponent() const;
    const void* classKey() const { return classKey_; } // of the most derived class; set when attached

    virtual bool isBehaviour() const { return false; }

private:
    friend class GameObject;
    friend class World;
    GameObject* owner_ = nullptr;   // set once when attached
    World* world_ = nullptr;        // the owner's world, set with it: asked all through the frame, and
                                    // the owner is another cache line
    const TypeInfo* type_ = nullptr; // reflection; null for unregistered types
    const void* classKey_ = nullptr; // eng::classKey<most derived class>(), set when attached
    uint64_t uid_ = 0;               // world-unique, never reused
    bool enabled_ = true;            // switched by setEnabled
    bool destroyed_ = false;         // marked; swept at the end of the frame
    bool ownerActive_ = false;       // the owner's activeInHierarchy(), kept by the owner at attach
                                     // and at every change of its flag (GameObject::refreshActiveInHierarchy)
};

// `c` as a T when it is one (or derives from one), else nullptr. A final T is recognised by its class
// key alone; Behaviour and Component by what every component knows of itself; other bases (Collider)
// take dynamic_cast.
template <class T>
T* componentCast(Component* c) {
    if (!c) return nullptr;
    if constexpr (std::is_same_v<T, Component>) {
        return c;
    } else if constexpr (std::is_final_v<T>) {
        return c->classKey() == classKey<T>() ? static_cast<T*>(c) : nullptr;
    } else if constexpr (std::is_same_v<T, Behaviour>) {
        return c->isBehaviour() ? static_cast<T*>(c) : nullptr;
    } else {
        return dynamic_cast<T*>(c);
    }
}

} // namespace eng
