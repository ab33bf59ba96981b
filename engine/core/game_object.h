#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/transform.h"

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace eng {

class World;

// One component as its object lists it: the owning pointer, and beside it what lookups compare (the
// class key, the uid), so that finding a component reads this array, not every component before it.
// Reads like the pointer it holds (slot->enabled(), slot.get()).
struct ComponentSlot {
    std::unique_ptr<Component> owned; // never null
    const void* key = nullptr;        // owned->classKey()
    uint64_t uid = 0;                 // owned->uid()

    Component* get() const { return owned.get(); }
    Component* operator->() const { return owned.get(); }
    Component& operator*() const { return *owned; }
};

// A scene object: name, tag, layer, active flag, transform and an ordered list of components.
// Aligned to a cache line so that the fields the frame reads share as few lines as they can.
class alignas(64) GameObject {
public:
    static constexpr size_t kCacheLine = 64; // bytes
    GameObject(World& world, ObjectId id, uint64_t creationOrder);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    const std::string& name() const { return name_; }
    void setName(std::string name);
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag);
    int layer() const { return layer_; }
    void setLayer(int layer); // clamped to 0..31

    bool activeSelf() const { return activeSelf_; }
    // Active itself and under active ancestors only, and not destroyed. Kept as a flag that every
    // activation and every reparenting brings up to date over the subtree it touches, so the frame's
    // many asks read one byte of the object rather than walk the parent chain.
    bool activeInHierarchy() const { return activeInHierarchy_ && !destroyed_; }
    void setActive(bool on);

    bool destroyed() const { return destroyed_; }
    bool survivesSceneLoad() const { return survive_; }
    // A watched object's position writes and reparentings are counted (World::watchedMoves), so that a
    // cache of where it stands knows when it has gone stale.
    bool watched() const { return watched_; }
    void setWatched(bool on) { watched_ = on; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    ObjectRef ref() const;
    ObjectId id() const { return id_; }
    World& world() const { return world_; }
    uint64_t creationOrder() const { return creationOrder_; }

    // First live component of type T (or derived from it); nullptr if none. A final T is found by
    // its class key in the slots alone, reading only the component that matches.
    template <class T>
    T* getComponent() const {
        if constexpr (std::is_final_v<T>) {
            for (const ComponentSlot& c : components_)
                if (c.key == classKey<T>() && !c->destroyed_) return static_cast<T*>(c.get());
        } else {
            for (const ComponentSlot& c : components_)
                if (!c->destroyed_)
                    if (auto* t = componentCast<T>(c.get())) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = componentCast<T>(c.get())) out.push_back(t);
        return out;
    }
    // This object's and every live descendant's components of type T, depth first in child order.
    template <class T>
    std::vector<T*> getComponentsInChildren() const {
        std::vector<T*> out;
        collectInChildren(out);
        return out;
    }
    Component* getComponent(std::string_view typeName) const;
    const std::vector<ComponentSlot>& components() const { return components_; }
    // The live component whose uid is `uid`, or nullptr.
    Component* componentByUid(uint64_t uid) const;

    // Adds a component; a behaviour's onCreate (and onEnable) runs before this returns when the object
    // is active in the hierarchy.
    template <class T>
    T* addComponent() {
        auto c = std::make_unique<T>();
        T* raw = c.get();
        attach(std::move(c), T::kTypeName, true, classKey<T>());
        return raw;
    }
    Component* addComponent(std::string_view typeName); // nullptr for an unknown type

    // Direct child by name (first in order), absent if none.
    ObjectRef child(std::string_view name) const;
    // Descendant by slash-separated path of names ("Body/Hull/Sail").
    ObjectRef findPath(std::string_view path) const;

private:
    friend class World;
    friend class Transform;
    friend class Component;
    template <class T>
    void collectInChildren(std::vector<T*>& out) const;
    // Attaches without running callbacks when runCreate is false (templates and scenes run them once
    // the whole tree exists).
    // `key` is the component's class key; null takes the registered type's.
    Component* attach(std::unique_ptr<Component> c, std::string_view typeName, bool runCreate,
                      const void* key = nullptr);
    // Recomputes activeInHierarchy_ from activeSelf_ and the parent's flag, and each child's in turn
    // where the object's own flag changed.
    void refreshActiveInHierarchy();

    // Laid out by how often the frame reads them: the first cache line holds what every component
    // lookup and activity test reads, the second the transform's pose and parent, then the rest.
    World& world_;                 // the owning world
    std::vector<ComponentSlot> components_; // in order of addition
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true; // activeSelf_ of this object and of every ancestor
    bool destroyed_ = false;       // marked; handles already read absent
    bool survive_ = false;         // stays across scene loads
    bool watched_ = false;         // position writes are counted, see watched()
    int layer_ = 0;                // 0..31
    ObjectId id_;                  // this object's slot
    uint64_t creationOrder_ = 0;   // increases with every object created; orders finds and tag lists
    alignas(kCacheLine) Transform transform_;
    std::string name_ = "Object";
    std::string tag_ = "Untagged";
};

template <class T>
void GameObject::collectInChildren(std::vector<T*>& out) const {
    for (const auto& c : components_)
        if (!c->destroyed_)
            if (auto* t = componentCast<T>(c.get())) out.push_back(t);
    for (const ObjectRef& ch : transform_.children_)
        if (GameObject* g = ch.get()) g->collectInChildren(out);
}

template <class T>
T* Component::getComponent() const {
    return owner_->getComponent<T>();
}

template <class T>
CompRef<T>::CompRef(T* component) {
    if (component) assign(component->objectRef(), component->uid());
}

} // namespace eng
