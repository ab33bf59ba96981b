#include "engine/core/world.h"

#include "engine/core/field_access.h"
#include "engine/physics/colliders.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace eng {

World::World(const TypeRegistry& types, KeyValueStore& store, Log& log, WorldConfig config)
    : types_(types),
      store_(store),
      log_(log),
      config_(std::move(config)),
      templates_(types, config_.contentDir),
      random_(config_.seed) {
    for (const TypeRegistry::MakePass& make : types_.worldPasses())
        if (std::unique_ptr<WorldPass> pass = make(*this)) passes_.push_back(std::move(pass));
}

World::~World() {
    // Destroy everything while the world is still whole: components may look at it on the way out.
    for (auto& o : owned_) {
        if (!o) continue;
        o->destroyed_ = true;
        for (const ComponentSlot& c : o->components_) c->ownerActive_ = false; // as the object reads now
    }
    graveyard_.clear();
    for (size_t i = 0; i < owned_.size(); ++i) {
        table_.entries_[i].object = nullptr; // handles read absent before the memory goes
        owned_[i].reset();
    }
}

const TextTable& World::texts() {
    if (textsRead_) return texts_;
    textsRead_ = true;
    const std::string path = config_.textsFile.empty() ? config_.contentDir + "/texts.json" : config_.textsFile;
    std::string error;
    if (!texts_.loadFile(path, &error)) log_.line(error + "; texts show their keys");
    return texts_;
}

// ---------------------------------------------------------------- objects

GameObject& World::newObject(std::string name) {
    uint32_t index = 0;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<uint32_t>(owned_.size());
        owned_.emplace_back();
        table_.entries_.emplace_back();
    }
    ObjectTable::Entry& e = table_.entries_[index];
    owned_[index] = std::make_unique<GameObject>(*this, ObjectId{index, e.generation}, ++creationCounter_);
    GameObject& g = *owned_[index];
    e.object = &g;
    g.name_ = std::move(name);
    indexAdd(byName_, g.name_, g);
    indexAdd(byTag_, g.tag_, g);
    ++liveObjects_;
    return g;
}

ObjectRef World::createObject(std::string name, ObjectRef parent) {
    GameObject& g = newObject(std::move(name));
    if (parent) g.transform().setParent(parent, false);
    return g.ref();
}

void World::indexAdd(Index& index, const std::string& key, GameObject& object) {
    IndexList& list = index[key];
    const IndexEntry entry{object.creationOrder(), object.ref()};
    // Objects are created in increasing order, so a new one goes last; a renamed one goes in its place.
    if (list.entries.empty() || list.entries.back().order < entry.order) {
        list.entries.push_back(entry);
        ++list.live;
        return;
    }
    auto at = std::lower_bound(list.entries.begin(), list.entries.end(), entry.order,
                               [](const IndexEntry& e, uint64_t order) { return e.order < order; });
    if (at != list.entries.end() && at->order == entry.order) {
        // Its own blank, left when it moved away under another name; or already listed.
        if (at->object.empty()) ++list.live;
        at->object = entry.object;
        return;
    }
    list.entries.insert(at, entry);
    ++list.live;
}

void World::indexRemove(Index& index, const std::string& key, GameObject& object) {
    auto it = index.find(key);
    if (it == index.end()) return;
    IndexList& list = it->second;
    const uint64_t order = object.creationOrder();
    const auto at = std::lower_bound(list.entries.begin(), list.entries.end(), order,
                                     [](const IndexEntry& e, uint64_t o) { return e.order < o; });
    if (at == list.entries.end() || at->order != order || at->object.empty()) return; // not listed here
    at->object.reset();
    if (--list.live == 0) {
        index.erase(it);
        return;
    }
    constexpr size_t kSqueezeSlack = 16; // short lists keep a few blanks rather than squeeze often
    if (list.entries.size() > 2 * list.live + kSqueezeSlack)
        std::erase_if(list.entries, [](const IndexEntry& e) { return e.object.empty(); });
}

