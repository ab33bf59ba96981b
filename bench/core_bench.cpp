// The object layer's hot paths: copying a ship-sized template, finding an object by name in a full
// scene, and one frame of a thousand behaviours, idle or each reading another object's field.
#include <benchmark/benchmark.h>

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/store/key_value_store.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr float kFrame = 1.f / 60.f; // seconds; the game's usual frame

// A behaviour that does nothing: the cost measured is the world's own per-behaviour bookkeeping.
class Idle : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "Idle";
    static void describe(eng::Describer<Idle>&) {}
};

// Plain data on the object being read (no callbacks, so it adds nothing to the frame itself).
class Stat : public eng::Component {
public:
    static constexpr const char* kTypeName = "Stat";
    static void describe(eng::Describer<Stat>& d) { d.field("value", &Stat::value); }
    int32_t value = 1; // read by Reader
};

// Each frame reads its peer's Stat through an ObjectRef, as a cannon reads its ship's state.
class Reader : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "Reader";
    static void describe(eng::Describer<Reader>& d) { d.field("peer", &Reader::peer); }
    eng::ObjectRef peer; // the object read
    int64_t sum = 0;     // of values read; keeps the reads observable

    void onFrame() override {
        if (eng::GameObject* g = peer.get())
            if (const Stat* s = g->getComponent<Stat>()) sum += s->value;
    }
};

Json component(const char* type) { return Json{{"type", type}}; }

Json object(const std::string& name, Json components, Json children = Json::array()) {
    return Json{{"name", name}, {"components", std::move(components)}, {"children", std::move(children)}};
}

// A 41-object ship: hull and body, three masts with sail and flag, twelve cannons with a muzzle each,
// helm, bell and a health bar. Components are those a battle ship carries.
Json shipTemplate() {
    Json masts = Json::array();
    for (int i = 0; i < 3; ++i)
        masts.push_back(object("Mast" + std::to_string(i), {component("MeshRenderer")},
                               {object("Sail", {component("MeshRenderer")}), object("Flag", {component("SpriteRenderer")})}));
    Json cannons = Json::array();
    for (int i = 0; i < 12; ++i) {
        Json reader = component("Reader");
        reader["peer"] = "Hull";
        cannons.push_back(object("Cannon" + std::to_string(i), {component("MeshRenderer"), reader, component("AudioSource")},
                                 {object("Muzzle", Json::array())}));
    }
    Json helmButton = component("Button");
    helmButton["target"] = "Bell";
    helmButton["component"] = "AudioSource";
    helmButton["op"] = "Play";
    Json hpText = component("Label");
    hpText["text"] = "100";
    Json children = Json::array({object("Hull", {component("MeshRenderer"), component("BoxCollider"), component("Stat")}),
                                 object("Body", {component("MeshRenderer"), component("Animator")}, masts)});
    for (auto& c : cannons) children[1]["children"].push_back(c);
    children.push_back(object("Helm", {helmButton}));
    children.push_back(object("Bell", {component("AudioSource")}));
    children.push_back(object("HpBar", {component("Canvas")},
                              {object("HpText", {hpText}), object("HpFill", {component("Image")})}));
    Json root = object("Ship", {component("Rigidbody"), component("Idle")}, children);
    root["tag"] = "Ship";
    return root;
}

size_t countObjects(const Json& node) {
    size_t n = 1;
    for (const auto& c : node["children"]) n += countObjects(c);
    return n;
}

