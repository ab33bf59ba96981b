/*
 * Plays whole matches without a screen and checks the match manager: spawning, the shrinking zone,
 * the end of a match, experience, counters, buttons and the lookup by name. A test builds a fresh
 * world, writes saved settings to its private store, loads a scene and then steps frames by hand,
 * so waits become exact frame counts. Settings must be stored before the first frame, because the
 * manager and the ships take them up as they start. Results are read back from public members,
 * labels, the store, the log, the loaded scene's name and, for private state, the declared fields.
 */
#include "game/battle/game_manager.h"

#include "engine/core/field_access.h"
#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/widgets.h"
#include "game/battle/controll.h"
#include "game/register_types.h"
#include "tests/support/fixture_world.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

namespace {

// Frame counts in the tests follow from this step: 60 frames are one second, 6 frames a tenth.
constexpr float kDt = 1.f / 60.f; // one frame, seconds

// A headless world on the match fixtures with a private in-memory profile.
struct MatchWorld {
    explicit MatchWorld(uint64_t seed = 7) : fixture("match", seed) {}

    // Loads at once and reports the loader's message on failure. The result is also returned so
    // that a test can stop with ASSERT_TRUE instead of running on without its scene.
    bool load(const char* scene) {
        std::string error;
        const bool ok = world.loadSceneNow(scene, &error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.frame(kDt);
    }
    // Looked up by name on each call, so a reference kept from before a scene load must not be
    // used after it.
    game::GameManager& gm() {
        auto* g = world.findComponent<game::GameManager>("GameManager");
        EXPECT_NE(g, nullptr);
        return *g;
    }
    // Null once the player's ship is gone. The Controll is fetched through the manager's
    // Character, so this also checks that the link is right.
    game::Controll* player() {
        eng::GameObject* g = gm().Character.get();
        return g ? g->getComponent<game::Controll>() : nullptr;
    }
    // The player's ship and the bots share the "Player" tag, so the Bot flag is what tells them
    // apart.
    std::vector<game::Controll*> bots() {
        std::vector<game::Controll*> out;
        for (const eng::ObjectRef& s : world.findAllWithTag("Player"))
            if (auto* c = s->getComponent<game::Controll>(); c && c->Bot) out.push_back(c);
        return out;
    }
    // A missing label gives a text that no test expects, so the comparison fails with a readable
    // message instead of a crash.
    std::string label(const char* name) {
        auto* l = world.findComponent<eng::Label>(name);
        return l ? l->text : "<no label>";
    }
    // Private state is reached the way the console reaches it: through the declared fields.
    static eng::Json field(eng::Component& c, const char* name) {
        // A field that is not declared fails the test by name and yields a null value, which the
        // caller's comparison then sees.
        const eng::FieldInfo* f = c.type() ? c.type()->field(name) : nullptr;
        EXPECT_NE(f, nullptr) << name;
        return f ? eng::readField(c, *f) : eng::Json();
    }
    static void setField(eng::Component& c, const char* name, const eng::Json& value) {
        const eng::FieldInfo* f = c.type()->field(name);
        ASSERT_NE(f, nullptr) << name;
        std::string error;
        // writeField wants a way to resolve object references. This one refuses each of them, so
        // plain values such as numbers are what can be set here.
        auto noRefs = [](const eng::Json&, eng::ObjectRef*, std::string* e) {
            *e = "no references here";
            return false;
        };
        ASSERT_TRUE(eng::writeField(c, *f, value, noRefs, &error)) << error;
    }
    // Sinks a ship the way a stray shot of nobody in particular would.
    static void sink(game::Controll* c) {
        ASSERT_NE(c, nullptr);
        // Full health plus 1000 is more than the ship can have left, whatever damage it took
        // before.
        c->DoDamage(c->maxHp + 1000.f);
    }

    // Must stay the first member: world, store and log below are initialised from it, and members
    // are built in the order of their declaration.
    test_support::FixtureWorld fixture; // world, in-memory store and log
    // The names used below, on the fixture's world.
    eng::World& world = fixture.world();
    eng::KeyValueStore* const store = &fixture.store();
    eng::Log& log = fixture.log();
};

// ---------------------------------------------------------------- set-up and spawning

TEST(GameManagerSetUp, SpawnsThePlayerAndOneBotPerOtherSpawnPoint) {
    MatchWorld m;
    // Stored before the load, because the player's ship is named from it while the match is being
    // set up.
    m.store->setString("Nickname", "Captain Flint");
    ASSERT_TRUE(m.load("1"));
    m.frames(2); // the manager's first frame, then the ships'

    game::GameManager& gm = m.gm();
    EXPECT_EQ(m.world.countWithTag("Respawn"), 0u) << "every used spawn point is removed";
    ASSERT_EQ(m.world.countWithTag("Player"), 4u);
    EXPECT_EQ(gm.numerPlayers, 4);
    EXPECT_EQ(m.label("t_players"), "4");
    EXPECT_EQ(gm.allPlayers.size(), 4u);
    EXPECT_EQ(m.bots().size(), 3u);

    game::Controll* player = m.player();
    ASSERT_NE(player, nullptr);
    EXPECT_FALSE(player->Bot);
    EXPECT_EQ(player->object().name(), "Captain Flint");
    EXPECT_EQ(gm.allPlayers.front(), gm.Character) << "the player's ship is made first";

    // One ship on each spawn point, all turned as the template is (yaw 90), not as the points (180).
    const std::set<std::tuple<int, int, int>> expected = {{0, 0, 30}, {30, 0, 0}, {0, 0, -30}, {-30, 0, 0}};
    std::set<std::tuple<int, int, int>> got;
    for (const eng::ObjectRef& s : m.world.findAllWithTag("Player")) {
        const glm::vec3 p = s->transform().position();
        // Rounded to whole units so that small float errors cannot spoil the exact comparison of
        // the sets.
        got.insert({static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)),
                    static_cast<int>(std::lround(p.z))});
        EXPECT_NEAR(s->transform().eulerAngles().y, 90.f, 1e-3f);
    }
    // Four ships were counted above and the set drops duplicates, so four different places mean
    // that no two ships share a spawn point.
    EXPECT_EQ(got, expected);