void World::onRenamed(GameObject& object, const std::string& oldName) {
    indexRemove(byName_, oldName, object);
    indexAdd(byName_, object.name(), object);
}

void World::onRetagged(GameObject& object, const std::string& oldTag) {
    indexRemove(byTag_, oldTag, object);
    indexAdd(byTag_, object.tag(), object);
}

ObjectRef World::find(std::string_view name) const {
    auto it = byName_.find(name);
    if (it == byName_.end()) return {};
    for (const IndexEntry& e : it->second.entries)
        if (GameObject* g = e.object.get(); g && g->activeInHierarchy()) return e.object;
    return {};
}

std::vector<ObjectRef> World::findAllWithTag(std::string_view tag) const {
    std::vector<ObjectRef> out;
    auto it = byTag_.find(tag);
    if (it == byTag_.end()) return out;
    out.reserve(it->second.live); // one allocation: the battle interface asks for ships every frame
    for (const IndexEntry& e : it->second.entries)
        if (GameObject* g = e.object.get(); g && g->activeInHierarchy()) out.push_back(e.object);
    return out;
}

size_t World::countWithTag(std::string_view tag) const {
    auto it = byTag_.find(tag);
    if (it == byTag_.end()) return 0;
    size_t n = 0;
    for (const IndexEntry& e : it->second.entries)
        if (GameObject* g = e.object.get(); g && g->activeInHierarchy()) ++n;
    return n;
}

std::vector<ObjectRef> World::allObjects() const {
    std::vector<ObjectRef> out = allObjectsIncludingInactive();
    std::erase_if(out, [](const ObjectRef& r) { return !r->activeInHierarchy(); });
    return out;
}

std::vector<ObjectRef> World::allObjectsIncludingInactive() const {
    std::vector<GameObject*> live;
    for (const auto& o : owned_)
        if (o && !o->destroyed_) live.push_back(o.get());
    std::sort(live.begin(), live.end(),
              [](const GameObject* a, const GameObject* b) { return a->creationOrder() < b->creationOrder(); });
    std::vector<ObjectRef> out;
    out.reserve(live.size());
    for (GameObject* g : live) out.push_back(g->ref());
    return out;
}

ObjectRef World::mainCamera() const {
    auto it = byTag_.find("MainCamera");
    if (it == byTag_.end()) return {};
    for (const IndexEntry& e : it->second.entries)
        if (GameObject* g = e.object.get(); g && g->activeInHierarchy() && isCamera_ && isCamera_(*g)) return e.object;
    return {};
}

void World::keepAcrossScenes(ObjectRef object) {
    GameObject* g = object.get();
    if (!g) return;
    // Only a top-level object can outlive its scene; a child would lose its parent.
    if (g->transform().parent()) g->transform().setParent({}, true);
    g->survive_ = true;
}

// ---------------------------------------------------------------- components and lifecycle

void World::onAttached(Component& c) {
    if (auto* b = componentCast<Behaviour>(&c)) unstarted_.push_back(b); // uids ascend: stays in order
    if (auto* col = dynamic_cast<Collider*>(&c)) colliders_.push_back(col);
    // The colliders below this object now move with another body: the one the step knew is stale.
    if (componentCast<Rigidbody>(&c)) c.object().transform().noteStructureChange();
    for (const auto& pass : passes_) pass->attached(c);
}

bool World::callable(Behaviour* b) const {
    return !b->destroyed_ && b->created_ && b->enabled_ && b->ownerActive_;
}

bool World::startedAndActive(Behaviour* b) const { return b->started_ && callable(b); }

bool World::runsThisFrame(const Behaviour* b) const { return !paused_ || b->runsWhilePaused(); }

