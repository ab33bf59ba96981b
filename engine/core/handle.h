#pragma once
#include <cstdint>
#include <limits>
#include <vector>

namespace eng {

class World;
class GameObject;
class Component;

// Slot index plus generation: the generation changes the moment the object is destroyed, so every
// handle to it reads absent from then on, even before its memory is swept.
struct ObjectId {
    uint32_t index = std::numeric_limits<uint32_t>::max(); // slot in the world's object table
    uint32_t generation = 0;                                // 0 never names a live object
    bool operator==(const ObjectId&) const = default;
};

// A world's slots as its handles read them: per slot the object living there and the generation it
// lives under, side by side in one dense array, so that resolving a handle is a bounds check and one
// read of 16 bytes, inline where the handle is used. The world fills it; it owns the objects.
class ObjectTable {
public:
    struct Entry {
        GameObject* object = nullptr; // null while the slot is free
        uint32_t generation = 1;      // bumped when the object is destroyed; never 0
    };
    explicit ObjectTable(World& owner) : owner_(&owner) {}

    GameObject* resolve(ObjectId id) const {
        if (id.index >= entries_.size()) return nullptr;
        const Entry& e = entries_[id.index];
        return e.generation == id.generation ? e.object : nullptr;
    }
    World* owner() const { return owner_; }

private:
    friend class World;
    World* owner_;                // the world whose objects these are
    std::vector<Entry> entries_;  // index = ObjectId::index
};

// A reference to a scene object that reads as absent once the object is destroyed.
// Never keep a GameObject* past the call that obtained it; keep an ObjectRef.
class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(const ObjectTable* table, ObjectId id) : table_(table), id_(id) {}

    GameObject* get() const { return table_ ? table_->resolve(id_) : nullptr; } // nullptr when empty or destroyed
    GameObject* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool alive() const { return get() != nullptr; }

    // Same object (a destroyed object's handles still compare equal to each other).
    bool operator==(const ObjectRef& o) const { return table_ == o.table_ && id_ == o.id_; }
    bool empty() const { return table_ == nullptr; }
    World* world() const { return table_ ? table_->owner() : nullptr; }
    ObjectId id() const { return id_; }
    void reset() { *this = ObjectRef(); }

private:
    const ObjectTable* table_ = nullptr; // the object table of the world the object lives in
    ObjectId id_;            // slot and generation at the time the handle was made
};

// The untyped part of a component reference: the object and the component's world-unique id.
template <class T>
T* componentCast(Component* c); // in component.h

class CompRefBase {
public:
    ObjectRef object() const { return object_; }
    uint64_t uid() const { return uid_; }
    Component* resolve() const; // the live component, or nullptr
    void assign(ObjectRef object, uint64_t uid) {
        object_ = object;
        uid_ = uid;
    }

protected:
    ObjectRef object_; // the object carrying the component
    uint64_t uid_ = 0; // the component's world-unique id
};

// A reference to one component of an object; absent once either is destroyed.
template <class T>
class CompRef : public CompRefBase {
public:
    using element_type = T;
    CompRef() = default;
    CompRef(ObjectRef object, uint64_t uid) { assign(object, uid); }
    explicit CompRef(T* component);

    T* get() const { return componentCast<T>(resolve()); }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const CompRef& o) const { return object_ == o.object_ && uid_ == o.uid_; }
    void reset() { *this = CompRef(); }
};

} // namespace eng
