#include "game/battle/ai.h"

#include "engine/core/field_access.h"
#include "engine/core/world.h"
#include "engine/physics/colliders.h"
#include "game/art/meshes.h"
#include "engine/store/key_value_store.h"
#include "game/battle/controll.h"
#include "game/battle/game_manager.h"
#include "game/register_types.h"
#include "tests/support/fixture_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

using game::AI;
using game::Controll;

constexpr float kFrame = 1.f / 60.f;           // seconds per simulated frame
const glm::vec3 kHero{0.f, 0.f, -200.f};       // the player's ship in the arena scene

// A level-like world on the bot fixtures: the match manager (inert), the player's ship, waypoints.
class AiTest : public ::testing::Test {
protected:
    void load(const char* scene, uint64_t seed = 7) {
        fixture_ = std::make_unique<test_support::FixtureWorld>(
            test_support::onFixture("ai", seed), test_support::registerEngineAndGameTypes, ":memory:", kLogLines);
        world_ = &fixture_->world();
        std::string error;
        ASSERT_TRUE(world_->loadSceneNow(scene, &error)) << error;
        world_->frame(kFrame); // the player's ship registers with the match manager
        hero_ = world_->findComponent<game::GameManager>("GameManager")->Character;
        ASSERT_TRUE(hero_);
    }

    // A bot as the match makes one: its controller adds the AI on its first frame. Returns once the AI
    // has started and found the player's ship.
    eng::ObjectRef spawnBot(const char* templateName, glm::vec3 at, float yaw = 0.f) {
        eng::ObjectRef bot = world_->instantiate(eng::TemplateRef{templateName}, at,
                                                 eng::Transform::fromEuler({0.f, yaw, 0.f}));
        EXPECT_TRUE(bot);
        for (int i = 0; i < 3; ++i) world_->frame(kFrame);
        EXPECT_NE(aiOf(bot), nullptr);
        return bot;
    }
    static AI* aiOf(eng::ObjectRef bot) { return bot ? bot->getComponent<AI>() : nullptr; }
    static Controll* ctrlOf(eng::ObjectRef ship) { return ship ? ship->getComponent<Controll>() : nullptr; }
    static float privateFloat(AI* ai, const char* field) {
        return eng::readField(*ai, *ai->type()->field(field)).get<float>();
    }
    static eng::ObjectRef battlePoint(AI* ai) {
        const std::string name = eng::readField(*ai, *ai->type()->field("pivotHero")).get<std::string>();
        EXPECT_EQ(name, "PivotAI");
        return ai->object().world().find("PivotAI");
    }
    void run(float seconds, float dt = kFrame) {
        for (float t = 0.f; t < seconds - 1e-4f; t += dt) world_->frame(dt);
    }
    eng::ObjectRef island(glm::vec3 at, float radius) {
        eng::ObjectRef o = world_->createObject("Rock");
        o->transform().setPosition(at);
        auto* c = o->addComponent<eng::CylinderCollider>();
        c->radius = radius;
        c->height = 10.f;
        return o;
    }

    eng::Log& log() { return fixture_->log(); }

    static constexpr size_t kLogLines = 20000; // a long fight's probe lines stay readable
    std::unique_ptr<test_support::FixtureWorld> fixture_; // made by load(): the seed is per test
    eng::World* world_ = nullptr;                          // fixture_'s world
    eng::ObjectRef hero_; // the player's ship
};

bool isWaypoint(eng::ObjectRef o) { return o && o->tag() == "Pivot"; }
bool isBattlePoint(eng::ObjectRef o) { return o && o->name() == "PivotAI"; }

// ---- battle and fire by distance

TEST_F(AiTest, FightsAndFiresOnlyStrictlyInsideFortyUnits) {
    struct Case {
        float distance;
        bool fights;
    };
    for (const Case c : {Case{40.f, false}, Case{39.9f, true}, Case{60.f, false}, Case{10.f, true}}) {
        SCOPED_TRACE(c.distance);
        load("arena");
        eng::ObjectRef bot = spawnBot("ai_bot", kHero + glm::vec3(c.distance, 0.f, 0.f));
        ASSERT_FLOAT_EQ(glm::distance(bot->transform().position(), kHero), c.distance);
        for (int i = 0; i < 120; ++i) {
            world_->frame(kFrame);
            EXPECT_EQ(ctrlOf(bot)->AutoAttack, c.fights) << "frame " << i;
        }
        EXPECT_EQ(isBattlePoint(aiOf(bot)->Target), c.fights);
        EXPECT_EQ(isWaypoint(aiOf(bot)->Target), !c.fights);
    }
}

