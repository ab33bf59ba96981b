#pragma once
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/settings.h"
#include "engine/core/template_library.h"
#include "engine/core/text_table.h"
#include "engine/core/time.h"
#include "engine/core/type_registry.h"
#include "engine/core/input.h"
#include "engine/physics/collision_world.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace eng {

class KeyValueStore;
class Collider;

struct WorldConfig {
    std::string contentDir;      // root of content/ (scenes/, templates/)
    uint64_t seed = 1;           // random seed
    std::string language = "en"; // system language, two letters ("ru", "ar", "fr", "vi", "pt", ...)
    std::string textsFile;       // the text table; "" = texts.json in contentDir
    float viewAspect = 16.f / 9.f; // width / height of the view, for what the main camera sees
};

struct RaycastHit {
    ObjectRef object;          // the object carrying the collider that was hit
    float distance = 0.f;      // from the ray's origin, world units
    glm::vec3 point{0.f};      // world position of the hit
};

// Where sounds go. The window build plays them through SDL2_mixer; headless builds keep none.
class AudioSink {
public:
    virtual ~AudioSink() = default;
    // `volume` is the source's own, 0..1; `level` the effects level it is heard at (global x effects,
    // 0..1, as the world had it at the play). The sink keeps them apart so a later change of level
    // applies to the source's own volume.
    virtual void play(const std::string& clip, float volume, float level, bool loop, uint64_t sourceUid) = 0;
    virtual void stop(uint64_t sourceUid) = 0;
};

struct AudioState {
    float globalVolume = 1.f;      // 0 mutes everything; multiplies every source's volume
    float effectsVolume = 1.f;     // 0..1, the player's effects level; multiplies every source's volume
    float musicVolume = 1.f;       // 0..1, the player's music level (times globalVolume)
    std::string music;             // the looping music clip the scene asks for; "" = none
    float musicFade = 1.5f;        // seconds the old loop fades out and the new one in
    AudioSink* sink = nullptr;     // null: silent
    uint64_t playsRequested = 0;   // every play() since start, heard or not (tests, console)
};

// The live scene tree with the clocks and services its behaviours use. One per game; tests may run
// several side by side. The frame, in order (frame()):
//   1. input: edges queued since the last frame wait for the next physics step;
//   2. fixed physics steps of `time.step` seconds from an accumulator (at most maxStepsPerFrame):
//      each step runs onPhysicsStep of started behaviours, then collision: solid push-out of rigid
//      bodies, then trigger contacts dispatched to both sides;
//   3. first frames: onFirstFrame of behaviours created in an earlier frame that have not started;
//   4. every-frame calls: onFrame of started behaviours, in creation order;
//   5. delayed destroys whose time has come;
//   6. visibility: the passes registered with the types (the renderer's: mesh renderers entering or
//      leaving the main camera's view notify their object);
//   7. sweep: memory of everything destroyed this frame is freed;
//   8. scene change, if one was requested: every object not marked to survive goes, the new scene's
//      objects are created and their onCreate runs.
// A window build draws after frame() returns, after layOut().
// While paused (setPaused), a frame runs no physics step, adds nothing to the step accumulator or to
// Time::sinceStart (so delayed destroys wait too), drops the input edges queued for steps, and calls
// onFirstFrame / onFrame only of behaviours that run while paused. Time::frame still holds the real
// frame time for those. Loading a scene ends a pause.
class World {
public:
    World(const TypeRegistry& types, KeyValueStore& store, Log& log, WorldConfig config);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // ---- objects
    ObjectRef createObject(std::string name, ObjectRef parent = {});
    // Copies a template. The root goes to the world `position` / `rotation` and, with a `parent`, is
    // built under it keeping that world placement (onCreate already sees the parent). The overload
    // without a position takes the template's own values as local ones under the parent. Absent
    // (with a log line) for a bad template, and for a copy made inside the creation of
    // kMaxCopyNesting copies already under way (a template whose creation copies itself would
    // otherwise recurse until the stack runs out).
    static constexpr int kMaxCopyNesting = 16;
    ObjectRef instantiate(const TemplateRef& t, ObjectRef parent = {});
    ObjectRef instantiate(const TemplateRef& t, glm::vec3 position, ObjectRef parent = {});
    ObjectRef instantiate(const TemplateRef& t, glm::vec3 position, glm::quat rotation, ObjectRef parent = {});
    // Marks the object and its children destroyed now (handles read absent, finds skip them, no
    // callback runs on them again); memory goes at the end of the frame. With a delay, that happens
    // once `delaySeconds` of frame time have passed.
    void destroy(ObjectRef object, float delaySeconds = 0.f);
    void destroy(Component* component);
    void keepAcrossScenes(ObjectRef object); // the object (with its children) survives scene loads

