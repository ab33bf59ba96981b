// The console driven in-process: every command on a fixture scene, the refusals, and hostile lines.
// The world is built here with its own registry, so a test behaviour (Probe) can count frames, steps
// and input edges and offer operations with each kind of argument.
#include "app/console.h"

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/widgets.h"
#include "tests/support/fixture_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using eng::Json;

const std::string kContent = std::string(BROADSIDE_FIXTURES) + "/console";

// A behaviour that records what the world delivers to it and offers one operation per argument kind.
class Probe : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "Probe";
    static void describe(eng::Describer<Probe>& d) {
        d.field("count", &Probe::count).field("last", &Probe::last).field("axisSeen", &Probe::axisSeen);
        d.field("frames", &Probe::frames).field("steps", &Probe::steps).field("keyHits", &Probe::keyHits);
        d.field("releases", &Probe::releases).field("other", &Probe::other).field("nameField", &Probe::nameField);
        d.field("spawn", &Probe::spawn);
        d.op("Bump", &Probe::Bump).op("Add", &Probe::Add).op("Half", &Probe::Half).op("Echo", &Probe::Echo);
        d.op("Roll", &Probe::Roll).op("Spawn", &Probe::Spawn).op("Kill", &Probe::Kill);
        d.op("GoLater", &Probe::GoLater).op("NameCommitted", &Probe::NameCommitted);
    }

    int32_t count = 0;         // total of Bump and Add
    std::string last;          // last text received (Echo, NameCommitted)
    float axisSeen = 0.f;      // "Horizontal" as read in the last frame, -1..1
    int32_t frames = 0;        // onFrame calls
    int32_t steps = 0;         // onPhysicsStep calls
    int32_t keyHits = 0;       // steps that saw "space" pressed
    int32_t releases = 0;      // steps that saw the pointer released
    eng::ObjectRef other;      // any object, for reference fields
    eng::ObjectRef nameField;  // the input field NameCommitted reads
    eng::TemplateRef spawn;    // what Spawn copies

    void Bump() { ++count; }
    int32_t Add(int32_t n) {
        count = static_cast<int32_t>(std::clamp<int64_t>(int64_t{count} + n, INT32_MIN, INT32_MAX));
        return count;
    }
    float Half(float x) { return x / 2.f; }
    std::string Echo(const std::string& s) {
        last = s;
        return s;
    }
    float Roll() { return world().random().value(); }
    std::string Spawn(const std::string& name) {
        const eng::ObjectRef r = world().instantiate(spawn, glm::vec3(0.f));
        if (!r) return "";
        r->setName(name);
        return r->name();
    }
    bool Kill(const std::string& name) {
        const eng::ObjectRef r = world().find(name);
        if (!r) return false;
        world().destroy(r);
        return true;
    }
    // Requests `scene` from the third frame from now.
    void GoLater(const std::string& scene) {
        nextScene_ = scene;
        countdown_ = 3;
    }
    void NameCommitted() {
        if (eng::GameObject* g = nameField.get())
            if (auto* f = g->getComponent<eng::InputField>()) last = f->text;
    }

    void onFrame() override {
        ++frames;
        axisSeen = world().input().axis("Horizontal");
        if (countdown_ > 0 && --countdown_ == 0) world().loadScene(nextScene_);
    }
    void onPhysicsStep() override {
        ++steps;
        if (world().input().keyPressed("space")) ++keyHits;
        if (world().input().pointerReleased()) ++releases;
    }

private:
    std::string nextScene_; // requested when countdown_ reaches 0
    int32_t countdown_ = 0; // frames left before the request; 0 = none pending
};

// Numbers compare within a float's precision; everything else exactly.
bool nearlyEqual(const Json& a, const Json& b) {
    if (a.is_number() && b.is_number()) return std::fabs(a.get<double>() - b.get<double>()) < 1e-4;
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!nearlyEqual(a[i], b[i])) return false;
        return true;
    }
    return a == b;
}

// One world with its own log, store and registry, and a console on it.
struct Game {
    explicit Game(const std::string& scene = "probe") : fixture(test_support::onContent(kContent, 1), registerTypes) {
        std::string error;
        loaded = world->loadSceneNow(scene, &error);
        if (!loaded) ADD_FAILURE() << "fixture scene '" << scene << "': " << error;
        console = std::make_unique<app::Console>(*world);
    }

    // Engine types and Probe.
    static void registerTypes(eng::TypeRegistry& types) {
        eng::registerEngineTypes(types);
        types.add<Probe>();
    }

