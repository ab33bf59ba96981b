#pragma once
// A headless world on the fixture content (tests/fixtures/content) with a few small test components.
// Behaviours report what they saw into a TraceLog that the test owns and hands to its world as a
// service, so two test worlds never share anything.
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/store/key_value_store.h"
#include "tests/support/fixture_world.h"

#include <fmt/format.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace bst {

class Recorder;

// What the Recorders of one world saw, oldest first.
struct TraceLog {
    std::vector<std::string> lines; // "label:callback"
    // Runs after each line is recorded, so a test can act from inside a callback; empty = nothing.
    std::function<void(Recorder& self, const std::string& callback)> hook;

    // The lines so far, leaving the log empty.
    std::vector<std::string> take() {
        std::vector<std::string> out = std::move(lines);
        lines.clear();
        return out;
    }
    // Lines whose callback part is `callback` ("frame", "step", ...), in order.
    std::vector<std::string> only(std::string_view callback) const {
        std::vector<std::string> out;
        for (const auto& l : lines) {
            const size_t colon = l.find(':');
            if (colon != std::string::npos && std::string_view(l).substr(colon + 1) == callback) out.push_back(l);
        }
        return out;
    }
};

// Records every callback as "label:callback" (contacts as "label:contact(Other)").
class Recorder : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "Recorder";
    static void describe(eng::Describer<Recorder>& d) { d.field("label", &Recorder::label); }

    std::string label; // names this recorder in the trace; its object's name when empty

    std::string tagName() const { return label.empty() ? object().name() : label; }

    void onCreate() override { note("create"); }
    void onEnable() override { note("enable"); }
    void onDisable() override { note("disable"); }
    void onFirstFrame() override { note("first"); }
    void onFrame() override { note("frame"); }
    void onPhysicsStep() override { note("step"); }
    void onTriggerContact(eng::GameObject& other) override { note("contact(" + other.name() + ")"); }
    void onVisible() override { note("visible"); }
    void onInvisible() override { note("invisible"); }

private:
    void note(const std::string& callback) {
        TraceLog* t = world().service<TraceLog>();
        if (!t) return;
        t->lines.push_back(tagName() + ":" + callback);
        // A copy: the hook may replace itself while it runs.
        if (const auto hook = t->hook) hook(*this, callback);
    }
};

// Plain data holding references and a template, for copying and wiring tests.
class Link : public eng::Component {
public:
    static constexpr const char* kTypeName = "Link";
    static void describe(eng::Describer<Link>& d) {
        d.field("target", &Link::target).field("recorder", &Link::recorder).field("crew", &Link::crew);
        d.field("note", &Link::note).field("count", &Link::count).field("spawn", &Link::spawn);
    }
    eng::ObjectRef target;              // any object
    eng::CompRef<Recorder> recorder;    // a Recorder on some object
    std::vector<eng::ObjectRef> crew;   // several objects, in order
    std::string note;                   // free text
    int32_t count = 0;                  // any number
    eng::TemplateRef spawn;             // a template to copy
};