TEST_F(AiTest, BattlePointScattersAroundTheShipFought) {
    struct Case {
        const char* name;
        bool ownTarget; // the bot's cannons hold another ship, which anchors the point
    };
    for (const Case c : {Case{"no target: the player's ship", false}, Case{"its own target", true}}) {
        SCOPED_TRACE(c.name);
        load("arena");
        eng::ObjectRef bot = spawnBot("ai_bot", kHero + glm::vec3(30.f, 0.f, 0.f));
        eng::ObjectRef anchor = hero_;
        if (c.ownTarget) {
            anchor = world_->instantiate(eng::TemplateRef{"ai_bot"}, kHero + glm::vec3(30.f, 0.f, 12.f));
            ctrlOf(bot)->attackRange = 20.f; // keeps that ship as its target
            ctrlOf(bot)->targetPlayer = anchor;
        }
        const glm::vec3 centre = anchor->transform().position();
        eng::ObjectRef point = battlePoint(aiOf(bot));
        ASSERT_TRUE(point);
        glm::vec3 placedBefore = point->transform().position();
        std::set<std::pair<float, float>> spots;
        glm::vec2 widest{0.f}; // largest offset seen in x and in z
        for (int i = 0; i < 60 * 60; ++i) {
            world_->frame(kFrame);
            if (c.ownTarget) {
                ASSERT_EQ(ctrlOf(bot)->targetPlayer, anchor);
            }
            const glm::vec3 p = point->transform().position();
            // The point stood near the player's ship before the target was given; judge the new ones.
            if (p == placedBefore) continue;
            placedBefore = glm::vec3(1e9f);
            EXPECT_LE(std::fabs(p.x - centre.x), 4.51f);
            EXPECT_LE(std::fabs(p.z - centre.z), 4.51f);
            EXPECT_EQ(p.y, centre.y);
            spots.insert({p.x, p.z});
            widest = glm::max(widest, glm::vec2(std::fabs(p.x - centre.x), std::fabs(p.z - centre.z)));
        }
        EXPECT_GT(spots.size(), 10u);
        EXPECT_GT(widest.x, 3.5f); // spread over the whole square, not a part of it
        EXPECT_GT(widest.y, 3.5f);
    }
}

// Ten seconds of battle, five of pause in which the roaming rule steers, then battle again; the fire
// setting follows the distance alone.
TEST_F(AiTest, FightsInTenSecondPhasesWithFiveSecondPauses) {
    load("arena");
    eng::ObjectRef bot = spawnBot("ai_bot", kHero + glm::vec3(20.f, 0.f, 0.f));
    AI* ai = aiOf(bot);
    eng::ObjectRef point = battlePoint(ai);
    ASSERT_TRUE(point);

    glm::vec3 lastSpot = point->transform().position();
    int lastMove = -1; // frame of the last placement
    bool inPause = false, pauseSinceLastMove = false, roamedInPause = false, foughtAfterPause = false;
    int pauses = 0;
    for (int i = 0; i < 60 * 50; ++i) {
        world_->frame(kFrame);
        ASSERT_TRUE(ctrlOf(bot)->AutoAttack);
        const float battle = privateFloat(ai, "timerBattle");
        EXPECT_LE(battle, 10.f);

        const glm::vec3 spot = point->transform().position();
        if (spot != lastSpot) {
            // Placed in battle only; the frame that ends a phase may still place it before the pause.
            EXPECT_TRUE(battle >= 0.f || battle == -5.f) << "the battle point moved during a pause";
            if (lastMove >= 0) {
                const float gap = static_cast<float>(i - lastMove) * kFrame;
                if (pauseSinceLastMove) {
                    EXPECT_GE(gap, 5.f);
                } else {
                    EXPECT_GE(gap, 1.01f - kFrame);
                    EXPECT_LE(gap, 3.99f + kFrame);
                }
            }
            lastMove = i;
            lastSpot = spot;
            pauseSinceLastMove = false;
        }

        if (battle < 0.f) {
            if (!inPause) ++pauses;
            inPause = pauseSinceLastMove = true;
            // During the pause the bot keeps to the battle point only until its waypoint time is up
            // (the frame that ends the phase does not roam yet).
            if (!isBattlePoint(ai->Target)) {
                roamedInPause = true;
            } else if (battle != -5.f) {
                EXPECT_GT(privateFloat(ai, "timer"), 0.f);
            }
        } else {
            if (inPause && isBattlePoint(ai->Target)) foughtAfterPause = true;
            inPause = false;
        }
    }
    EXPECT_GE(pauses, 2);
    EXPECT_TRUE(roamedInPause);
    EXPECT_TRUE(foughtAfterPause);
}