    test_support::FixtureWorld fixture;                     // on the console fixture content; store in memory
    eng::World* const world = &fixture.world();             // the names used by the tests
    eng::KeyValueStore* const store = &fixture.store();
    eng::Log& log = fixture.log();
    std::unique_ptr<app::Console> console;      // drives `world`
    bool loaded = false;                        // the fixture scene loaded
};

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(game_.loaded);
        ok("frames 1"); // the probe's first frame: from here on it counts frames and steps
    }

    // The answer to one line, checked to be one line of JSON with "ok" first.
    Json run(std::string_view line) {
        const std::string raw = game_.console->execute(line);
        EXPECT_EQ(raw.find('\n'), std::string::npos) << "answer spans lines";
        const bool okFirst = raw.rfind(R"({"ok":true,"value":)", 0) == 0 || raw.rfind(R"({"ok":false,"error":)", 0) == 0;
        EXPECT_TRUE(okFirst) << raw.substr(0, 200);
        const Json j = Json::parse(raw, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << "answer is not JSON: " << raw.substr(0, 200);
        return j.is_discarded() ? Json{{"ok", false}, {"error", "unparsable"}} : j;
    }
    // The value of a line that must succeed.
    Json ok(std::string_view line) {
        const Json j = run(line);
        EXPECT_EQ(j.value("ok", false), true) << line.substr(0, 200) << " -> " << j.dump().substr(0, 300);
        return j.contains("value") ? j["value"] : Json();
    }
    // The reason given by a line that must fail.
    std::string err(std::string_view line) {
        const Json j = run(line);
        EXPECT_EQ(j.value("ok", true), false) << line.substr(0, 200) << " -> " << j.dump().substr(0, 300);
        return j.contains("error") && j["error"].is_string() ? j["error"].get<std::string>() : std::string();
    }
    int32_t probe(const char* field) {
        const Json v = ok(std::string("get Probe.Probe.") + field);
        return v.is_number_integer() ? v.get<int32_t>() : -1;
    }
    eng::World& world() { return *game_.world; }

    Game game_; // fresh for every test
};

// ---------------------------------------------------------------- scenes and frames

TEST_F(ConsoleTest, LoadReplacesTheSceneAndAnswersItsName) {
    EXPECT_EQ(ok("scene"), "probe");
    EXPECT_EQ(ok("load menu"), "menu");
    EXPECT_EQ(ok("scene"), "menu");
    EXPECT_EQ(ok("exists Probe"), false);
    EXPECT_EQ(ok("exists t_title"), true);
    EXPECT_EQ(ok("get t_title.Label.text"), "Broadside");
}

TEST_F(ConsoleTest, ReloadingTheCurrentSceneStartsItAfresh) {
    ok(R"(set t_kills.Label.text "9")");
    EXPECT_EQ(ok("load probe"), "probe");
    EXPECT_EQ(ok("get t_kills.Label.text"), "0");
}