    // The zone: a copy of the template at the origin with the template's rotation.
    eng::GameObject* zone = gm.zone.get();
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->name(), "Zone");
    EXPECT_NEAR(glm::length(zone->transform().position()), 0.f, 1e-5f);
    EXPECT_NEAR(zone->transform().eulerAngles().y, 30.f, 1e-3f);
}

TEST(GameManagerSetUp, ThePlayerStartsOnARandomSpawnPoint) {
    std::set<int> startsOnX; // rounded x of the player's start over many seeds
    std::set<int> startsOnZ;
    for (uint64_t seed = 1; seed <= 24; ++seed) {
        MatchWorld m(seed);
        ASSERT_TRUE(m.load("1"));
        // One frame is enough here: the manager places the player's ship in its first.
        m.frames(1);
        const glm::vec3 p = eng::positionOf(m.gm().Character);
        startsOnX.insert(static_cast<int>(std::lround(p.x)));
        startsOnZ.insert(static_cast<int>(std::lround(p.z)));
    }
    // The four points are (0, 30), (30, 0), (0, -30) and (-30, 0) in x and z. An x of 30 or -30
    // belongs to one point each, and so does a z of 30 or -30, so these two sets together prove
    // that every point was drawn at least once.
    EXPECT_EQ(startsOnX, (std::set<int>{-30, 0, 30}));
    EXPECT_EQ(startsOnZ, (std::set<int>{-30, 0, 30}));
}