// A world on content written to a private temporary folder, removed afterwards.
class BenchWorld {
public:
    BenchWorld() {
        std::string pattern = (fs::temp_directory_path() / "core-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) dir_ = pattern;
        std::error_code ec;
        fs::create_directories(dir_ / "scenes", ec);
        fs::create_directories(dir_ / "templates", ec);
        std::ofstream(dir_ / "scenes" / "empty.json") << R"({"objects": []})";
        std::ofstream(dir_ / "templates" / "ship.json") << shipTemplate().dump(1);
        eng::registerEngineTypes(types_);
        types_.add<Idle>();
        types_.add<Stat>();
        types_.add<Reader>();
        store_ = eng::KeyValueStore::open(":memory:", log_);
        eng::WorldConfig config;
        config.contentDir = dir_.string();
        world_ = std::make_unique<eng::World>(types_, *store_, log_, config);
        world_->loadSceneNow("empty");
    }
    ~BenchWorld() {
        world_.reset();
        store_.reset();
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }
    eng::World& world() { return *world_; }
    bool usable() const { return !dir_.empty() && store_ && world_; }

private:
    fs::path dir_;                              // content written for this run
    eng::Log log_;                              // declared before what writes to it
    std::unique_ptr<eng::KeyValueStore> store_; // in memory
    eng::TypeRegistry types_;                   // engine types and the three above
    std::unique_ptr<eng::World> world_;         // on the content in dir_
};

void destroyAll(eng::World& w) {
    // Roots only; a destroyed root takes its children, whose handles then read absent.
    for (const eng::ObjectRef& r : w.allObjectsIncludingInactive())
        if (eng::GameObject* g = r.get(); g && !g->transform().parent()) w.destroy(r);
    w.frame(0.f); // the sweep frees them
}

void BM_CopyShipTemplate(benchmark::State& state) {
    BenchWorld bench;
    if (!bench.usable()) return state.SkipWithError("no world");
    eng::World& w = bench.world();
    const eng::TemplateRef ship{"ship"};
    if (!w.instantiate(ship)) return state.SkipWithError("the ship template does not compile");
    destroyAll(w); // compiled once and cached, as in the game
    constexpr int kBatch = 32; // copies between clean-ups, so the pause is paid rarely
    int inBatch = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(w.instantiate(ship, glm::vec3(0.f)));
        if (++inBatch == kBatch) {
            state.PauseTiming();
            destroyAll(w);
            inBatch = 0;
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["objects_per_copy"] = static_cast<double>(countObjects(shipTemplate()));
}
BENCHMARK(BM_CopyShipTemplate);

void BM_FindByNameAmong5000(benchmark::State& state) {
    BenchWorld bench;
    if (!bench.usable()) return state.SkipWithError("no world");
    eng::World& w = bench.world();
    constexpr int kObjects = 5000;
    std::vector<std::string> names;
    for (int i = 0; i < kObjects; ++i) {
        names.push_back("Object" + std::to_string(i));
        w.createObject(names.back());
    }
    std::shuffle(names.begin(), names.end(), std::mt19937(7)); // no help from lookup order
    const bool missing = state.range(0) != 0;
    if (missing)
        for (auto& n : names) n += "-absent";
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(w.find(names[i]));
        if (++i == names.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(missing ? "absent name" : "present name");
}
BENCHMARK(BM_FindByNameAmong5000)->Arg(0)->Arg(1);

void BM_FrameOf1000IdleBehaviours(benchmark::State& state) {
    BenchWorld bench;
    if (!bench.usable()) return state.SkipWithError("no world");
    eng::World& w = bench.world();
    for (int i = 0; i < 1000; ++i) w.createObject("Idle" + std::to_string(i))->addComponent<Idle>();
    w.frame(kFrame); // first frames: every behaviour has started before timing
    for (auto _ : state) w.frame(kFrame);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FrameOf1000IdleBehaviours);

void BM_FrameOf1000BehavioursReadingAPeer(benchmark::State& state) {
    BenchWorld bench;
    if (!bench.usable()) return state.SkipWithError("no world");
    eng::World& w = bench.world();
    constexpr int kCount = 1000;
    std::vector<eng::ObjectRef> peers;
    for (int i = 0; i < kCount; ++i) {
        peers.push_back(w.createObject("Peer" + std::to_string(i)));
        peers.back()->addComponent<Stat>()->value = i + 1;
    }
    std::shuffle(peers.begin(), peers.end(), std::mt19937(11)); // reads land all over the object table
    std::vector<Reader*> readers;
    for (int i = 0; i < kCount; ++i) {
        Reader* r = w.createObject("Reader" + std::to_string(i))->addComponent<Reader>();
        r->peer = peers[static_cast<size_t>(i)];
        readers.push_back(r);
    }
    w.frame(kFrame);
    for (auto _ : state) w.frame(kFrame);
    int64_t sum = 0;
    for (const Reader* r : readers) sum += r->sum;
    benchmark::DoNotOptimize(sum);
    if (sum == 0) state.SkipWithError("the readers read nothing");
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_FrameOf1000BehavioursReadingAPeer);

} // namespace