// One field of every kind, scalar and array, for reflection round trips.
class Kinds : public eng::Component {
public:
    static constexpr const char* kTypeName = "Kinds";
    static void describe(eng::Describer<Kinds>& d) {
        d.field("b", &Kinds::b).field("i", &Kinds::i).field("f", &Kinds::f).field("s", &Kinds::s);
        d.field("v2", &Kinds::v2).field("v3", &Kinds::v3).field("c", &Kinds::c).field("o", &Kinds::o);
        d.field("r", &Kinds::r).field("t", &Kinds::t).field("sp", &Kinds::sp);
        d.field("bs", &Kinds::bs).field("is", &Kinds::is).field("fs", &Kinds::fs).field("ss", &Kinds::ss);
        d.field("v2s", &Kinds::v2s).field("v3s", &Kinds::v3s).field("cs", &Kinds::cs).field("os", &Kinds::os);
        d.field("ts", &Kinds::ts).field("sps", &Kinds::sps);
    }
    bool b = false;                   // kind bool
    int32_t i = 0;                    // kind int (32-bit)
    float f = 0.f;                    // kind float
    std::string s;                    // kind string (UTF-8)
    glm::vec2 v2{0.f};                // kind vec2
    glm::vec3 v3{0.f};                // kind vec3
    eng::Color c{0.f};                // kind colour, 0..1 per channel
    eng::ObjectRef o;                 // kind object reference
    eng::CompRef<Recorder> r;         // kind component reference (to a Recorder)
    eng::TemplateRef t;               // kind template
    eng::Sprite sp;                   // kind sprite
    std::vector<bool> bs;             // arrays of each kind that arrays allow
    std::vector<int32_t> is;
    std::vector<float> fs;
    std::vector<std::string> ss;
    std::vector<glm::vec2> v2s;
    std::vector<glm::vec3> v3s;
    std::vector<eng::Color> cs;
    std::vector<eng::ObjectRef> os;
    std::vector<eng::TemplateRef> ts;
    std::vector<eng::Sprite> sps;
};

// Operations of each argument kind; every call is written to `calls`.
class OpTarget : public eng::Component {
public:
    static constexpr const char* kTypeName = "OpTarget";
    static void describe(eng::Describer<OpTarget>& d) {
        d.op("Ping", &OpTarget::Ping).op("Say", &OpTarget::Say).op("Count", &OpTarget::Count);
        d.op("Scale", &OpTarget::Scale);
    }
    std::vector<std::string> calls; // "Ping", "Say(text)", "Count(3)", "Scale(2.5)"

    void Ping() { calls.push_back("Ping"); }
    void Say(const std::string& text) { calls.push_back("Say(" + text + ")"); }
    void Count(int32_t n) { calls.push_back("Count(" + std::to_string(n) + ")"); }
    void Scale(float x) { calls.push_back(fmt::format("Scale({})", x)); }
};

inline std::string fixtureContent() { return std::string(BROADSIDE_FIXTURES) + "/content"; }

inline void registerTestTypes(eng::TypeRegistry& r) {
    eng::registerEngineTypes(r);
    r.add<Recorder>();
    r.add<Link>();
    r.add<Kinds>();
    r.add<OpTarget>();
}

// Everything one world needs, owned in the order they must outlive each other.
class TestWorld {
public:
    explicit TestWorld(eng::WorldConfig config = {}) : fixture_(onTestContent(std::move(config)), registerTestTypes) {
        world_->setService<TraceLog>(&trace_);
    }

    eng::World& world() { return *world_; }
    eng::Log& log() { return fixture_.log(); }
    TraceLog& trace() { return trace_; }
    const eng::TypeRegistry& types() const { return fixture_.types(); }

    // Runs `count` frames of `dt` seconds each.
    void run(int count, float dt = 0.02f) {
        for (int k = 0; k < count; ++k) world_->frame(dt);
    }
    // Copies a fixture template as it is stored.
    eng::ObjectRef copy(const std::string& name, eng::ObjectRef parent = {}) {
        return world_->instantiate(eng::TemplateRef{name}, parent);
    }

private:
    // `config` as given, on the fixture content unless it names a folder.
    static eng::WorldConfig onTestContent(eng::WorldConfig config) {
        if (config.contentDir.empty()) config.contentDir = fixtureContent();
        return config;
    }

    TraceLog trace_;                              // what the Recorders saw; outlives the world
    test_support::FixtureWorld fixture_;          // the world under test (engine and test types), store, log
    eng::World* const world_ = &fixture_.world(); // the name used above
};

// The components of type T under `object`'s path ("" = the object itself); nullptr when absent.
template <class T>
T* at(eng::ObjectRef object, std::string_view path = "") {
    eng::GameObject* g = object.get();
    if (!g) return nullptr;
    if (!path.empty()) g = g->findPath(path).get();
    return g ? g->getComponent<T>() : nullptr;
}

} // namespace bst