void World::runCreate(GameObject& root) {
    if (root.destroyed_ || !root.activeInHierarchy()) return;
    // Index loops: a callback may add components or children; those run their own creation.
    for (size_t i = 0; i < root.components_.size(); ++i) {
        auto* b = componentCast<Behaviour>(root.components_[i].get());
        if (!b || b->destroyed_ || b->created_) continue;
        b->created_ = true;
        b->createdFrame = time_.frameCount;
        b->onCreate();
        if (!b->destroyed_ && b->enabled_ && root.activeInHierarchy() && !b->enableNotified_) {
            b->enableNotified_ = true;
            b->onEnable();
        }
    }
    const std::vector<ObjectRef> kids = root.transform().children();
    for (const ObjectRef& k : kids)
        if (GameObject* g = k.get()) runCreate(*g);
}

void World::onActiveChanged(GameObject& object, bool nowActive) {
    if (nowActive) {
        // Creation was deferred for behaviours on inactive objects; it happens on first activation.
        runCreate(object);
        std::vector<GameObject*> stack{&object};
        while (!stack.empty()) {
            GameObject* g = stack.back();
            stack.pop_back();
            if (!g->activeInHierarchy()) continue;
            for (size_t i = 0; i < g->components_.size(); ++i) {
                auto* b = componentCast<Behaviour>(g->components_[i].get());
                if (b && b->created_ && !b->destroyed_ && b->enabled_ && !b->enableNotified_) {
                    b->enableNotified_ = true;
                    b->onEnable();
                }
            }
            for (const ObjectRef& k : g->transform().children())
                if (GameObject* c = k.get()) stack.push_back(c);
        }
        return;
    }
    std::vector<GameObject*> stack{&object};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        for (size_t i = 0; i < g->components_.size(); ++i) {
            auto* b = componentCast<Behaviour>(g->components_[i].get());
            if (b && b->enableNotified_ && !b->destroyed_) {
                b->enableNotified_ = false;
                b->onDisable();
            }
        }
        for (const ObjectRef& k : g->transform().children())
            if (GameObject* c = k.get()) stack.push_back(c);
    }
}

void World::onComponentEnabled(Component& c, bool nowEnabled) {
    auto* b = componentCast<Behaviour>(&c);
    if (!b || !b->created_ || !c.owner_->activeInHierarchy()) return;
    if (nowEnabled && !b->enableNotified_) {
        b->enableNotified_ = true;
        b->onEnable();
    } else if (!nowEnabled && b->enableNotified_) {
        b->enableNotified_ = false;
        b->onDisable();
    }
}

// ---------------------------------------------------------------- templates and scenes

ObjectRef World::build(const ObjectNode& node, ObjectRef parent,
                       std::vector<std::pair<Component*, const ComponentNode*>>& made) {
    GameObject& g = newObject(node.name);
    g.setTag(node.tag);
    g.layer_ = node.layer;
    g.activeSelf_ = node.active;
    g.survive_ = node.survive;
    if (parent) g.transform().setParent(parent, false);
    g.refreshActiveInHierarchy(); // for a top-level object; setParent has done it for a child
    g.transform().localPosition_ = node.position;
    g.transform().localRotation_ = Transform::fromEuler(node.euler);
    g.transform().localScale_ = node.scale;
    g.transform().noteChange();
    for (const auto& cn : node.components) {
        Component* c = g.attach(cn.type->make(), cn.type->name, false);
        c->enabled_ = cn.enabled;
        made.emplace_back(c, &cn);
    }
    const ObjectRef self = g.ref();
    for (const auto& child : node.children) build(child, self, made);
    return self;
}