TEST(GameManagerSetUp, CountsRealBattlesOnlyAndNamesTheLevel) {
    struct Case {
        const char* scene;
        int32_t countAfter; // "level_count" after the first frame, starting from 5
        const char* levelName;
    };
    // Scene "1" is a real battle and raises the count from 5 to 6. Scene "0", the tutorial, leaves
    // it at 5 and gets no level name.
    for (const Case& c : {Case{"1", 6, "ice"}, Case{"0", 5, ""}}) {
        MatchWorld m;
        m.store->setInt("level_count", 5);
        ASSERT_TRUE(m.load(c.scene));
        m.world.createObject("Analytics"); // a report target is present; the count must not change twice
        // More than one frame, so that counting again on a later frame would show as 7 or 8.
        m.frames(3);
        EXPECT_EQ(m.store->getInt("level_count"), c.countAfter) << c.scene;
        EXPECT_EQ(MatchWorld::field(m.gm(), "levelName"), c.levelName) << c.scene;
    }
}

TEST(GameManagerSetUp, TheHangarsManagerRunsNoMatch) {
    MatchWorld m;
    ASSERT_TRUE(m.load("sea")); // GameScene off, as in the hangar
    // Half a second, time enough for a running match to have counted itself, spawned ships and
    // begun shrinking the zone.
    m.frames(30);
    EXPECT_EQ(m.store->getInt("level_count"), 0);
    EXPECT_FALSE(m.gm().zone);
    EXPECT_EQ(m.world.countWithTag("Player"), 0u);
    EXPECT_FLOAT_EQ(m.gm().zoneRadial, 0.f);
    EXPECT_EQ(m.world.sceneName(), "sea");
}

TEST(GameManagerSetUp, TheDebugExpFlagIsTakenOnTheFirstFrame) {
    for (int32_t flag : {0, 1}) {
        MatchWorld m;
        m.store->setInt("Exp", flag);
        ASSERT_TRUE(m.load("1"));
        m.frames(1);
        EXPECT_EQ(MatchWorld::field(m.gm(), "grandExp"), flag);
    }
}

// ---------------------------------------------------------------- the zone

TEST(GameManagerZone, ShrinksTheZoneAndThePivotTogether) {
    MatchWorld m;
    ASSERT_TRUE(m.load("1"));
    m.frames(61);
    game::GameManager& gm = m.gm();
    // The first frame shrinks too, so 61 steps of 2/60 take off 2.033 and leave about 97.967.
    const float expected = 100.f - 61 * kDt * 2.f; // speedZone 2
    EXPECT_NEAR(gm.zoneRadial, expected, 1e-3f);
    const glm::vec3 want(gm.zoneRadial, 1.f, gm.zoneRadial);
    // Compared exactly, since both scales are set straight from zoneRadial. The height stays 1:
    // the zone narrows but does not flatten.
    EXPECT_EQ(gm.zone->transform().localScale(), want);
    EXPECT_EQ(m.world.find("_PivotEnemy")->transform().localScale(), want);
}

TEST(GameManagerZone, StopsOnceNoLongerAboveTheMinimum) {
    MatchWorld m;
    ASSERT_TRUE(m.load("1"));
    // Written after the load but before the first frame, in which the manager takes its starting
    // radius from here.
    m.gm().startRadial = 10.05f; // minRadial 10: two steps of 1/30 take it to 9.983
    // Eighteen frames more than the two steps need. If the shrinking went on, the radius would end
    // near 9.38.
    m.frames(20);
    EXPECT_NEAR(m.gm().zoneRadial, 10.05f - 2 * kDt * 2.f, 1e-4f);
    EXPECT_LT(m.gm().zoneRadial, 10.f) << "the last step is not clamped";
}