// ---- roaming

TEST_F(AiTest, AWaypointHoldsTheBotForWholeSecondsFromSixToNineteen) {
    load("arena");
    eng::ObjectRef bot = spawnBot("ai_bot", {0.f, 0.f, 0.f}); // 200 units from the player's ship
    AI* ai = aiOf(bot);
    constexpr float kDt = 0.05f; // coarse frames: the holds are counted in whole frames anyway
    std::set<int> drawn;
    int lastDraw = -1;    // frame of the last draw
    float lastValue = 0.f; // seconds it was drawn for
    float previous = privateFloat(ai, "timer");
    for (int i = 0; i < 20 * 4000; ++i) {
        world_->frame(kDt);
        ASSERT_TRUE(isWaypoint(ai->Target));
        EXPECT_FALSE(ctrlOf(bot)->AutoAttack);
        const float timer = privateFloat(ai, "timer");
        if (timer > previous) { // a draw this frame: read before any time is taken off
            ASSERT_EQ(timer, std::floor(timer));
            ASSERT_GE(timer, 6.f);
            ASSERT_LE(timer, 19.f);
            drawn.insert(static_cast<int>(timer));
            if (lastDraw >= 0) {
                EXPECT_NEAR(static_cast<float>(i - lastDraw) * kDt, lastValue, kDt + 1e-3f);
            }
            lastDraw = i;
            lastValue = timer;
        }
        previous = timer;
    }
    EXPECT_EQ(drawn.size(), 14u); // every whole second from 6 to 19 comes up
}

// ---- the probes

struct ProbeCase {
    const char* name;
    std::vector<glm::vec3> rocks; // centres of round rocks, radius 0.5, around a bot at the origin facing +z
    int32_t code;
    enum Steer { Seek, Starboard, Port, Keep, Escape } steer;
    float escapeSide; // for Escape: sign of x of the way out (port is -x)
};

void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.name; }

// Along the bow diagonals (forward ± 0.7 × right, normalised) at distance d.
glm::vec3 portBow(float d) { return d * glm::normalize(glm::vec3(-0.7f, 0.f, 1.f)); }
glm::vec3 starboardBow(float d) { return d * glm::normalize(glm::vec3(0.7f, 0.f, 1.f)); }

class ProbeTest : public AiTest, public ::testing::WithParamInterface<ProbeCase> {};