bool World::applyValues(ObjectRef unitRoot, const std::vector<ObjectRef>& sceneRoots,
                        std::vector<std::pair<Component*, const ComponentNode*>>& made, std::string* error) {
    // Compiled references are child-index paths from the copy's root (or, in a scene, from the list
    // of top-level objects), so each copy's references point into that copy.
    const RefResolver resolve = [&](const Json& v, ObjectRef* out, std::string* err) {
        if (!v.is_object() || !v.contains("$path")) {
            *err = "reference was not compiled";
            return false;
        }
        const Json& path = v["$path"];
        ObjectRef at = unitRoot;
        size_t i = 0;
        if (!sceneRoots.empty()) {
            if (path.empty()) {
                *err = "empty scene reference";
                return false;
            }
            const int64_t top = path[0].get<int64_t>();
            if (top < 0 || static_cast<size_t>(top) >= sceneRoots.size()) {
                *err = "reference outside the scene";
                return false;
            }
            at = sceneRoots[static_cast<size_t>(top)];
            i = 1;
        }
        for (; i < path.size(); ++i) {
            GameObject* g = at.get();
            const int64_t k = path[i].get<int64_t>();
            if (!g || k < 0 || static_cast<size_t>(k) >= g->transform().children().size()) {
                *err = "reference outside the copied tree";
                return false;
            }
            at = g->transform().children()[static_cast<size_t>(k)];
        }
        *out = at;
        return true;
    };
    for (auto& [component, node] : made)
        for (const auto& fv : node->values) {
            std::string e;
            if (!writeField(*component, *fv.field, fv.value, resolve, &e)) {
                *error = fmt::format("object '{}' component '{}' field '{}': {}", component->object().name(),
                                     node->type->name, fv.field->name, e);
                return false;
            }
        }
    return true;
}