TEST(GameManagerZone, AZoneThatStartsAtTheMinimumKeepsItsScale) {
    MatchWorld m;
    ASSERT_TRUE(m.load("1"));
    m.gm().startRadial = 10.f; // not above minRadial
    m.frames(30);
    EXPECT_FLOAT_EQ(m.gm().zoneRadial, 10.f);
    // Scales are written in a shrinking step. With no step taken, the zone keeps scale 1 and the
    // pivot its own 100, so neither matches zoneRadial.
    EXPECT_EQ(m.gm().zone->transform().localScale(), glm::vec3(1.f));
    EXPECT_EQ(m.world.find("_PivotEnemy")->transform().localScale(), glm::vec3(100.f, 1.f, 100.f));
}

// ---------------------------------------------------------------- the end of a match

TEST(GameManagerEnd, TheLastRivalSinkingWinsAndLoadsTheRewardAfterTheWait) {
    MatchWorld m;
    ASSERT_TRUE(m.load("1"));
    m.frames(3);
    for (game::Controll* bot : m.bots()) MatchWorld::sink(bot);
    // Sinking lowers the count at once, without a frame: 4 ships less 3 bots.
    EXPECT_EQ(m.gm().numerPlayers, 1);
    m.frames(1); // the end is noticed and the result saved
    EXPECT_EQ(m.store->getInt("place"), 1);
    // The shots came from nobody, so sinking three bots earns the player no kill.
    EXPECT_EQ(m.store->getInt("kills"), 0);
    EXPECT_EQ(MatchWorld::field(m.gm(), "endStart"), true);

    // With the frame above this makes 147 frames, or 2.45 s, and the 6 below bring it to 2.55 s.
    // The two checks thus pin the wait to about 2.5 s from both sides.
    m.frames(146); // about 2.45 s into the wait
    EXPECT_EQ(m.world.sceneName(), "1");
    m.frames(6);
    EXPECT_EQ(m.world.sceneName(), "Reward");
}

TEST(GameManagerEnd, APlayerSunkWithOneRivalAfloatIsSecond) {
    MatchWorld m;
    ASSERT_TRUE(m.load("1"));
    m.frames(3);
    std::vector<game::Controll*> bots = m.bots();
    ASSERT_EQ(bots.size(), 3u);
    MatchWorld::sink(bots[0]);
    MatchWorld::sink(bots[1]);
    m.frames(2);
    EXPECT_EQ(m.world.sceneName(), "1");
    EXPECT_FLOAT_EQ(m.gm().timerEnd, 0.f) << "two ships afloat: the match goes on";

    MatchWorld::sink(m.player());
    // The player's sinking starts the end timer itself, before a frame has run. A value above zero
    // is what marks the wait as begun.
    EXPECT_FLOAT_EQ(m.gm().timerEnd, 0.01f);
    m.frames(1);
    EXPECT_EQ(m.store->getInt("place"), 2);
}

TEST(GameManagerEnd, PlaceByShipsAfloatAndWhetherThePlayerIsAmongThem) {
    struct Case {
        bool playerAfloat;
        int32_t afloat; // numerPlayers when the result is saved
        int32_t place;
    };
    // With the player afloat the place is the number of ships afloat, but at least 1. With the
    // player sunk it is at least 2, and 5 afloat still gives 5, not 6.
    const Case cases[] = {{true, 1, 1}, {true, 0, 1}, {true, 4, 4}, {false, 1, 2}, {false, 0, 2}, {false, 5, 5}};
    for (const Case& c : cases) {
        MatchWorld m;
        ASSERT_TRUE(m.load("1"));
        m.frames(3);
        // Sinking changes numerPlayers by itself, so it has to come before the line that sets the
        // count for the case.
        if (!c.playerAfloat) MatchWorld::sink(m.player());
        m.gm().numerPlayers = c.afloat;
        m.gm().numerKills = 3;
        m.gm().LevelFinish("SaveParams");
        EXPECT_EQ(m.store->getInt("place"), c.place) << c.playerAfloat << " " << c.afloat;
        EXPECT_EQ(m.store->getInt("kills"), 3);
    }
}