    // First active, live object with this name, in creation order.
    ObjectRef find(std::string_view name) const;
    template <class T>
    T* findComponent(std::string_view objectName) const {
        GameObject* g = find(objectName).get();
        return g ? g->getComponent<T>() : nullptr;
    }
    // Every active, live object with this tag, in creation order.
    std::vector<ObjectRef> findAllWithTag(std::string_view tag) const;
    // Calls fn(GameObject&) for the objects findAllWithTag lists, in the same order, without making
    // the list (a per-frame caller saves two allocations). fn must not create, destroy, retag or
    // activate objects: the index is walked as fn runs.
    template <class Fn>
    void forEachWithTag(std::string_view tag, Fn&& fn) const {
        auto it = byTag_.find(tag);
        if (it == byTag_.end()) return;
        for (const IndexEntry& e : it->second.entries)
            if (GameObject* g = e.object.get(); g && g->activeInHierarchy()) fn(*g);
    }
    size_t countWithTag(std::string_view tag) const;
    // Every active, live object, in creation order.
    std::vector<ObjectRef> allObjects() const;
    // Every live object, active or not, in creation order (console, diagnostics).
    std::vector<ObjectRef> allObjectsIncludingInactive() const;
    size_t liveObjectCount() const { return liveObjects_; }
    // Calls visit(GameObject&) for every live object, active or not, in table order (not creation
    // order) without allocating: the renderer walks the scene this way every frame. `visit` must not
    // create or destroy objects.
    template <class F>
    void forEachObject(F&& visit) const {
        for (const ObjectTable::Entry& e : table_.entries_)
            if (e.object && !e.object->destroyed()) visit(*e.object);
    }

    // ---- scenes
    // Requests a scene; it replaces the current one at the end of this frame. An unknown name is
    // logged at once and the current scene stays.
    bool loadScene(std::string_view name);
    // Loads at once (start-up, tests). False with a log line (and `error`) when the scene is unknown or
    // rejected; the current scene then stays.
    bool loadSceneNow(std::string_view name, std::string* error = nullptr);
    const std::string& sceneName() const { return sceneName_; }
    bool sceneChangePending() const { return !pendingScene_.empty(); }
    uint64_t scenesLoaded() const { return scenesLoaded_; }

    // ---- the frame
    void frame(float dt);
    // Stops or restarts play (the in-match pause menu). Takes effect from the next frame on.
    void setPaused(bool paused) { paused_ = paused; }
    bool paused() const { return paused_; }
    // Share of a physics step already owed but not yet run (the accumulator's remainder), 0 to 1:
    // drawing blends each object from its pose before the last step toward its pose after it by this.
    double stepFraction() const;

    // ---- work done only for those who read it
    // A behaviour whose frame work only shapes what is shown or reported (the battle interface's
    // plates, markers and map) asks for it in onFrame with oweLayout(), and does it in onLayout.
    // layOut() runs each owed layout once, in order of attachment, with the world as it stands then;
    // whatever reads that work calls it first (the renderer before it draws, the interface layout, the
    // console before it answers), so a drawn frame lays out exactly once and a run that nobody reads,
    // such as the headless simulation, never does.
    void oweLayout(Behaviour& b);
    void layOut();
    uint64_t layoutRounds() const { return layoutRounds_; } // layOut() calls that ran any layout

    // ---- services
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Input& input() { return input_; }
    Random& random() { return random_; }
    Log& log() { return log_; }
    KeyValueStore& store() { return store_; }
    const TypeRegistry& types() const { return types_; }
    TemplateLibrary& templates() { return templates_; }
    AudioState& audio() { return audio_; }
    const std::string& language() const { return config_.language; }
    // The player-facing texts, read on first use from the text table (a missing or broken table is
    // logged once; its texts then read as their keys).
    const TextTable& texts();
    // Tuning values of this run (settings file and --set); readers pass their own defaults.
    Settings& settings() { return settings_; }
    const Settings& settings() const { return settings_; }
    const WorldConfig& config() const { return config_; }
    void setViewAspect(float aspect) { config_.viewAspect = aspect > 0.01f ? aspect : config_.viewAspect; }

