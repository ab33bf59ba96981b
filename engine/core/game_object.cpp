/*
 * Carries out changes to scene objects and their components, and the lookups by name and uid. A
 * setter first stores the new state and then tells the World, so whatever the World runs in
 * response sees the object as it now is; destroyed objects send no such notice. Activity is pushed
 * down the tree into flags on objects and components, and both ways of adding a component end in
 * attach.
 */
#include "engine/core/game_object.h"

#include "engine/core/type_registry.h"
#include "engine/core/world.h"

#include <algorithm>

namespace eng {

GameObject::GameObject(World& world, ObjectId id, uint64_t creationOrder)
    : world_(world), id_(id), creationOrder_(creationOrder), transform_(*this, world.time()) {}

GameObject::~GameObject() = default;

ObjectRef GameObject::ref() const { return ObjectRef(&world_.objectTable(), id_); }

// The old name is kept so that the World can be told what the object was called before.
void GameObject::setName(std::string name) {
    if (name == name_) return;
    std::string old = std::move(name_);
    name_ = std::move(name);
    if (!destroyed_) world_.onRenamed(*this, old);
}

void GameObject::setTag(std::string tag) {
    if (tag == tag_) return;
    std::string old = std::move(tag_);
    tag_ = std::move(tag);
    if (!destroyed_) world_.onRetagged(*this, old);
}

void GameObject::setLayer(int layer) { layer_ = std::clamp(layer, 0, 31); }

void GameObject::setActive(bool on) {
    if (on == activeSelf_ || destroyed_) return;
    // Under an inactive parent the flag changes but the effective state does not: it is false
    // before and after, so the World is not told.
    const bool was = activeInHierarchy();
    activeSelf_ = on;
    refreshActiveInHierarchy(); // before any callback, which may ask any object of the subtree
    const bool now = activeInHierarchy();
    if (was != now) world_.onActiveChanged(*this, now);
}

// Relies on the parent's flag being right already, which the recursion ensures by setting each
// object before its children.
void GameObject::refreshActiveInHierarchy() {
    const GameObject* p = transform_.parent_.get();
    const bool now = activeSelf_ && (p == nullptr || p->activeInHierarchy_);
    if (now == activeInHierarchy_) return; // the subtree below already agrees with it
    activeInHierarchy_ = now;
    for (const ComponentSlot& c : components_) c->ownerActive_ = now;
    for (const ObjectRef& ch : transform_.children_)
        if (GameObject* g = ch.get()) g->refreshActiveInHierarchy();
}

// Components of unregistered types have no type_ and cannot be found this way.
Component* GameObject::getComponent(std::string_view typeName) const {
    for (const auto& c : components_)
        if (!c->destroyed_ && c->type_ && c->type_->name == typeName) return c.get();
    return nullptr;
}

Component* GameObject::addComponent(std::string_view typeName) {
    const TypeInfo* t = world_.types().find(typeName);
    if (!t) return nullptr;
    return attach(t->make(), typeName, true);
}

// Everything a component knows of its surroundings is set before onAttached and the callbacks,
// which may use any of it. `raw` stays valid if a callback adds components and the slot array
// moves, since the slots only hold pointers.
Component* GameObject::attach(std::unique_ptr<Component> c, std::string_view typeName, bool runCreate,
                              const void* key) {
    Component* raw = c.get();
    raw->owner_ = this;
    raw->world_ = &world_;
    raw->ownerActive_ = activeInHierarchy();
    raw->type_ = world_.types().find(typeName);
    raw->classKey_ = key ? key : (raw->type_ ? raw->type_->classKey : nullptr);
    raw->uid_ = world_.nextComponentUid();
    components_.push_back({std::move(c), raw->classKey_, raw->uid_});
    world_.onAttached(*raw);
    if (runCreate && !destroyed_) {
        if (auto* b = componentCast<Behaviour>(raw); b && activeInHierarchy()) {
            b->created_ = true;
            b->createdFrame = world_.time().frameCount;
            b->onCreate();
            // Tested afresh because onCreate may have destroyed or disabled the behaviour, or
            // deactivated its object. The mark is set before onEnable so that code run from inside
            // it already finds it set.
            if (!b->destroyed() && b->enabled() && activeInHierarchy() && !b->enableNotified_) {
                b->enableNotified_ = true;
                b->onEnable();
            }
        }
    }
    return raw;
}

ObjectRef GameObject::child(std::string_view name) const {
    for (const ObjectRef& c : transform_.children_)
        if (GameObject* g = c.get(); g && g->name_ == name) return c;
    return {};
}

// "Body/Hull" looks up "Body" here, then "Hull" from position 5 under that child. The walk stops
// at the first missing name. An empty segment, as in "Body/", is looked up as a child with an
// empty name, not skipped.
ObjectRef GameObject::findPath(std::string_view path) const {
    ObjectRef at = ref();
    size_t start = 0;
    while (start <= path.size() && at) {
        const size_t slash = path.find('/', start);
        const std::string_view seg = path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
        at = at->child(seg);
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return at;
}

ObjectRef Component::objectRef() const { return owner_->ref(); }
Transform& Component::transform() const { return owner_->transform(); }

void Component::setEnabled(bool on) {
    if (on == enabled_ || destroyed_) return;
    enabled_ = on;
    owner_->world().onComponentEnabled(*this, on);
}

void Behaviour::removeSelf() { world().destroy(this); }

Component* GameObject::componentByUid(uint64_t uid) const {
    for (const ComponentSlot& c : components_)
        if (c.uid == uid && !c->destroyed()) return c.get();
    return nullptr;
}

Component* CompRefBase::resolve() const {
    GameObject* g = object_.get();
    return g ? g->componentByUid(uid_) : nullptr;
}

// The pointer leads into `fields`, so it holds only while that list is unchanged.
const FieldInfo* TypeInfo::field(std::string_view n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const OpInfo* TypeInfo::op(std::string_view n) const {
    for (const auto& o : ops)
        if (o.name == n) return &o;
    return nullptr;
}

// The registry keeps ownership of the type it returns; nullptr means the name is not registered.
const TypeInfo* TypeRegistry::find(std::string_view name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : it->second.get();
}

std::vector<std::string> TypeRegistry::names() const {
    std::vector<std::string> out;
    for (const auto& [n, t] : types_) out.push_back(n);
    return out;
}

} // namespace eng