TEST(GameManagerEnd, LeavingSavesThePlaceAndLoadsTheRewardInTheSameFrame) {
    MatchWorld m;
    ASSERT_TRUE(m.load("1"));
    m.frames(3);
    m.gm().leave = 1;
    // Already past the wait of about 2.5 s, so the same frame that notices the end and saves the
    // place also loads the reward.
    m.gm().timerEnd = 2.51f; // what the exit button writes
    m.frames(1);
    EXPECT_EQ(m.store->getInt("place"), 4) << "four ships afloat, the player's included";
    EXPECT_EQ(m.world.sceneName(), "Reward");
}

TEST(GameManagerEnd, APlayerSunkDuringTheWaitRestartsItButKeepsTheSavedPlace) {
    MatchWorld m;
    ASSERT_TRUE(m.load("1"));
    m.frames(3);
    for (game::Controll* bot : m.bots()) MatchWorld::sink(bot);
    // The first of these frames notices the end and saves place 1. The rest only run the wait.
    m.frames(60); // a second into the wait
    ASSERT_EQ(m.store->getInt("place"), 1);

    MatchWorld::sink(m.player()); // the zone, say
    EXPECT_FLOAT_EQ(m.gm().timerEnd, 0.01f);
    EXPECT_EQ(m.gm().numerPlayers, 0);
    // Without the restart "Reward" would have loaded half a second ago, so still being in scene
    // "1" proves that the wait began again.
    m.frames(120); // 3 s after the first end, 2 s after the restart
    EXPECT_EQ(m.world.sceneName(), "1");
    // Saving again now, with the player sunk and no ship afloat, would have written 2.
    EXPECT_EQ(m.store->getInt("place"), 1) << "the result is saved once";
    // 160 frames since the restart, about 2.67 s, which is past the wait.
    m.frames(40);
    EXPECT_EQ(m.world.sceneName(), "Reward");
}

TEST(GameManagerEnd, TheTutorialIsNotEndedHere) {
    MatchWorld m;
    ASSERT_TRUE(m.load("0"));
    m.frames(3);
    // A running timer and no rivals would end a real battle. The 4 s below are far longer than the
    // wait, so nothing of the kind happens in the tutorial.
    m.gm().timerEnd = 1.f;
    for (game::Controll* bot : m.bots()) MatchWorld::sink(bot);
    m.frames(240);
    EXPECT_EQ(m.world.sceneName(), "0");
    EXPECT_EQ(m.store->getInt("place"), 0) << "nothing saved";
    EXPECT_EQ(MatchWorld::field(m.gm(), "endStart"), false);
}

TEST(GameManagerEnd, StagesLoadTheirScenesAndUnknownOnesDoNothing) {
    struct Case {
        const char* stage;
        const char* sceneAfter;
    };
    // Stage names are matched with their case: "endscene" is unknown and leaves scene "0" loaded,
    // as the empty name does.
    for (const Case& c : {Case{"EndScene", "Reward"}, Case{"EndTutorial", "1"}, Case{"endscene", "0"}, Case{"", "0"}}) {
        MatchWorld m;
        ASSERT_TRUE(m.load("0"));
        m.frames(2);
        m.gm().LevelFinish(c.stage);
        m.frames(1);
        EXPECT_EQ(m.world.sceneName(), c.sceneAfter) << c.stage;
        // These stages load scenes and save no result. That is the work of "SaveParams".
        EXPECT_EQ(m.store->getInt("place"), 0) << c.stage;
    }
}