TEST_P(ProbeTest, SteersByWhatTheRaysMeet) {
    const ProbeCase& c = GetParam();
    load("arena");
    eng::ObjectRef bot = spawnBot("ai_bot", {0.f, 0.f, 0.f}); // far from the player's ship: roaming
    AI* ai = aiOf(bot);
    for (glm::vec3 at : c.rocks) island(at, 0.5f);
    const glm::vec2 before{12.f, 34.f};
    ai->targetPos = before;
    const uint64_t mark = log().written();
    world_->frame(world_->time().step); // one physics step: the rocks are in the ray world

    EXPECT_EQ(ai->wayway, c.code);
    const glm::vec3 goal = ai->Target->transform().position();
    switch (c.steer) {
    case ProbeCase::Seek: EXPECT_EQ(ai->targetPos, glm::vec2(100.f * goal.x, 100.f * goal.z)); break;
    case ProbeCase::Starboard: EXPECT_EQ(ai->targetPos, glm::vec2(70.f, 0.f)); break;
    case ProbeCase::Port: EXPECT_EQ(ai->targetPos, glm::vec2(-70.f, 0.f)); break;
    case ProbeCase::Keep: EXPECT_EQ(ai->targetPos, before); break;
    case ProbeCase::Escape:
        EXPECT_LT(ai->targetPos.y, -1.f);                       // astern
        EXPECT_GT(ai->targetPos.x * c.escapeSide, 1.f);         // toward the roomier side
        EXPECT_NEAR(glm::length(ai->targetPos), 100.f, 1e-3f);  // same scale as the seek vector
        break;
    }

    uint64_t next = 0;
    const std::vector<std::string> lines = log().since(mark, &next);
    const std::string way = "Bot way:" + std::to_string(c.code) + "  (";
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(way, 0) == 0; }), 1);
    const std::string bang = "!!!!!!!!!!!!!!!!!!!!!!!!!!!!" + std::to_string(c.code) + "  (-0.70, 0.00, 1.00)";
    const bool banged = std::find(lines.begin(), lines.end(), bang) != lines.end();
    EXPECT_EQ(banged, c.code == 4 || c.code == 7);
    if (c.code == 2) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), "Bot way:2  (70.00, 0.00)"), lines.end());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rays, ProbeTest,
    ::testing::Values(
        ProbeCase{"clear", {}, 0, ProbeCase::Seek, 0.f},
        ProbeCase{"port bow at 4", {portBow(4.f)}, 2, ProbeCase::Starboard, 0.f},
        ProbeCase{"starboard bow at 4", {starboardBow(4.f)}, 4, ProbeCase::Port, 0.f},
        ProbeCase{"ahead at 8", {{0.f, 0.f, 8.f}}, 3, ProbeCase::Keep, 0.f},
        ProbeCase{"ahead at 10 is out of reach", {{0.f, 0.f, 10.f}}, 0, ProbeCase::Seek, 0.f},
        ProbeCase{"port bow at 6 is out of reach", {portBow(6.f)}, 0, ProbeCase::Seek, 0.f},
        ProbeCase{"ahead and port bow", {{0.f, 0.f, 8.f}, portBow(4.f)}, 5, ProbeCase::Starboard, 0.f},
        ProbeCase{"ahead and starboard bow", {{0.f, 0.f, 8.f}, starboardBow(4.f)}, 7, ProbeCase::Port, 0.f},
        ProbeCase{"both bows", {portBow(4.f), starboardBow(4.f)}, 6, ProbeCase::Keep, 0.f},
        ProbeCase{"boxed in, more room to port", {{0.f, 0.f, 8.f}, portBow(4.5f), starboardBow(2.5f)}, 9,
                  ProbeCase::Escape, -1.f},
        ProbeCase{"boxed in, more room to starboard", {{0.f, 0.f, 8.f}, portBow(2.5f), starboardBow(4.5f)}, 9,
                  ProbeCase::Escape, 1.f}),
    [](const ::testing::TestParamInfo<ProbeCase>& info) {
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST_F(AiTest, ShipsOnLayerEightDoNotBlockTheProbes) {
    load("arena");
    eng::ObjectRef bot = spawnBot("ai_bot", {0.f, 0.f, 0.f});
    world_->instantiate(eng::TemplateRef{"ai_bot"}, glm::vec3(0.f, 0.f, 5.f)); // another hull right ahead
    world_->frame(world_->time().step);
    EXPECT_EQ(aiOf(bot)->wayway, 0);
}

// The trace head is kept between probes: it must follow both the probe code and a renamed ship.
TEST_F(AiTest, TraceHeadFollowsTheCodeAndTheShipsName) {
    load("arena");
    eng::ObjectRef bot = spawnBot("ai_bot", {0.f, 0.f, 0.f});
    const uint64_t mark = log().written();
    world_->frame(world_->time().step);
    ASSERT_EQ(aiOf(bot)->wayway, 0);
    bot->setName("Bo"); // shorter: a head kept from "Bot" must not survive as a prefix
    world_->frame(world_->time().step);
    island(portBow(4.f), 0.5f);
    world_->frame(world_->time().step);
    ASSERT_EQ(aiOf(bot)->wayway, 2);
    bot->setName("Raider");
    world_->frame(world_->time().step);

    uint64_t next = 0;
    std::vector<std::string> heads;
    for (const std::string& l : log().since(mark, &next))
        if (l.find(" way:") != std::string::npos) heads.push_back(l.substr(0, l.find("  (")));
    EXPECT_EQ(heads, (std::vector<std::string>{"Bot way:0", "Bo way:0", "Bo way:2", "Raider way:2"}));
}

// ---- the player's ship gone

TEST_F(AiTest, WaitsWithHeadingAndFireSettingOnceThePlayersShipIsGone) {
    load("arena");
    eng::ObjectRef bot = spawnBot("ai_bot", kHero + glm::vec3(25.f, 0.f, 0.f), 90.f);
    ctrlOf(bot)->mobility = 6.f; // it turns while the AI steers
    run(1.f);
    ASSERT_TRUE(ctrlOf(bot)->AutoAttack);
    const float headingBefore = bot->transform().eulerAngles().y;
    run(0.5f);
    ASSERT_NE(bot->transform().eulerAngles().y, headingBefore) << "the bot should be turning";

    world_->destroy(hero_);
    world_->frame(kFrame); // this frame may still finish a turn step begun before the frame's end
    const float heading = bot->transform().eulerAngles().y;
    const glm::vec2 steer = aiOf(bot)->targetPos;
    const int32_t code = aiOf(bot)->wayway;
    run(5.f);
    EXPECT_TRUE(ctrlOf(bot)->AutoAttack);
    EXPECT_EQ(bot->transform().eulerAngles().y, heading);
    EXPECT_EQ(aiOf(bot)->targetPos, steer);
    EXPECT_EQ(aiOf(bot)->wayway, code);
    EXPECT_FALSE(world_->findComponent<game::GameManager>("GameManager")->Character);
}

TEST_F(AiTest, ABotSunkTakesItsAiAndLeavesItsBattlePoint) {
    load("arena");
    eng::ObjectRef bot = spawnBot("ai_bot", kHero + glm::vec3(20.f, 0.f, 0.f));
    run(0.5f);
    ctrlOf(bot)->Death();
    run(0.5f);
    EXPECT_FALSE(bot);
    EXPECT_TRUE(world_->find("PivotAI")); // stays, empty, until the scene ends
}

// ---- islands

// Time the bot has spent within `radius` of where it is now, at the end of every frame: the longest
// such stay over the run.
struct StayTracker {
    float radius = 1.5f;            // world units
    std::vector<glm::vec3> trail;   // one sample per frame
    float longest = 0.f;            // seconds
    void add(glm::vec3 p, float dt) {
        trail.push_back(p);
        size_t k = trail.size() - 1;
        while (k > 0 && glm::distance(trail[k - 1], p) < radius) --k;
        longest = std::max(longest, static_cast<float>(trail.size() - 1 - k) * dt);
    }
};

TEST_F(AiTest, ABotSailingIntoABayGetsOutOfEveryCorner) {
    struct Start {
        glm::vec3 at;
        float yaw;
    };
    // From open water into the bay, and from inside it facing the back wall, a side wall and a corner.
    for (const Start s : {Start{{0.f, 0.f, -30.f}, 0.f}, Start{{5.f, 0.f, -10.f}, 10.f}, Start{{0.f, 0.f, 14.f}, 0.f},
                          Start{{-8.f, 0.f, 15.f}, 300.f}, Start{{8.f, 0.f, 10.f}, 45.f}, Start{{6.f, 0.f, 0.f}, 90.f}}) {
        SCOPED_TRACE(testing::Message() << "start " << s.at.x << "," << s.at.z << " heading " << s.yaw);
        load("bay");
        eng::ObjectRef bot = spawnBot("ai_sailor", s.at, s.yaw);
        StayTracker stay;
        std::set<int32_t> codes;
        for (int i = 0; i < 60 * 60; ++i) {
            world_->frame(kFrame);
            stay.add(bot->transform().position(), kFrame);
            codes.insert(aiOf(bot)->wayway);
        }
        EXPECT_LT(stay.longest, 3.f);
        EXPECT_TRUE(codes.count(9)) << "the run never boxed the bot in";
    }
}

TEST_F(AiTest, ABotSailsThroughANarrowChannel) {
    struct Start {
        glm::vec3 at;
        float yaw;
    };
    for (const Start s : {Start{{0.f, 0.f, -10.f}, 0.f}, Start{{3.f, 0.f, -5.f}, 20.f}, Start{{-8.f, 0.f, -12.f}, 0.f},
                          Start{{0.f, 0.f, 30.f}, 90.f}}) {
        SCOPED_TRACE(testing::Message() << "start " << s.at.x << "," << s.at.z << " heading " << s.yaw);
        load("channel");
        eng::ObjectRef bot = spawnBot("ai_sailor", s.at, s.yaw);
        StayTracker stay;
        float farthest = -1000.f;
        for (int i = 0; i < 60 * 40; ++i) {
            world_->frame(kFrame);
            const glm::vec3 p = bot->transform().position();
            stay.add(p, kFrame);
            farthest = std::max(farthest, p.z);
        }
        EXPECT_LT(stay.longest, 3.f);
        EXPECT_GT(farthest, 62.f); // out of the far end
    }
}

// The AI steers once a frame; its turn follows frame time, so a faster screen does not turn it faster.
TEST_F(AiTest, TurnsTheSameAngleInTwoSecondsAtThirtySixtyAndOneHundredFortyFourFrames) {
    const float rates[] = {30.f, 60.f, 144.f};
    std::vector<float> turned;
    for (const float fps : rates) {
        SCOPED_TRACE(fps);
        load("arena");
        // Heading north with waypoint A straight off the starboard beam, far from the player's ship.
        eng::ObjectRef bot = spawnBot("ai_sailor", {0.f, 0.f, 60.f}, 0.f);
        bot->transform().setPosition({0.f, 0.f, 60.f});
        bot->transform().setEulerAngles({0.f, 0.f, 0.f});
        aiOf(bot)->Target = world_->find("WaypointA");
        run(2.f, 1.f / fps);
        EXPECT_TRUE(aiOf(bot)->Target == world_->find("WaypointA")) << "kept its waypoint";
        turned.push_back(bot->transform().eulerAngles().y);
    }
    EXPECT_GT(turned[1], 20.f) << "the bot turned at all";
    EXPECT_LT(turned[1], 85.f) << "still turning after 2 s, so the rates can differ";
    for (const float t : turned) EXPECT_NEAR(t, turned[1], 0.05f * turned[1]);
}

// Bots circle a waypoint they cannot reach: every waypoint of the shipped levels (and of the
// tutorial) lies in open water, at least the longest hull's length clear of every island.
TEST(ShippedWaypoints, EveryWaypointLiesAShipsLengthClearOfEveryIsland) {
    const float shipLength = game::art::hullLength(5); // the longest hull, world units
    for (const char* scene : {"0", "1", "2", "3"}) {
        SCOPED_TRACE(testing::Message() << "scene " << scene);
        test_support::FixtureWorld fixture(test_support::onShippedContent());
        eng::World& world = fixture.world();
        std::string error;
        ASSERT_TRUE(world.loadSceneNow(scene, &error)) << error;
        struct Island {
            glm::vec2 centre; // world x, z
            float radius;     // world units
        };
        std::vector<Island> islands;
        world.forEachObject([&](eng::GameObject& o) {
            if (const auto* c = o.getComponent<eng::CylinderCollider>()) {
                const glm::vec3 scale = o.transform().lossyScale();
                const glm::vec3 at = o.transform().position() + c->center;
                islands.push_back({{at.x, at.z}, c->radius * std::max(std::fabs(scale.x), std::fabs(scale.z))});
            }
        });
        ASSERT_FALSE(islands.empty());
        const std::vector<eng::ObjectRef> waypoints = world.findAllWithTag("Pivot");
        ASSERT_GE(waypoints.size(), 6u);
        for (const eng::ObjectRef& w : waypoints) {
            const glm::vec3 p = w->transform().position();
            for (const Island& i : islands)
                EXPECT_GE(glm::distance(glm::vec2(p.x, p.z), i.centre) - i.radius, shipLength)
                    << w->name() << " at " << p.x << "," << p.z;
        }
    }
}

} // namespace