    // The active object tagged "MainCamera" that carries a camera (first in creation order): a component
    // for which the predicate the renderer registers (setCameraTest) holds. None without one.
    ObjectRef mainCamera() const;
    void setCameraTest(std::function<bool(const GameObject&)> isCamera) { isCamera_ = std::move(isCamera); }

    // Nearest solid collider hit on the layers in `layerMask` (triggers are skipped; a ray starting
    // inside a collider does not hit it). Uses the colliders as of the last physics step.
    std::optional<RaycastHit> raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                      uint32_t layerMask = 0xffffffffu) const;
    // The colliders as the last physics step handed them to collision, in world space and with its
    // push-out applied: one per active, enabled collider whose world centre is finite (inert ones,
    // with some other number not finite, included), in the order the colliders were attached.
    const std::vector<phys::ColliderProxy>& stepProxies() const { return proxies_; }

    // Per-world services for game code (analytics, adverts), looked up by type. Not owned.
    template <class S>
    void setService(S* service) { services_[std::type_index(typeid(S))] = service; }
    template <class S>
    S* service() const {
        auto it = services_.find(std::type_index(typeid(S)));
        return it == services_.end() ? nullptr : static_cast<S*>(it->second);
    }

    // A per-world instance of T that the world owns, made on the first ask: game code's shared caches,
    // which two worlds side by side never share.
    template <class T>
    T& local() {
        std::shared_ptr<void>& slot = locals_[std::type_index(typeid(T))];
        if (!slot) slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }

    // Position writes (and reparentings) of objects marked GameObject::setWatched so far: a cache of
    // where watched objects stand holds while this count stays the same.
    uint64_t watchedMoves() const { return watchedMoves_; }
    void noteWatchedMove() { ++watchedMoves_; }
    // Changes of any object's local pose, scale or parent, or of the rigid bodies on it, so far; see
    // Transform::changeStamp. notePoseChange counts one more and returns the new count.
    uint64_t poseChanges() const { return poseChanges_; }
    uint64_t notePoseChange() { return ++poseChanges_; }

    // ---- used by the engine's own classes
    GameObject* resolve(ObjectId id) const { return table_.resolve(id); }
    const ObjectTable& objectTable() const { return table_; } // what this world's handles resolve through
    void onAttached(Component& c);               // a component was attached to an object
    void runCreate(GameObject& root);            // onCreate / onEnable over a fresh subtree
    void onActiveChanged(GameObject& object, bool nowActive);
    void onComponentEnabled(Component& c, bool nowEnabled);
    void onRenamed(GameObject& object, const std::string& oldName);
    void onRetagged(GameObject& object, const std::string& oldTag);
    uint64_t nextComponentUid() { return ++componentUid_; }