TEST(GameManagerEnd, ReportValuesByPlaceAndLeaving) {
    struct Case {
        int32_t place;
        int32_t leave;
        float timer;
        const char* result;
        int32_t progress;
        int32_t time;
    };
    // Places 0 and 1 win with progress 100. The others fit 109 - 11 * place: 2 gives 87, 5 gives
    // 54, and 10 gives -1, as nothing stops it at zero. Leaving changes the result word but not
    // the progress, and the time drops its fraction, 61.9 becoming 61.
    const Case cases[] = {
        {1, 0, 61.9f, "win", 100, 61}, {0, 0, 0.f, "win", 100, 0},   {2, 0, 10.f, "lose", 87, 10},
        {5, 0, 1.f, "lose", 54, 1},    {9, 0, 1.f, "lose", 10, 1},   {10, 0, 1.f, "lose", -1, 1},
        {1, 1, 5.5f, "leave", 100, 5}, {4, 1, 5.5f, "leave", 65, 5},
    };
    for (const Case& c : cases) {
        const game::BattleResult r = game::battleResult(c.place, c.leave, c.timer);
        EXPECT_EQ(r.result, c.result) << c.place;
        EXPECT_EQ(r.progress, c.progress) << c.place;
        EXPECT_EQ(r.time, c.time) << c.place;
    }
}

// ---------------------------------------------------------------- experience

TEST(GameManagerExp, BarrelsFillTheBarAndTheThirdRaisesTheLevel) {
    MatchWorld m;
    ASSERT_TRUE(m.load("1"));
    m.frames(2);
    game::GameManager& gm = m.gm();
    // At level 0 the gain factor is 1, so the whole 40 arrives.
    gm.GetExp(40);
    EXPECT_FLOAT_EQ(MatchWorld::field(gm, "exp").get<float>(), 40.f);
    EXPECT_EQ(m.log.last(1).front(), "1") << "the gain factor is logged alone";
    gm.GetExp(40);
    EXPECT_FLOAT_EQ(MatchWorld::field(gm, "exp").get<float>(), 80.f);
    // Counted before the level is raised, to show that the panel found below comes from the third
    // gain.
    EXPECT_EQ(m.world.find("Canvas")->transform().children().size(), 5u) << "no panel yet";

    gm.GetExp(40); // 120: a level, the excess 20 lost
    EXPECT_FLOAT_EQ(MatchWorld::field(gm, "exp").get<float>(), 0.f);
    EXPECT_EQ(MatchWorld::field(gm, "level"), 1);
    EXPECT_EQ(m.label("textLevel"), "LEVEL 1");
    // No frame has run since the gain, so the panel must be made within GetExp itself.
    eng::GameObject* panel = m.world.find("SkillPanel").get();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->transform().parent(), m.world.find("Canvas"));
    EXPECT_EQ(panel->transform().localPosition(), glm::vec3(0.f));
    EXPECT_EQ(panel->transform().localScale(), glm::vec3(1.f));

    gm.GetExp(40); // level 1: factor 0.94
    EXPECT_EQ(m.log.last(1).front(), "0.94");
    // 40 * 0.94 = 37.6, counted from the bar that the new level emptied.
    EXPECT_NEAR(MatchWorld::field(gm, "exp").get<float>(), 37.6f, 1e-4f);
}

TEST(GameManagerExp, TheGainFactorBottomsOutAtLevelTen) {
    struct Case {
        int32_t level;
        const char* logged;
        float expFrom100;
    };
    // The factor falls by 0.06 a level: 1 - 5 * 0.06 = 0.7 and 1 - 10 * 0.06 = 0.4. At level 25
    // the same sum would be negative, but 0.4 is kept.
    for (const Case& c : {Case{5, "0.7", 70.f}, Case{10, "0.4", 40.f}, Case{25, "0.4", 40.f}}) {
        MatchWorld m;
        ASSERT_TRUE(m.load("1"));
        m.frames(1);
        // Sets the level directly. Reaching it by gains would also fill the log and open a panel
        // for each level.
        MatchWorld::setField(m.gm(), "level", c.level);
        m.gm().GetExp(100);
        EXPECT_EQ(m.log.last(1).front(), c.logged) << c.level;
        EXPECT_NEAR(MatchWorld::field(m.gm(), "exp").get<float>(), c.expFrom100, 1e-4f) << c.level;
        EXPECT_EQ(MatchWorld::field(m.gm(), "level"), c.level);
    }
}