ObjectRef World::instantiateNode(const ObjectNode& node, const std::string& label, ObjectRef parent,
                                 const glm::vec3* position, const glm::quat* rotation) {
    if (copyNesting_ >= kMaxCopyNesting) {
        log_.line(fmt::format("{}: copied inside the creation of {} copies already under way; refused "
                              "(does a template copy itself?)",
                              label, kMaxCopyNesting));
        return {};
    }
    // Counts this copy until its creation (and every copy that creation makes) is over.
    struct Nesting {
        int& depth; // copyNesting_
        explicit Nesting(int& d) : depth(d) { ++depth; }
        ~Nesting() { --depth; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;
    } nesting(copyNesting_);
    std::vector<std::pair<Component*, const ComponentNode*>> made;
    const ObjectRef root = build(node, parent, made);
    std::string error;
    if (!applyValues(root, {}, made, &error)) {
        log_.line(fmt::format("{}: {}", label, error));
        markDestroyed(*root.get());
        return {};
    }
    Transform& t = root->transform();
    if (position) t.setPosition(*position);
    if (rotation) t.setRotation(glm::normalize(*rotation));
    runCreate(*root.get());
    return root;
}

ObjectRef World::instantiate(const TemplateRef& tr, glm::vec3 position, glm::quat rotation, ObjectRef parent) {
    std::string error;
    const ObjectNode* node = templates_.findTemplate(tr.name, &error);
    if (!node) {
        log_.line(fmt::format("cannot copy template '{}': {}", tr.name, error));
        return {};
    }
    // Built in place under the parent, so onCreate sees its parent and waits if that is inactive.
    // Position and rotation are world values either way: a copy is made "at a point" and then
    // belongs under its parent, keeping where it was put.
    return instantiateNode(*node, "templates/" + tr.name, parent, &position, &rotation);
}

ObjectRef World::instantiate(const TemplateRef& tr, glm::vec3 position, ObjectRef parent) {
    std::string error;
    const ObjectNode* node = templates_.findTemplate(tr.name, &error);
    if (!node) {
        log_.line(fmt::format("cannot copy template '{}': {}", tr.name, error));
        return {};
    }
    const glm::quat rot = Transform::fromEuler(node->euler);
    return instantiate(tr, position, rot, parent);
}

ObjectRef World::instantiate(const TemplateRef& tr, ObjectRef parent) {
    std::string error;
    const ObjectNode* node = templates_.findTemplate(tr.name, &error);
    if (!node) {
        log_.line(fmt::format("cannot copy template '{}': {}", tr.name, error));
        return {};
    }
    return instantiateNode(*node, "templates/" + tr.name, parent, nullptr, nullptr);
}

bool World::loadScene(std::string_view name) {
    if (!templates_.sceneExists(name)) {
        log_.line(fmt::format("no scene named '{}'; staying in '{}'", name, sceneName_));
        return false;
    }
    pendingScene_ = std::string(name);
    return true;
}

bool World::loadSceneNow(std::string_view name, std::string* errorOut) {
    std::string error;
    auto scene = templates_.loadScene(name, &error);
    if (!scene) {
        log_.line(fmt::format("cannot load scene '{}': {}; staying in '{}'", name, error, sceneName_));
        if (errorOut) *errorOut = error;
        return false;
    }
    // Everything of the old scene goes, except objects marked to survive. A child marked in content
    // under a parent that goes leaves it first, as keepAcrossScenes would have made it.
    for (auto& o : owned_)
        if (o && !o->destroyed_ && o->survive_ && !survivingAncestor(*o) && o->transform().parent())
            o->transform().setParent({}, true);
    for (auto& o : owned_)
        if (o && !o->destroyed_ && !o->survive_ && !o->transform().parent()) markDestroyed(*o);
    sweep();
    sceneName_ = std::string(name);
    ++scenesLoaded_;
    paused_ = false; // a pause belongs to the scene's match

    std::vector<std::pair<Component*, const ComponentNode*>> made;
    std::vector<ObjectRef> roots;
    for (const auto& node : scene->children) roots.push_back(build(node, {}, made));
    if (!applyValues({}, roots, made, &error)) {
        // The compiler has checked every reference, so this only fires on an engine fault; say so
        // rather than run a half-wired scene.
        log_.line(fmt::format("scene '{}': {}", name, error));
        if (errorOut) *errorOut = error;
    }
    for (const ObjectRef& r : roots)
        if (GameObject* g = r.get()) runCreate(*g);
    for (const auto& pass : passes_) pass->sceneLoaded(*this);
    return true;
}

bool World::survivingAncestor(const GameObject& object) const {
    for (GameObject* a = object.transform().parent().get(); a; a = a->transform().parent().get())
        if (a->survive_) return true;
    return false;
}

void World::changeScene() {
    if (pendingScene_.empty()) return;
    const std::string name = std::move(pendingScene_);
    pendingScene_.clear();
    loadSceneNow(name);
}

// ---------------------------------------------------------------- destruction

void World::markDestroyed(GameObject& object) {
    if (object.destroyed_) return;
    // Children first, while their handles still resolve.
    const std::vector<ObjectRef> kids = object.transform().children();
    for (const ObjectRef& k : kids)
        if (GameObject* g = k.get()) markDestroyed(*g);
    if (GameObject* p = object.transform().parent().get()) std::erase(p->transform().children_, object.ref());
    indexRemove(byName_, object.name_, object);
    indexRemove(byTag_, object.tag_, object);
    object.destroyed_ = true;
    for (auto& c : object.components_) {
        if (!c->destroyed_) noteDying(*c);
        c->destroyed_ = true;
    }
    const uint32_t index = object.id_.index;
    ObjectTable::Entry& e = table_.entries_[index];
    ++e.generation;
    if (e.generation == 0) e.generation = 1; // 0 never names a live object
    e.object = nullptr;
    graveyard_.push_back(std::move(owned_[index]));
    pendingFree_.push_back(index);
    --liveObjects_;
}

void World::destroy(ObjectRef object, float delaySeconds) {
    GameObject* g = object.get();
    if (!g) return;
    if (delaySeconds > 0.f) {
        delayed_.push_back({object, time_.sinceStart + delaySeconds});
        return;
    }
    markDestroyed(*g);
}

void World::destroy(Component* component) {
    if (!component || component->destroyed_) return;
    noteDying(*component);
    component->destroyed_ = true;
    if (componentCast<Rigidbody>(component)) component->object().transform().noteStructureChange(); // as in onAttached
    componentSweep_.push_back(component->objectRef());
    for (const auto& pass : passes_) pass->detached(*component);
}

void World::runDelayedDestroys() {
    // A deadline on the frame clock rather than a countdown: a request made during a frame must not
    // be charged that frame's time, which had already passed when it was made. The small slack absorbs
    // the rounding of summed frame times (150 frames of 0.02 s are 3 s).
    // One pass that keeps the waiting entries in order: erasing each due one from the middle cost the
    // whole list per destroy, and every effect of a busy battle waits here.
    const size_t waiting = delayed_.size();
    size_t kept = 0;
    for (size_t i = 0; i < waiting; ++i) {
        const DelayedDestroy d = delayed_[i];
        if (!d.object) continue;                                      // already gone
        if (time_.sinceStart + 1e-6 >= d.deadline) destroy(d.object); // runs no game code
        else delayed_[kept++] = d;
    }
    delayed_.erase(delayed_.begin() + static_cast<std::ptrdiff_t>(kept),
                   delayed_.begin() + static_cast<std::ptrdiff_t>(waiting));
}

void World::sweep() {
    // Drop dead entries from the call lists first, while their memory is still there to look at.
    // Only a destroyed object (graveyard) or component (componentSweep_) leaves a dead entry, so a
    // frame without either skips the walks (the passes' lists too), which read every behaviour and
    // renderer of a large fleet from memory to find none dead.
    if (!graveyard_.empty() || !componentSweep_.empty()) {
        std::sort(dying_.begin(), dying_.end(), [](const Behaviour* a, const Behaviour* b) { return a->uid_ < b->uid_; });
        dropDying(unstarted_);
        dropDying(framed_);
        dropDying(stepped_);
        dying_.clear();
        std::erase_if(owedLayouts_, [](const Behaviour* b) { return b->destroyed_; });
        std::erase_if(colliders_, [](Collider* c) { return c->destroyed_; });
        for (const auto& pass : passes_) pass->sweep();
    }
    for (const ObjectRef& r : componentSweep_)
        if (GameObject* g = r.get())
            std::erase_if(g->components_, [](const ComponentSlot& c) { return c->destroyed_; });
    componentSweep_.clear();
    graveyard_.clear();
    for (uint32_t i : pendingFree_) freeSlots_.push_back(i);
    pendingFree_.clear();
}

// ---------------------------------------------------------------- the frame

void World::frame(float dt) {
    if (!(dt >= 0.f) || !std::isfinite(dt)) dt = 0.f;
    ++time_.frameCount;
    time_.frame = dt;
    if (paused_) {
        // No game time passes; a key or release meant for play is not kept for after the pause.
        input_.beginStep();
        input_.endStep();
    } else {
        time_.sinceStart += dt;
        runSteps(dt); // 2
    }

    runFirstFrames();  // 3
    runFrames();       // 4
    runDelayedDestroys(); // 5
    runVisibilityPasses(); // 6
    sweep();              // 7
    changeScene();        // 8
    input_.endFrame();
    log_.flush();
}

void World::oweLayout(Behaviour& b) {
    if (b.layoutOwed_ || b.destroyed_) return;
    b.layoutOwed_ = true;
    owedLayouts_.push_back(&b);
}

void World::layOut() {
    if (owedLayouts_.empty()) return;
    ++layoutRounds_;
    // Taken out first: a layout that asks for another (or for itself) goes to the next round.
    layingOut_.swap(owedLayouts_);
    // Mostly owed in frame order, which is already attachment order: checked in one pass before sorting.
    const auto byUid = [](const Behaviour* a, const Behaviour* b) { return a->uid_ < b->uid_; };
    if (!std::is_sorted(layingOut_.begin(), layingOut_.end(), byUid)) std::sort(layingOut_.begin(), layingOut_.end(), byUid);
    for (Behaviour* b : layingOut_) b->layoutOwed_ = false;
    // A layout may destroy things, whose memory stays until the sweep: a behaviour destroyed by an
    // earlier one of this round is skipped.
    for (Behaviour* b : layingOut_)
        if (!b->destroyed_) b->onLayout();
    layingOut_.clear();
}

void World::runSteps(float dt) {
    // Fixed steps; time beyond the cap is dropped rather than owed.
    accumulator_ += dt;
    int steps = 0;
    while (accumulator_ + 1e-9 >= time_.step && steps < time_.maxStepsPerFrame) {
        accumulator_ -= time_.step;
        ++steps;
        physicsStep();
    }
    if (steps == time_.maxStepsPerFrame && accumulator_ >= time_.step) accumulator_ = 0.0;
    if (accumulator_ < 0.0) accumulator_ = 0.0;
}

void World::runVisibilityPasses() {
    for (const auto& pass : passes_) pass->visibility(*this);
}

void World::physicsStep() {
    time_.inPhysicsStep = true;
    ++time_.stepCount;
    input_.beginStep();
    // Nothing starts during a step, so the list only loses the behaviours whose step is the default
    // (an index loop all the same: the callbacks must never see the list move under them).
    size_t kept = 0;
    const size_t n = stepped_.size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = stepped_[i];
        if (startedAndActive(b)) b->onPhysicsStep();
        if (!b->stepUnused_) stepped_[kept++] = b;
    }
    stepped_.erase(stepped_.begin() + static_cast<std::ptrdiff_t>(kept), stepped_.begin() + static_cast<std::ptrdiff_t>(n));
    dispatchContacts();
    input_.endStep();
    time_.inPhysicsStep = false;
}