private:
    struct StringHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    // The objects sharing one name or tag, in creation order. A removed entry is blanked in place, not
    // erased: erasing moved the whole tail, and every untagged object shares the tag "", so each destroy
    // cost as much as all objects. Blanks are squeezed out once they outnumber the entries in use.
    struct IndexEntry {
        uint64_t order = 0; // creation order of the object; kept when blanked, for binary searches
        ObjectRef object;   // empty once blanked
    };
    struct IndexList {
        std::vector<IndexEntry> entries; // ascending order, blanks included
        size_t live = 0;                 // entries not blanked; the key goes when none is left
    };
    using Index = std::unordered_map<std::string, IndexList, StringHash, std::equal_to<>>;
    struct DelayedDestroy {
        ObjectRef object;     // to destroy
        double deadline = 0;  // Time::sinceStart at which it goes, seconds
    };

    GameObject& newObject(std::string name);
    ObjectRef build(const ObjectNode& node, ObjectRef parent, std::vector<std::pair<Component*, const ComponentNode*>>& made);
    bool applyValues(ObjectRef unitRoot, const std::vector<ObjectRef>& sceneRoots,
                     std::vector<std::pair<Component*, const ComponentNode*>>& made, std::string* error);
    ObjectRef instantiateNode(const ObjectNode& node, const std::string& label, ObjectRef parent,
                              const glm::vec3* position, const glm::quat* rotation);
    void markDestroyed(GameObject& object);
    void indexAdd(Index& index, const std::string& key, GameObject& object);
    void indexRemove(Index& index, const std::string& key, GameObject& object);
    void runSteps(float dt); // the fixed physics steps this frame owes
    void physicsStep();
    void dispatchContacts();
    void runFirstFrames();
    void runFrames();
    void runDelayedDestroys();
    void runVisibilityPasses();
    void sweep();
    void noteDying(Component& c); // c is being destroyed: its behaviour leaves the call lists at the sweep
    void addStarted(Behaviour* b);
    void dropDying(std::vector<Behaviour*>& list) const;
    void changeScene();
    bool survivingAncestor(const GameObject& object) const; // some parent of it stays across scene loads
    bool callable(Behaviour* b) const;
    bool startedAndActive(Behaviour* b) const;
    bool runsThisFrame(const Behaviour* b) const; // not held back by a pause

    const TypeRegistry& types_;  // component types
    KeyValueStore& store_;       // the saved profile
    Log& log_;                   // diagnostic lines
    WorldConfig config_;
    TemplateLibrary templates_;  // compiled content
    Time time_;
    Input input_;
    Random random_;
    AudioState audio_;
    Settings settings_;           // run settings, filled by the application before the first scene
    TextTable texts_;             // player-facing texts, read by texts() on first use
    bool textsRead_ = false;      // texts() has tried the table file
    phys::CollisionWorld collision_;

    ObjectTable table_{*this};                        // slots as handles read them; index = ObjectId::index
    std::vector<std::unique_ptr<GameObject>> owned_;  // the live object of each slot, same index; null while free
    std::vector<uint32_t> freeSlots_;                 // reusable slots (after their sweep)
    std::vector<uint32_t> pendingFree_;               // slots destroyed this frame
    std::vector<std::unique_ptr<GameObject>> graveyard_; // destroyed this frame, freed at the sweep
    std::vector<ObjectRef> componentSweep_;           // live objects that lost a component this frame
    uint64_t creationCounter_ = 0;                    // orders objects by creation
    uint64_t componentUid_ = 0;                       // last component uid handed out
    size_t liveObjects_ = 0;
    Index byName_;                                    // live objects by name, creation order
    Index byTag_;                                     // live objects by tag, creation order
    // Behaviours by what the frame still owes them, each list in order of attachment (component uid).
    std::vector<Behaviour*> unstarted_;               // onFirstFrame not run yet
    std::vector<Behaviour*> framed_;                  // started; onFrame not found to be the default
    std::vector<Behaviour*> stepped_;                 // started; onPhysicsStep not found to be the default
    std::vector<Behaviour*> dying_;                   // destroyed this frame, ascending uid once sorted
    std::vector<Behaviour*> owedLayouts_;             // asked for a layout since the last layOut(); live only
    std::vector<Behaviour*> layingOut_;               // the round layOut() is running (its scratch list)
    uint64_t layoutRounds_ = 0;                       // see layoutRounds()
    std::vector<Collider*> colliders_;                // every collider, for the physics step
    std::vector<std::unique_ptr<WorldPass>> passes_;  // made from the registry's, in its order
    std::function<bool(const GameObject&)> isCamera_; // the object carries a camera; null: none can
    std::vector<DelayedDestroy> delayed_;
    double accumulator_ = 0.0;                        // physics time not yet stepped, seconds
    bool paused_ = false;                             // play stopped: see frame()
    std::string sceneName_;                           // current scene
    std::string pendingScene_;                        // requested, loaded at the end of the frame
    uint64_t scenesLoaded_ = 0;
    int copyNesting_ = 0;                             // template copies being created, one inside another
    std::unordered_map<std::type_index, void*> services_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> locals_; // see local()
    uint64_t watchedMoves_ = 0;                       // see watchedMoves()
    uint64_t poseChanges_ = 0;                        // see poseChanges()

    // Physics step scratch, kept to avoid allocation every step.
    std::vector<phys::ColliderProxy> proxies_;
    std::vector<Collider*> proxyOwners_;   // collider of each proxy; valid during the step only
    std::vector<ObjectRef> proxyObjects_;  // object of each proxy; ray results outlive the step
    std::vector<phys::ContactPair> begun_;
    std::vector<phys::BodyPush> pushes_;
};

} // namespace eng