TEST(GameManagerExp, WithTheDebugFlagEveryGainIsALevel) {
    MatchWorld m;
    m.store->setInt("Exp", 1);
    ASSERT_TRUE(m.load("1"));
    m.frames(2);
    m.gm().GetExp(0.5f);
    // Even a gain of nothing raises the level while the flag is set, so the two calls make level
    // 2.
    m.gm().GetExp(0.f);
    EXPECT_EQ(MatchWorld::field(m.gm(), "level"), 2);
    EXPECT_EQ(m.label("textLevel"), "LEVEL 2");
    size_t panels = 0;
    // The children are counted because a search by name would give a single panel and could not
    // show that a second was added beside the first.
    for (const eng::ObjectRef& c : m.world.find("Canvas")->transform().children())
        if (c->name() == "SkillPanel") ++panels;
    EXPECT_EQ(panels, 2u);
}

TEST(GameManagerExp, TheTutorialCountsNoExperience) {
    MatchWorld m;
    ASSERT_TRUE(m.load("0"));
    m.frames(2);
    // The gain factor is logged for each counted gain, so an unchanged line count shows that
    // GetExp turned back before that.
    const uint64_t linesBefore = m.log.written();
    m.gm().GetExp(500);
    EXPECT_FLOAT_EQ(MatchWorld::field(m.gm(), "exp").get<float>(), 0.f);
    EXPECT_EQ(MatchWorld::field(m.gm(), "level"), 0);
    EXPECT_EQ(m.log.written(), linesBefore);
    EXPECT_FALSE(m.world.find("SkillPanel"));
}

// ---------------------------------------------------------------- counters and buttons

TEST(GameManagerCounters, KillsAndShipsAfloatAreAddedAndShown) {
    MatchWorld m;
    ASSERT_TRUE(m.load("1"));
    m.frames(2);
    m.gm().SetKills(1);
    // The argument is added to the count and does not replace it: 1 + 2 = 3.
    m.gm().SetKills(2);
    EXPECT_EQ(m.gm().numerKills, 3);
    EXPECT_EQ(m.label("t_kills"), "3");
    m.gm().SetPlayers(-1);
    EXPECT_EQ(m.gm().numerPlayers, 3);
    EXPECT_EQ(m.label("t_players"), "3");
}

TEST(GameManagerButtons, AutoFireFollowsTheSavedSettingAndTheButtonFlipsIt) {
    MatchWorld m;
    m.store->setInt("Auto", 1);
    ASSERT_TRUE(m.load("1"));
    m.frames(2); // the player's first frame applies the setting
    const eng::Color green{0.f, 1.f, 0.f, 1.f};
    const eng::Color orange{1.f, 0.25f, 0.f, 1.f};
    // Finds the three widgets anew on each call, so the same check serves before and after a
    // press.
    auto colours = [&m] {
        return std::make_tuple(m.world.findComponent<eng::Label>("textAuto")->color,
                               m.world.findComponent<eng::Label>("Textaaa")->color,
                               m.world.findComponent<eng::Image>("ButtonAuto")->color);
    };
    ASSERT_NE(m.player(), nullptr);
    EXPECT_TRUE(m.player()->AutoAttack);
    EXPECT_EQ(m.label("textAuto"), "ON");
    EXPECT_EQ(colours(), std::make_tuple(green, green, green));

    // One press changes the saved setting, the ship and the widgets together, with no frame in
    // between.
    m.gm().ButtonAutoAttack();
    EXPECT_EQ(m.store->getInt("Auto"), 0);
    EXPECT_FALSE(m.player()->AutoAttack);
    EXPECT_EQ(m.label("textAuto"), "OFF");
    EXPECT_EQ(colours(), std::make_tuple(orange, orange, orange));

    m.gm().ButtonAutoAttack();
    EXPECT_EQ(m.store->getInt("Auto"), 1);
    EXPECT_TRUE(m.player()->AutoAttack);

    MatchWorld::sink(m.player());
    m.gm().ButtonAutoAttack();
    EXPECT_EQ(m.store->getInt("Auto"), 1) << "no ship, no change";
}