double World::stepFraction() const {
    if (time_.step <= 0.f) return 0.0;
    return std::clamp(accumulator_ / static_cast<double>(time_.step), 0.0, 1.0);
}

void World::runFirstFrames() {
    // An index loop that closes up behind itself: a callback may attach behaviours, appended here, and
    // those are either created in this frame or not created at all, so none of them starts now.
    size_t kept = 0;
    for (size_t i = 0; i < unstarted_.size(); ++i) {
        Behaviour* b = unstarted_[i];
        if (callable(b) && b->createdFrame < time_.frameCount && runsThisFrame(b)) {
            b->started_ = true;
            addStarted(b);
            b->onFirstFrame();
            continue;
        }
        unstarted_[kept++] = b;
    }
    unstarted_.resize(kept);
}

void World::addStarted(Behaviour* b) {
    // Behaviours mostly start in the order they came, so the place is nearly always the end.
    const auto byUid = [](const Behaviour* x, uint64_t uid) { return x->uid_ < uid; };
    for (std::vector<Behaviour*>* list : {&framed_, &stepped_}) {
        if (list->empty() || list->back()->uid_ < b->uid_) list->push_back(b);
        else list->insert(std::lower_bound(list->begin(), list->end(), b->uid_, byUid), b);
    }
}

void World::noteDying(Component& c) {
    if (auto* b = componentCast<Behaviour>(&c)) dying_.push_back(b);
}