TEST_F(ConsoleTest, LoadRefusesUnknownAndBrokenScenesAndTheSceneStays) {
    struct Case {
        const char* line;
        const char* reason; // part of the error
    };
    const Case cases[] = {
        {"load nowhere", "no scene named 'nowhere'"},
        {"load broken", "rejected"},
        {"load ../scenes/probe", "no scene named"},
        {"load /etc/passwd", "no scene named"},
        {"load", "missing scene name"},
        {"load menu extra", "unexpected 'extra'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_NE(err(c.line).find(c.reason), std::string::npos);
        EXPECT_EQ(ok("scene"), "probe");
        EXPECT_EQ(ok("exists Probe"), true);
    }
    EXPECT_TRUE(game_.log.contains("NoSuchComponent"));
}

TEST_F(ConsoleTest, RejectedLoadRunsAtMostOneFrame) {
    const int32_t before = probe("frames");
    err("load broken");
    EXPECT_LE(probe("frames") - before, 1);
}

TEST_F(ConsoleTest, WaitRunsFramesUntilTheSceneArrives) {
    ok(R"(call Probe.Probe.GoLater "menu")");
    EXPECT_EQ(ok("wait menu 10"), 3);
    EXPECT_EQ(ok("scene"), "menu");
}

TEST_F(ConsoleTest, WaitFailsAtTheCapAndTheGameGoesOn) {
    ok(R"(call Probe.Probe.GoLater "menu")");
    EXPECT_NE(err("wait menu 2").find("after 2 frames"), std::string::npos);
    EXPECT_EQ(ok("scene"), "probe");
    EXPECT_EQ(ok("wait menu 5 0.02"), 1);
}

TEST_F(ConsoleTest, WaitForTheCurrentSceneRunsNoFrame) {
    const int32_t before = probe("frames");
    EXPECT_EQ(ok("wait probe 10"), 0);
    EXPECT_EQ(probe("frames"), before);
}

TEST_F(ConsoleTest, FramesRunsFramesOfTheGivenLength) {
    const int32_t frames0 = probe("frames");
    const int32_t steps0 = probe("steps");
    EXPECT_EQ(ok("frames 30"), 30);
    EXPECT_EQ(probe("frames"), frames0 + 30);

    const double start = world().time().sinceStart;
    ok("frames 60");
    EXPECT_NEAR(world().time().sinceStart - start, 1.0, 1e-4); // the default is 1/60 s

    const int32_t steps1 = probe("steps");
    EXPECT_GE(steps1 - steps0, 74); // 1.5 s of 0.02 s steps, give or take one at the edges
    EXPECT_EQ(ok("frames 4 0.04"), 4);
    EXPECT_EQ(probe("steps"), steps1 + 8); // two fixed steps per frame
    ok("frames 3 0");
    EXPECT_EQ(probe("steps"), steps1 + 8);
    EXPECT_EQ(probe("frames"), frames0 + 30 + 60 + 4 + 3);
    EXPECT_EQ(ok("frames 0"), 0);
    EXPECT_EQ(probe("frames"), frames0 + 97);
}

TEST_F(ConsoleTest, FramesRefusesCountsAndStepsOutOfRange) {
    const int32_t before = probe("frames");
    for (const char* line : {"frames -1", "frames 99999999999", "frames 1e3", "frames", "frames x", "frames 5 2",
                             "frames 1000001", "frames 5 -0.1", "frames 5 NaN", "frames 5 1e999", "frames 5 \"0.1\"", "frames 5 0.1 9"}) {
        SCOPED_TRACE(line);
        err(line);
    }
    EXPECT_EQ(probe("frames"), before);
}

TEST_F(ConsoleTest, SeedReplaysTheRandomNumbers) {
    ok("seed 7");
    const Json a = Json::array({ok("call Probe.Probe.Roll"), ok("call Probe.Probe.Roll"), ok("call Probe.Probe.Roll")});
    ok("seed 7");
    const Json b = Json::array({ok("call Probe.Probe.Roll"), ok("call Probe.Probe.Roll"), ok("call Probe.Probe.Roll")});
    EXPECT_EQ(a, b);
    ok("seed 8");
    EXPECT_NE(ok("call Probe.Probe.Roll"), a[0]);
    for (const char* line : {"seed -1", "seed x", "seed", "seed 99999999999999999999", "seed 1 2"}) {
        SCOPED_TRACE(line);
        err(line);
    }
}

// ---------------------------------------------------------------- input

TEST_F(ConsoleTest, AxisIsSeenByBehavioursAndClamped) {
    const std::pair<const char*, double> cases[] = {
        {"axis Horizontal 0.5", 0.5}, {"axis Horizontal -2", -1.0}, {"axis Horizontal 7", 1.0}, {"axis Horizontal 0", 0.0}};
    for (const auto& [line, seen] : cases) {
        SCOPED_TRACE(line);
        ok(line);
        ok("frames 1");
        EXPECT_TRUE(nearlyEqual(ok("get Probe.Probe.axisSeen"), seen));
    }
    for (const char* line : {"axis Horizontal", "axis Horizontal NaN", "axis Horizontal fast", "axis", "axis H 1e999"}) {
        SCOPED_TRACE(line);
        err(line);
    }
}

TEST_F(ConsoleTest, KeyPressReachesExactlyOneStep) {
    const int32_t before = probe("keyHits");
    ok("key space");
    ok("frames 1 0"); // no physics step in this frame: the press waits
    EXPECT_EQ(probe("keyHits"), before);
    ok("frames 1 0.02");
    EXPECT_EQ(probe("keyHits"), before + 1);
    ok("frames 3 0.02");
    EXPECT_EQ(probe("keyHits"), before + 1);
    err("key");
}

TEST_F(ConsoleTest, PointerReleaseReachesExactlyOneStep) {
    const int32_t before = probe("releases");
    ok("pointer down");
    ok("frames 2 0.02");
    EXPECT_EQ(probe("releases"), before);
    ok("pointer up");
    ok("frames 3 0.02");
    EXPECT_EQ(probe("releases"), before + 1);
    for (const char* line : {"pointer", "pointer sideways", "pointer down up"}) {
        SCOPED_TRACE(line);
        err(line);
    }
}

// ---------------------------------------------------------------- widgets

TEST_F(ConsoleTest, PressCallsTheBoundOperation) {
    EXPECT_EQ(ok("press b_bump"), nullptr);
    EXPECT_EQ(probe("count"), 1);
    ok("press b_add"); // its text argument "5" reaches a whole-number operation as 5
    EXPECT_EQ(probe("count"), 6);
    ok("press b_echo"); // a text operation gets "42" as text
    EXPECT_EQ(ok("get Probe.Probe.last"), "42");
    ok(R"(press "b_bump")");
    EXPECT_EQ(probe("count"), 7);
}

TEST_F(ConsoleTest, PressRefusesWhatAPlayerCouldNotPress) {
    const std::pair<const char*, const char*> cases[] = {
        {"press b_locked", "not interactable"}, {"press b_off", "no object"},  {"press t_kills", "no Button"},
        {"press b_broken", "NoSuchOp"},         {"press nobody", "no object"}, {"press", "missing object name"},
        {"press b_bump b_add", "unexpected"},
    };
    for (const auto& [line, reason] : cases) {
        SCOPED_TRACE(line);
        EXPECT_NE(err(line).find(reason), std::string::npos);
    }
    EXPECT_EQ(probe("count"), 0);
    EXPECT_TRUE(game_.log.contains("NoSuchOp")); // a broken binding is also logged for the player's report
}

TEST_F(ConsoleTest, PressReachesAnEngineOperation) {
    ok("load menu");
    const uint64_t plays = world().audio().playsRequested;
    ok("press b_play");
    EXPECT_EQ(world().audio().playsRequested, plays + 1);
    err("press b_locked");
    EXPECT_EQ(world().audio().playsRequested, plays + 1);
}

TEST_F(ConsoleTest, TextSetsTheFieldAndCommitsIt) {
    EXPECT_EQ(ok("text f_name Captain Nemo"), "Captain Nemo");
    EXPECT_EQ(ok("get f_name.InputField.text"), "Captain Nemo");
    EXPECT_EQ(ok("get Probe.Probe.last"), "Captain Nemo"); // the commit called the bound operation
}

TEST_F(ConsoleTest, TextIsTypedAsAPlayerWouldTypeIt) {
    const std::pair<const char*, const char*> cases[] = {
        {"text f_name a  b ", "a  b "},                        // inner and trailing spaces kept
        {"text f_name ABCDEFGHIJKLMNOP", "ABCDEFGHIJKL"},      // the 12-character limit
        {"text f_name Капитан Немо!", "Капитан Немо"},         // counted in characters, not bytes
        {"text f_name", ""},
        {"text \"f_name\" quoted", "quoted"},
        {"text f_name \"as is\"", "\"as is\""},
    };
    for (const auto& [line, text] : cases) {
        SCOPED_TRACE(line);
        EXPECT_EQ(ok(line), text);
        EXPECT_EQ(ok("get Probe.Probe.last"), text);
    }
}

TEST_F(ConsoleTest, TextRefusesFieldsThatTakeNoTyping) {
    const std::pair<const char*, const char*> cases[] = {
        {"text f_locked hello", "not interactable"}, {"text t_kills hello", "no InputField"},
        {"text nobody hello", "no object"},          {"text", "missing object name"},
    };
    for (const auto& [line, reason] : cases) {
        SCOPED_TRACE(line);
        EXPECT_NE(err(line).find(reason), std::string::npos);
    }
    EXPECT_EQ(ok("get f_locked.InputField.text"), "");
}

// ---------------------------------------------------------------- get and set

TEST_F(ConsoleTest, GetReadsFieldsAndPropertiesAsJson) {
    const std::pair<const char*, Json> cases[] = {
        {"get t_kills.Label.text", "0"},
        {"get t_kills.Label.bold", false},
        {"get t_kills.Label.fontSize", 36},
        {"get t_title.Label.color", Json::array({1, 0.8, 0, 1})},
        {"get Probe.Probe.other", "t_kills"},
        {"get Probe.Probe.spawn", "ship"},
        {"get Probe.Probe.count", 0},
        {"get \"Mr. X\".Label.text", "aboard"},
        {"get \"a.b\".Label.text", "dotted"},
        {"get \"Mr. \\u0058\".name", "Mr. X"},
        {"get \"Mr. X\".position", Json::array({1, 2, 3})},
        {"get Raider1.tag", "Enemy"},
        {"get Raider3.active", false}, // inactive objects can still be read
        {"get Panel.scale", Json::array({1, 1, 1})},
        {"get Panel.layer", 0},
    };
    for (const auto& [line, expected] : cases) {
        SCOPED_TRACE(line);
        const Json v = ok(line);
        EXPECT_TRUE(nearlyEqual(v, expected)) << v.dump();
    }
}

TEST_F(ConsoleTest, SetWritesAndReadsBack) {
    struct Case {
        const char* path;
        const char* value; // JSON text
        Json readBack;
    };
    const Case cases[] = {
        {"t_kills.Label.text", R"("12")", "12"},
        {"t_kills.Label.text", R"("Ahoy, matey")", "Ahoy, matey"},
        {"t_kills.Label.fontSize", "48", 48},
        {"t_kills.Label.color", "[1, 0, 0]", Json::array({1, 0, 0, 1})},
        {"t_kills.Label.color", R"("#00ff00")", Json::array({0, 1, 0, 1})},
        {"Probe.Probe.count", "7", 7},
        {"Probe.Probe.count", "7.0", 7},
        {"Probe.Probe.other", R"("Mr. X")", "Mr. X"},
        {"Probe.Probe.other", "null", nullptr},
        {"Probe.Probe.spawn", R"("boat")", "boat"},
        {"Panel.position", "[1, 2.5, -3]", Json::array({1, 2.5, -3})},
        {"Panel.scale", "[2, 2, 2]", Json::array({2, 2, 2})},
        {"Panel.rotation", "[0, 90, 0]", Json::array({0, 90, 0})},
        {"Panel.rotation", "[0, -90, 0]", Json::array({0, 270, 0})},
        {"Panel.layer", "5", 5},
        {"Panel.tag", R"("Boards")", "Boards"},
        {"Panel.active", "false", false},
        {"Panel.active", "true", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.value);
        EXPECT_TRUE(nearlyEqual(ok(std::string("set ") + c.path + " " + c.value), c.readBack));
        const Json v = ok(std::string("get ") + c.path);
        EXPECT_TRUE(nearlyEqual(v, c.readBack)) << v.dump();
    }
}

TEST_F(ConsoleTest, SetRefusesBadPathsAndValuesAndChangesNothing) {
    const std::pair<const char*, const char*> cases[] = {
        {R"(set t_kills.Label.fontSize "big")", "number"},
        {"set t_kills.Label.text 12", "string"},
        {"set t_kills.Label.nope 1", "no field 'nope'"},
        {"set t_kills.Nope.text 1", "no component 'Nope'"},
        {R"(set nobody.Label.text "a")", "no object named 'nobody'"},
        {R"(set Probe.Probe.other "nobody")", "no object named 'nobody'"},
        {"set Probe.Probe.count 2147483648", "32-bit"},
        {"set Probe.Probe.count 1.5", "whole number"},
        {"set t_kills.layer 32", "layer"},
        {"set t_kills.layer -1", "layer"},
        {"set t_kills.layer 18446744073709551615", "layer"},
        {"set t_kills.position [1, 2]", "[x, y, z]"},
        {"set t_kills.position [1e300, 0, 0]", "out of range"},
        {"set t_kills.active 1", "true or false"},
        {"set t_kills.name 5", "string"},
        {"set t_kills.colour [1, 2, 3]", "unknown object property"},
        {"set t_kills.Label.text.more 1", "OBJECT.Component.field"},
        {"set t_kills.Label.text", "missing value"},
        {"set t_kills.Label.text not json", "not JSON"},
        {"set t_kills..text 1", "empty path part"},
        {"set .Label.text 1", "missing object name"},
        {"get t_kills", "OBJECT.Component.field"},
        {"get t_kills.Label.text extra", "unexpected"},
        {"get", "missing object name"},
    };
    for (const auto& [line, reason] : cases) {
        SCOPED_TRACE(line);
        EXPECT_NE(err(line).find(reason), std::string::npos);
    }
    EXPECT_EQ(ok("get t_kills.Label.text"), "0");
    EXPECT_EQ(ok("get t_kills.name"), "t_kills");
    EXPECT_TRUE(nearlyEqual(ok("get t_kills.position"), Json::array({0, 0, 0})));
    EXPECT_EQ(ok("get t_kills.layer"), 0);
    EXPECT_EQ(ok("get Probe.Probe.other"), "t_kills");
}

TEST_F(ConsoleTest, PositionIsInTheWorldAndChildrenMoveWithTheirParent) {
    ok("set Panel.position [5, 0, 0]");
    EXPECT_TRUE(nearlyEqual(ok("get \"Mr. X\".position"), Json::array({6, 2, 3})));
    ok("set \"Mr. X\".position [0, 0, 0]");
    EXPECT_TRUE(nearlyEqual(ok("get \"Mr. X\".localPosition"), Json::array({-5, 0, 0})));
}

TEST_F(ConsoleTest, DeactivatingHidesFromFindsButNotFromGetAndSet) {
    ok("set Raider1.active false");
    EXPECT_EQ(ok("exists Raider1"), false);
    EXPECT_EQ(ok("count Enemy"), 1);
    EXPECT_EQ(ok("get Raider1.active"), false);
    ok("set Raider3.active true");
    ok("set Raider1.active true");
    EXPECT_EQ(ok("list Enemy"), Json::array({"Raider1", "Raider2", "Raider3"})); // creation order kept
}

TEST_F(ConsoleTest, RenamingMovesTheObjectToItsNewName) {
    EXPECT_EQ(ok(R"(set Raider1.name "Mr. Y")"), "Mr. Y");
    EXPECT_EQ(ok("exists Raider1"), false);
    EXPECT_EQ(ok("exists \"Mr. Y\""), true);
    EXPECT_EQ(ok("list Enemy"), Json::array({"Mr. Y", "Raider2"}));
    EXPECT_NE(err(R"(set "Mr. Y".Label.text "x")").find("no component"), std::string::npos);
}

// ---------------------------------------------------------------- call

TEST_F(ConsoleTest, CallRunsDeclaredOperationsWithTheirArgument) {
    const std::pair<const char*, Json> cases[] = {
        {"call Probe.Probe.Bump", nullptr},
        {"call Probe.Probe.Add 5", 6},
        {"call Probe.Probe.Add -2", 4},
        {"call Probe.Probe.Add 3.0", 7},
        {"call Probe.Probe.Half 3", 1.5},
        {"call Probe.Probe.Half -1e3", -500},
        {R"(call Probe.Probe.Echo "hi there")", "hi there"},
        {R"(call Probe.Probe.Echo "")", ""},
        {R"(call Probe.Probe.Echo "42")", "42"},
        {R"(call Probe.Probe.Echo "Капитан")", "Капитан"},
    };
    for (const auto& [line, result] : cases) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(nearlyEqual(ok(line), result));
    }
    EXPECT_EQ(probe("count"), 7);
}

TEST_F(ConsoleTest, CallRefusesWrongArgumentsAndUnknownOperations) {
    const std::pair<const char*, const char*> cases[] = {
        {R"(call Probe.Probe.Add "5")", "whole number"},
        {"call Probe.Probe.Add 1.5", "whole number"},
        {"call Probe.Probe.Add 99999999999", "32-bit"},
        {"call Probe.Probe.Add", "needs an argument"},
        {"call Probe.Probe.Add [1]", "whole number"},
        {"call Probe.Probe.Bump 1", "takes no argument"},
        {"call Probe.Probe.Echo 5", "string"},
        {"call Probe.Probe.Echo hi", "not JSON"},
        {"call Probe.Probe.Half NaN", "not JSON"},
        {"call Probe.Probe.Half 1e999", "not JSON"},
        {"call Probe.Probe.Nope", "no callable operation 'Nope'"},
        {"call Probe.Probe.count", "no callable operation 'count'"},
        {"call Probe.Nope.Bump", "no component 'Nope'"},
        {"call nobody.Probe.Bump", "no object named 'nobody'"},
        {"call Probe.Probe", "OBJECT.Component.operation"},
        {"call", "missing object name"},
    };
    for (const auto& [line, reason] : cases) {
        SCOPED_TRACE(line);
        EXPECT_NE(err(line).find(reason), std::string::npos);
    }
    EXPECT_EQ(probe("count"), 0);
}

TEST_F(ConsoleTest, ACopiedTemplateIsFoundAndItsReferencesPointIntoItself) {
    EXPECT_EQ(ok(R"(call Probe.Probe.Spawn "Boat")"), "Boat");
    EXPECT_EQ(ok(R"(call Probe.Probe.Spawn "Boat2")"), "Boat2");
    EXPECT_EQ(ok("list Ship"), Json::array({"Boat", "Boat2"}));
    EXPECT_EQ(ok("children Boat"), Json::array({"Hull", "Mast", "Bell", "Helm"}));
    EXPECT_EQ(ok("children Mast"), Json::array({"Flag"}));
    EXPECT_TRUE(nearlyEqual(ok("get Flag.Image.color"), Json::array({1, 0, 0, 1})));
    for (const char* boat : {"Boat", "Boat2"}) {
        SCOPED_TRACE(boat);
        const eng::ObjectRef root = world().find(boat);
        ASSERT_TRUE(root);
        const eng::ObjectRef helm = root->child("Helm");
        ASSERT_TRUE(helm);
        EXPECT_TRUE(helm->getComponent<eng::Button>()->target == root->child("Bell"));
    }
    EXPECT_EQ(ok(R"(call Probe.Probe.Kill "Boat")"), true);
    EXPECT_EQ(ok("exists Boat"), false);
    EXPECT_EQ(ok("list Ship"), Json::array({"Boat2"}));
    EXPECT_EQ(ok("with AudioSource"), Json::array({"Bell"})); // the destroyed copy's children went too
    ok("frames 2");
    EXPECT_EQ(ok("children Boat2"), Json::array({"Hull", "Mast", "Bell", "Helm"}));
}

// ---------------------------------------------------------------- finding objects

TEST_F(ConsoleTest, ExistsFindsActiveObjectsByName) {
    const std::pair<const char*, bool> cases[] = {
        {"exists Probe", true},       {"exists \"Mr. X\"", true}, {"exists \"a.b\"", true},
        {"exists Raider3", false},    {"exists b_off", false},    {"exists nobody", false},
        {"exists probe", false}, // names are case-sensitive
    };
    for (const auto& [line, found] : cases) {
        SCOPED_TRACE(line);
        EXPECT_EQ(ok(line), found);
    }
    err("exists");
    err("exists Mr. X"); // a name with a space must be quoted
}

TEST_F(ConsoleTest, ListAndCountFollowCreationOrderAndSkipInactive) {
    EXPECT_EQ(ok("list Enemy"), Json::array({"Raider1", "Raider2"}));
    EXPECT_EQ(ok("list \"Enemy\""), Json::array({"Raider1", "Raider2"}));
    EXPECT_EQ(ok("count Enemy"), 2);
    EXPECT_EQ(ok("count Nobody"), 0);
    EXPECT_EQ(ok("list Nobody"), Json::array());
    EXPECT_EQ(ok("list"), Json::array({"Probe", "UI", "t_kills", "t_title", "b_bump", "b_add", "b_echo", "b_broken",
                                       "b_locked", "f_name", "f_locked", "Panel", "Mr. X", "a.b", "Raider1",
                                       "Raider2"}));
    err("count");
    err("count Enemy Tool");
}

TEST_F(ConsoleTest, ChildrenListsDirectChildrenInOrder) {
    EXPECT_EQ(ok("children UI"), Json::array({"t_kills", "t_title", "b_bump", "b_add", "b_echo", "b_broken",
                                              "b_locked", "b_off", "f_name", "f_locked", "Panel"}));
    EXPECT_EQ(ok("children Panel"), Json::array({"Mr. X", "a.b"}));
    EXPECT_EQ(ok("children \"Mr. X\""), Json::array());
    EXPECT_NE(err("children nobody").find("no object"), std::string::npos);
}

TEST_F(ConsoleTest, WithListsActiveObjectsCarryingAComponent) {
    EXPECT_EQ(ok("with Button"), Json::array({"b_bump", "b_add", "b_echo", "b_broken", "b_locked"}));
    EXPECT_EQ(ok("with Probe"), Json::array({"Probe"}));
    EXPECT_EQ(ok("with Camera"), Json::array());
    EXPECT_NE(err("with Nope").find("unknown component type"), std::string::npos);
    err("with");
}

// ---------------------------------------------------------------- the store

TEST_F(ConsoleTest, KvKeepsIntegersAndTexts) {
    EXPECT_EQ(ok("kv set Gold 120"), 120);
    EXPECT_EQ(ok("kv get Gold"), 120);
    EXPECT_EQ(game_.store->getInt("Gold"), 120);
    EXPECT_EQ(ok("kv sets Nickname Old Salt"), "Old Salt");
    EXPECT_EQ(ok("kv gets Nickname"), "Old Salt");
    EXPECT_EQ(ok("kv get Nickname"), 0); // a text key reads 0 as a number
    EXPECT_EQ(ok("kv gets Gold"), "");
    EXPECT_EQ(ok("kv set Gold -2147483648"), -2147483648LL);
    EXPECT_EQ(ok("kv sets Motto  two  spaces "), " two  spaces ");
    EXPECT_EQ(ok("kv gets Motto"), " two  spaces ");
    EXPECT_EQ(ok("kv sets \"Odd key\" yes"), "yes");
    EXPECT_EQ(game_.store->getString("Odd key"), "yes");
    EXPECT_EQ(ok("kv get Missing"), 0);
    EXPECT_EQ(ok("kv gets Missing"), "");
}

TEST_F(ConsoleTest, KvRefusesBadValuesAndKeepsTheOldOne) {
    ok("kv set Gold 5");
    for (const char* line : {"kv set Gold 2147483648", "kv set Gold abc", "kv set Gold 1.5", "kv set Gold",
                             "kv set Gold 5 6", "kv frob Gold", "kv", "kv get", "kv get Gold extra"}) {
        SCOPED_TRACE(line);
        err(line);
    }
    EXPECT_EQ(ok("kv get Gold"), 5);
}

TEST_F(ConsoleTest, KvTextWithInvalidUtf8StaysAValidAnswer) {
    ok("kv sets Nick \xff\xfe" "A");
    EXPECT_EQ(game_.store->getString("Nick"), "\xff\xfe" "A"); // stored as given
    const Json v = ok("kv gets Nick");
    ASSERT_TRUE(v.is_string());
    EXPECT_EQ(v.get<std::string>().back(), 'A');
}

// ---------------------------------------------------------------- log, events, quit, the stream

TEST(ConsoleLog, FirstLogIncludesLinesFromBeforeTheConsoleThenOnlyNewOnes) {
    Game game;
    game.log.line("store: profile.db is not a readable save; moved it aside");
    app::Console console(*game.world);
    const Json first = Json::parse(console.execute("log"));
    ASSERT_TRUE(first["value"].is_array());
    EXPECT_NE(first["value"].dump().find("moved it aside"), std::string::npos);
    EXPECT_EQ(Json::parse(console.execute("log"))["value"], Json::array());
    console.execute("load nowhere");
    const Json after = Json::parse(console.execute("log"))["value"];
    ASSERT_EQ(after.size(), 1u);
    EXPECT_NE(after[0].get<std::string>().find("no scene named 'nowhere'"), std::string::npos);
}

TEST_F(ConsoleTest, EventsAreEmptyUntilAServiceReportsThem) {
    EXPECT_EQ(ok("events"), Json::array());
    game_.console->eventsSince = [] { return Json::array({{{"event", "battle_start"}}}); };
    EXPECT_EQ(ok("events"), Json::array({{{"event", "battle_start"}}}));
}

TEST_F(ConsoleTest, HelpAndUnknownCommands) {
    EXPECT_NE(ok("help").get<std::string>().find("wait SCENE MAXFRAMES"), std::string::npos);
    EXPECT_NE(err("fly away").find("unknown command 'fly'"), std::string::npos);
    EXPECT_NE(err("SCENE").find("unknown command"), std::string::npos); // words are case-sensitive
}

TEST(ConsoleRun, AnswersEveryCommandLineAndStopsAtQuit) {
    Game game;
    app::Console console(*game.world);
    std::istringstream in("scene\r\n\n   \nframes 2\nbogus\nquit\nscene\n");
    std::ostringstream out;
    console.run(in, out);
    EXPECT_TRUE(console.quitRequested());
    EXPECT_EQ(out.str(), "{\"ok\":true,\"value\":\"probe\"}\n{\"ok\":true,\"value\":2}\n"
                         "{\"ok\":false,\"error\":\"unknown command 'bogus'; try help\"}\n{\"ok\":true,\"value\":null}\n");
}

TEST(ConsoleRun, LastLineWithoutNewlineIsAnswered) {
    Game game;
    app::Console console(*game.world);
    std::istringstream in("frames 1\nscene");
    std::ostringstream out;
    console.run(in, out);
    EXPECT_EQ(out.str(), "{\"ok\":true,\"value\":1}\n{\"ok\":true,\"value\":\"probe\"}\n");
}

TEST(ConsoleRun, AnOverlongLineIsRefusedAndTheSessionGoesOn) {
    Game game;
    app::Console console(*game.world);
    std::istringstream in("kv sets Big " + std::string(5u * 1024u * 1024u, 'a') + "\nscene\n");
    std::ostringstream out;
    console.run(in, out);
    std::istringstream answers(out.str());
    std::string first;
    std::string second;
    ASSERT_TRUE(std::getline(answers, first));
    ASSERT_TRUE(std::getline(answers, second));
    EXPECT_NE(first.find("\"ok\":false"), std::string::npos);
    EXPECT_NE(first.find("longer than"), std::string::npos);
    EXPECT_EQ(second, "{\"ok\":true,\"value\":\"probe\"}");
    EXPECT_EQ(game.store->getString("Big"), ""); // nothing of the cut line was acted on
}

TEST(ConsoleSideBySide, TwoGamesDoNotShareState) {
    Game a;
    Game b;
    a.console->execute(R"(set t_kills.Label.text "A")");
    a.console->execute("kv set Gold 1");
    b.console->execute("load menu");
    EXPECT_EQ(Json::parse(a.console->execute("scene"))["value"], "probe");
    EXPECT_EQ(Json::parse(b.console->execute("get t_kills.Label.text"))["value"], "0");
    EXPECT_EQ(Json::parse(b.console->execute("kv get Gold"))["value"], 0);
}

// ---------------------------------------------------------------- hostile lines

// Each line is refused with a reason; the answer is one valid JSON line; the game is unchanged after.
TEST_F(ConsoleTest, HostileLinesAreRefusedAndTheSessionGoesOn) {
    const std::string mb(1u << 20, 'x');
    const std::vector<std::string> lines = {
        "frames -1",
        "frames 99999999999",
        "frames 18446744073709551616",
        "frames 1 1e999",
        "wait probe -1",
        "wait menu 99999999999",
        "axis Horizontal 1e999",
        "seed -99999999999999999999",
        "get \"unterminated",
        "get \"Mr. X",
        "get \"Mr. X\\",
        "\"",
        "set t_kills.Label.text \"open",
        "set t_kills.Label.fontSize 1e999",
        "set t_kills.Label.fontSize -1e39",
        "set t_kills.position [NaN, 0, 0]",
        "set t_kills.position [1, 2, 3, 4]",
        "set Probe.Probe.count 99999999999999999999999",
        "set t_kills.Label.text \"\xff\xfe\"",
        "get \xff\xfe.Label.text",
        "\xff\xfe\xfd",
        "\xc3",
        std::string("get t_kills\0.Label.text", 23),
        std::string("\0\0\0", 3),
        "get " + mb,
        "get \"" + mb + "\".Label.text",
        mb,
        "set t_kills.Label.text " + std::string(1u << 20, '['),
        "set t_kills.Label.text " + std::string(100000, '[') + std::string(100000, ']'),
        "call Probe.Probe.Echo " + std::string(1u << 20, '{'),
        "load " + mb,
        "load ../../../../etc/passwd",
        "kv set Gold 1e3",
        "kv set Gold 99999999999999999999",
        "text",
        "press \"\"",
        "call Probe.Probe.Add 99999999999",
        "children \"\"",
        "with \"",
    };
    for (const std::string& line : lines) {
        SCOPED_TRACE(line.substr(0, 60));
        const std::string reason = err(line);
        EXPECT_FALSE(reason.empty());
        EXPECT_LT(reason.size(), 4096u) << "the reason should not echo a megabyte back";
    }
    EXPECT_EQ(ok("scene"), "probe");
    EXPECT_EQ(ok("get t_kills.Label.text"), "0");
    EXPECT_TRUE(nearlyEqual(ok("get t_kills.position"), Json::array({0, 0, 0})));
    EXPECT_EQ(ok("kv get Gold"), 0);
    EXPECT_EQ(probe("count"), 0);
}

// Lines that are odd but well formed do what they say and answer valid JSON.
TEST_F(ConsoleTest, OddButValidLinesWork) {
    const std::string mb(1u << 20, 'y');
    EXPECT_EQ(ok("set t_kills.Label.text \"" + mb + "\""), mb);
    EXPECT_EQ(ok("kv sets Big " + mb), mb);
    EXPECT_EQ(ok("  \tscene  "), "probe");
    EXPECT_EQ(ok("scene\r"), "probe");
    EXPECT_EQ(ok("frames 0 0"), 0);
    EXPECT_EQ(ok("set t_kills.Label.text \"\\u0000nul\""), std::string("\0nul", 4));
    EXPECT_EQ(ok("axis Horizontal -0"), nullptr);
}

} // namespace