TEST(GameManagerButtons, TheFireButtonFiresOnlyOnceTheReloadHasPassed) {
    MatchWorld m;
    ASSERT_TRUE(m.load("1"));
    m.frames(2);
    game::Controll* player = m.player();
    ASSERT_NE(player, nullptr);
    // Seconds since the last volley. Firing sets it back to 0, so its value tells whether a press
    // fired.
    auto sinceVolley = [player] { return MatchWorld::field(*player, "atkDelayTemp").get<float>(); };

    m.gm().ButtonFire(); // attackDelay 2; the first press always fires
    EXPECT_FLOAT_EQ(sinceVolley(), 0.f);
    m.frames(60);
    m.gm().ButtonFire();
    EXPECT_NEAR(sinceVolley(), 1.f, 1e-3f) << "held back at 1 s";
    // 126 frames since the volley, or 2.1 s against a delay of 2. The press held back at 1 s must
    // not have restarted the count, or it would stand at 1.1 s here.
    m.frames(66);
    m.gm().ButtonFire();
    EXPECT_FLOAT_EQ(sinceVolley(), 0.f) << "fires at 2.1 s";

    MatchWorld::sink(player);
    m.gm().ButtonFire(); // no ship: nothing happens
    EXPECT_FALSE(m.gm().Character);
}

} // namespace

// GameManager::find answers what the search by name answers, after every way the remembered object
// can stop being the manager: destroyed, deactivated, renamed, or another scene loaded.
TEST(GameManagerFind, AnswersAsTheSearchByNameDoes) {
    MatchWorld m;
    ASSERT_TRUE(m.load("1"));
    m.frames(1);
    eng::World& w = m.world;
    eng::ObjectRef known;
    // Asks twice because the first call may have to search and remember in known, while the second
    // can answer from what was remembered. Both must agree with the plain search.
    const auto same = [&](const char* when) {
        EXPECT_EQ(game::GameManager::find(w, known), w.findComponent<game::GameManager>("GameManager")) << when;
        EXPECT_EQ(game::GameManager::find(w, known), w.findComponent<game::GameManager>("GameManager"))
            << when << ", asked again";
    };
    same("at the start");
    ASSERT_NE(game::GameManager::find(w, known), nullptr);
    // Kept apart from known, which moves on to the spare manager while this object is inactive.
    eng::GameObject* first = known.get();
    ASSERT_NE(first, nullptr);

    eng::ObjectRef spare = w.createObject("GameManager");
    // The flag tells the two managers apart: the check below finds it false and so knows that the
    // spare one was returned.
    spare->addComponent<game::GameManager>()->GameScene = false;
    first->setActive(false);
    same("deactivated, a spare one left");
    EXPECT_FALSE(game::GameManager::find(w, known)->GameScene);
    first->setActive(true);
    // The remembered spare is still alive and active here but no longer has the name, so find must
    // drop it and return to the first.
    spare->setName("Spare");
    same("the first back, the spare renamed");
    first->setName("Renamed");
    same("renamed, none left");
    EXPECT_EQ(game::GameManager::find(w, known), nullptr);
    // Named back before it is destroyed, so that destruction is what rules it out and not the
    // name.
    first->setName("GameManager");
    w.destroy(first->ref());
    m.frames(1);
    same("destroyed");
    // What known remembers now belongs to the scene being replaced. The new scene's manager has to
    // be found in its stead.
    ASSERT_TRUE(m.load("1"));
    m.frames(1);
    same("another scene");
    EXPECT_NE(game::GameManager::find(w, known), nullptr);
}