void World::dropDying(std::vector<Behaviour*>& list) const {
    // Each dying behaviour found by its uid (dying_ ascends too, so each search starts where the last
    // one ended): the sweep reads the list, not every behaviour in it.
    const auto byUid = [](const Behaviour* x, uint64_t uid) { return x->uid_ < uid; };
    auto from = list.begin();
    size_t found = 0;
    for (Behaviour* d : dying_) {
        from = std::lower_bound(from, list.end(), d->uid_, byUid);
        if (from == list.end()) break;
        if (*from == d) ++found;
    }
    if (found == 0) return;
    size_t next = 0; // the first dying behaviour not yet passed
    std::erase_if(list, [&](const Behaviour* b) {
        while (next < dying_.size() && dying_[next]->uid_ < b->uid_) ++next;
        return next < dying_.size() && dying_[next] == b;
    });
}

void World::runFrames() {
    // Nothing starts during the frame calls, so the list only loses the behaviours whose frame is the
    // default (closed up behind the walk; anything added meanwhile would stay after it).
    size_t kept = 0;
    const size_t n = framed_.size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = framed_[i];
        if (startedAndActive(b) && runsThisFrame(b)) b->onFrame();
        if (!b->frameUnused_) framed_[kept++] = b;
    }
    framed_.erase(framed_.begin() + static_cast<std::ptrdiff_t>(kept), framed_.begin() + static_cast<std::ptrdiff_t>(n));
}

} // namespace eng
