// Cannon racks, their cannons, projectiles and islands, run headless on a small fixture battle: one
// ship "Hawk" (stats set per test before its first frame; its own controller switched off), a
// target, an island and a plain floating buoy.
#include "engine/audio/audio_source.h"
#include "engine/core/field_access.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/store/key_value_store.h"
#include "game/battle/bullet.h"
#include "game/battle/cannons.h"
#include "game/battle/controll.h"
#include "game/battle/on_cannon.h"
#include "game/register_types.h"
#include "tests/support/fixture_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kDt = 1.f / 60.f; // one frame, seconds

// Independent of the game's helpers: signed degrees from a to b in (-180, 180].
float turn(float a, float b) {
    float d = std::fmod(b - a, 360.f);
    if (d < 0.f) d += 360.f;
    return d > 180.f ? d - 360.f : d;
}

float bearingDeg(glm::vec3 from, glm::vec3 to) { return glm::degrees(std::atan2(to.x - from.x, to.z - from.z)); }

float horizontal(glm::vec3 a, glm::vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Which cannons of the rack a test keeps, by the ship's counts.
struct Loadout {
    int32_t cannons = 0;       // broadside cannons kept
    bool cnippel = false;      // chain-shot cannons at all
    int32_t cnippelCount = 0;  // chain-shot cannons kept
    bool backMine = false;     // mine launchers at all
    int32_t backMineCount = 0; // mine launchers kept
};

constexpr Loadout kOneBroadside{1, false, 0, false, 0};
constexpr Loadout kOneChain{0, true, 1, false, 0};
constexpr Loadout kOneMine{0, false, 0, true, 1};

// Everything one battle needs, owned in the order they must outlive each other.
struct Battle {
    Battle() { loaded = world.loadSceneNow("battle", &error); }
    test_support::FixtureWorld fixture{"cannons"}; // world, in-memory store and log
    eng::World& world = fixture.world();           // the battle under test
    bool loaded = false;                       // the fixture scene loaded
    std::string error;                         // why it did not
};

class CannonsTest : public ::testing::Test {
protected:
    void SetUp() override { fresh(); }

    // A new battle in place of the old one (table cases each start clean).
    void fresh() {
        battle_.reset();
        battle_ = std::make_unique<Battle>();
        world_ = &battle_->world;
        ASSERT_TRUE(battle_->loaded) << battle_->error;
    }

    eng::World& world() { return *world_; }
    eng::GameObject& ship() { return *world_->find("Hawk").get(); }
    game::Controll& stats() { return *ship().getComponent<game::Controll>(); }
    game::Cannons& rack() { return *ship().findPath("Rack")->getComponent<game::Cannons>(); }
    eng::ObjectRef cannonRef(const std::string& name) { return ship().findPath("Rack/" + name); }
    eng::GameObject& cannon(const std::string& name) { return *cannonRef(name).get(); }
    eng::GameObject& target() { return *world_->find("Target").get(); }

    // Sets the counts, then runs the first frame, in which the rack prunes itself.
    void start(const Loadout& l) {
        game::Controll& s = stats();
        s.cannons = l.cannons;
        s.cnippel = l.cnippel;
        s.cnippelCount = l.cnippelCount;
        s.backMine = l.backMine;
        s.backMineCount = l.backMineCount;
        step();
    }
    void step(int frames = 1) {
        for (int k = 0; k < frames; ++k) world_->frame(kDt);
    }
    void runFor(float seconds) { step(static_cast<int>(std::ceil(seconds / kDt))); }

    // Puts the target `distance` away from the cannon at `offset` degrees off the ship's heading.
    void placeTarget(const std::string& cannonName, float offset, float distance = 100.f) {
        const float heading = glm::radians(ship().transform().eulerAngles().y + offset);
        const glm::vec3 c = cannon(cannonName).transform().position();
        target().transform().setPosition(c + distance * glm::vec3(std::sin(heading), 0.f, std::cos(heading)));
    }
    void aimAtTarget() { rack().SetTargetCannons(world_->find("Target")); }

    // Muzzle effects hang under their cannon: one per shot, and they stay.
    size_t shotsFrom(const std::string& name) {
        size_t n = 0;
        for (const eng::ObjectRef& c : cannon(name).transform().children())
            if (c && c->tag() == "FxMuzzle") ++n;
        return n;
    }
    std::vector<eng::ObjectRef> tagged(const char* tag) { return world_->findAllWithTag(tag); }

    // Steps until a projectile exists (at most `seconds`); the first one found, or absent.
    eng::ObjectRef awaitProjectile(float seconds = 1.f) {
        for (int k = 0; k * kDt < seconds; ++k) {
            step();
            auto found = tagged("Bullet");
            if (!found.empty()) return found.front();
        }
        return {};
    }

    std::unique_ptr<Battle> battle_; // the current battle
    eng::World* world_ = nullptr;    // battle_'s world
};

// ---- pruning

struct PruneCase {
    Loadout loadout;
    std::vector<std::string> kept; // the rack's children after the first frame, in order
};

TEST_F(CannonsTest, FirstFrameKeepsOnlyWhatTheShipsCountsAllow) {
    const std::vector<PruneCase> cases = {
        {{4, true, 2, true, 1}, {"1", "2", "3", "4", "cnippelCannon", "cnippelCannon2", "mineCannon"}},
        {{10, false, 3, false, 3}, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
        {{0, true, 0, true, 3}, {"mineCannon", "mineCannon2", "mineCannon3"}},
        {{2, true, 3, false, 0}, {"1", "2", "cnippelCannon", "cnippelCannon2", "cnippelCannon3"}},
    };
    for (const PruneCase& c : cases) {
        fresh();
        start(c.loadout);
        std::vector<std::string> kept;
        for (const eng::ObjectRef& child : ship().findPath("Rack")->transform().children())
            if (child) kept.push_back(child->name());
        EXPECT_EQ(kept, c.kept) << "cannons " << c.loadout.cannons;
    }
}

// ---- salvos

TEST_F(CannonsTest, BroadsideSalvoFiresNumberShotsAtLeastOnceWithSpacedDelays) {
    const std::vector<std::pair<int32_t, size_t>> cases = {{3, 3}, {1, 1}, {0, 1}, {-2, 1}};
    for (const auto& [numberShots, expected] : cases) {
        fresh();
        start(kOneBroadside);
        stats().numberShots = numberShots;
        aimAtTarget();
        rack().Fire();
        std::vector<float> shotTimes;
        float t = 0.f;
        for (int k = 0; k < 240; ++k) {
            const size_t before = shotsFrom("1");
            step();
            t += kDt;
            if (shotsFrom("1") > before) shotTimes.push_back(t);
        }
        ASSERT_EQ(shotTimes.size(), expected) << "numberShots " << numberShots;
        EXPECT_GE(shotTimes[0], 0.001f);
        EXPECT_LE(shotTimes[0], 0.299f + kDt + 1e-4f);
        for (size_t i = 1; i < shotTimes.size(); ++i) {
            const float gap = shotTimes[i] - shotTimes[i - 1];
            EXPECT_GE(gap, 0.351f - 1e-4f) << "shot " << i;
            EXPECT_LE(gap, 0.599f + kDt + 1e-4f) << "shot " << i;
        }
    }
}

TEST_F(CannonsTest, ArcCannonsFireOneShotPerVolleyWhateverNumberShots) {
    const std::vector<std::pair<Loadout, std::string>> cases = {{kOneChain, "cnippelCannon"},
                                                                {kOneMine, "mineCannon"}};
    for (const auto& [loadout, name] : cases) {
        fresh();
        start(loadout);
        stats().numberShots = 3;
        placeTarget(name, name == "mineCannon" ? 180.f : 0.f);
        aimAtTarget();
        step();
        rack().Fire();
        runFor(3.f);
        EXPECT_EQ(shotsFrom(name), 1u) << name;
    }
}

TEST_F(CannonsTest, VolleyDuringASalvoRestartsIt) {
    start(kOneBroadside);
    stats().numberShots = 3;
    aimAtTarget();
    rack().Fire();
    for (int k = 0; k < 60 && shotsFrom("1") == 0; ++k) step();
    ASSERT_EQ(shotsFrom("1"), 1u);
    rack().Fire(); // two shots of the first salvo were still pending
    runFor(3.f);
    EXPECT_EQ(shotsFrom("1"), 4u);
}

// The ship orders volleys as fast as its reload allows; a salvo of three outlasts the shortest
// reload, so each new order waits for the salvo in flight and every volley fires all its shots.
TEST_F(CannonsTest, TripleShotAtTheShortestReloadFiresEveryShotOfEveryVolley) {
    start(kOneBroadside);
    stats().numberShots = 3;
    stats().attackDelay = 1.f; // the floor of the reload skill
    aimAtTarget();
    const auto sinceVolley = [&] {
        return eng::readField(stats(), *stats().type()->field("atkDelayTemp")).get<float>();
    };
    // The fixture's controller is switched off, so the test runs its reload clock.
    const auto setSinceVolley = [&](float seconds) {
        std::string error;
        ASSERT_TRUE(eng::writeField(stats(), *stats().type()->field("atkDelayTemp"), seconds, nullptr, &error)) << error;
    };
    int volleys = 0;
    for (int k = 0; k < static_cast<int>(30.f / kDt); ++k) {
        const float before = sinceVolley();
        stats().DoFire(); // what AutoAttack does every frame
        if (sinceVolley() < before) ++volleys;
        setSinceVolley(sinceVolley() + kDt);
        step();
    }
    runFor(2.f); // the last salvo ends
    EXPECT_GE(volleys, 18) << "a volley at least every salvo's length (at most 1.5 s)";
    EXPECT_EQ(shotsFrom("1"), static_cast<size_t>(3 * volleys));
}

// ---- aiming and arcs

struct ArcCase {
    Loadout loadout;
    std::string cannon;
    float offset;       // target bearing off the ship's heading, degrees
    bool fires;         // a volley gives a shot
    float restLocalYaw; // local yaw after the aim when refused; ignored when it fires
};

TEST_F(CannonsTest, ArcCannonsFireOnlyInsideTheirArcAndRestWhenRefused) {
    const std::vector<ArcCase> cases = {
        {kOneChain, "cnippelCannon", 25.f, true, 0.f},   {kOneChain, "cnippelCannon", -25.f, true, 0.f},
        {kOneChain, "cnippelCannon", 40.f, false, 0.f},  {kOneChain, "cnippelCannon", -40.f, false, 0.f},
        {kOneMine, "mineCannon", 160.f, true, 0.f},      {kOneMine, "mineCannon", 200.f, true, 0.f},
        {kOneMine, "mineCannon", 140.f, false, 180.f},   {kOneMine, "mineCannon", 220.f, false, 180.f},
    };
    for (const ArcCase& c : cases) {
        fresh();
        ship().transform().setEulerAngles({0.f, 90.f, 0.f}); // local and world yaw differ
        start(c.loadout);
        placeTarget(c.cannon, c.offset);
        aimAtTarget();
        step();
        const float localYaw = cannon(c.cannon).transform().localEulerAngles().y;
        if (c.fires) EXPECT_NEAR(turn(localYaw, c.offset), 0.f, 0.05f) << c.cannon << " at " << c.offset;
        else EXPECT_NEAR(turn(localYaw, c.restLocalYaw), 0.f, 1e-3f) << c.cannon << " at " << c.offset;
        rack().Fire();
        runFor(1.f);
        EXPECT_EQ(shotsFrom(c.cannon), c.fires ? 1u : 0u) << c.cannon << " at " << c.offset;
    }
}

// The rest turn a refused arc cannon is put back to, bit for bit what setting its yaw writes: kept
// frame after frame, restored after something turned the cannon, and redone when its kind changes.
bool sameTurn(glm::quat a, glm::quat b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST_F(CannonsTest, RefusedArcCannonStaysAtExactlyItsRestTurn) {
    struct Case {
        Loadout loadout;
        std::string cannon;
        float outside; // a target bearing its arc refuses, degrees off the bow
        float restYaw; // its local rest yaw, degrees
    };
    for (const Case& c : {Case{kOneMine, "mineCannon", 90.f, 180.f}, Case{kOneChain, "cnippelCannon", 120.f, 0.f}}) {
        fresh();
        ship().transform().setEulerAngles({0.f, 90.f, 0.f});
        start(c.loadout);
        placeTarget(c.cannon, c.outside);
        aimAtTarget();
        eng::Transform& t = cannon(c.cannon).transform();
        const glm::quat rest = eng::Transform::fromEuler({0.f, c.restYaw, 0.f});
        for (int frame = 0; frame < 3; ++frame) {
            step();
            EXPECT_TRUE(sameTurn(t.localRotation(), rest)) << c.cannon << " frame " << frame;
        }
        t.setLocalEulerAngles({0.f, 45.f, 0.f}); // turned by something else
        step();
        EXPECT_TRUE(sameTurn(t.localRotation(), rest)) << c.cannon << " after a turn";
    }
    // A mine launcher made a chain-shot cannon rests ahead from then on, and refuses what lies astern.
    fresh();
    start(kOneMine);
    placeTarget("mineCannon", 90.f);
    aimAtTarget();
    step();
    auto* launcher = cannon("mineCannon").getComponent<game::OnCannon>();
    ASSERT_NE(launcher, nullptr);
    launcher->Cnippel = true;
    placeTarget("mineCannon", 180.f);
    step();
    EXPECT_TRUE(sameTurn(cannon("mineCannon").transform().localRotation(), eng::Transform::fromEuler({0.f, 0.f, 0.f})));
}

TEST_F(CannonsTest, PendingArcShotFiresAlongRestWhenTargetLeavesTheArc) {
    ship().transform().setEulerAngles({0.f, 90.f, 0.f});
    start(kOneChain);
    placeTarget("cnippelCannon", 10.f);
    aimAtTarget();
    step();
    rack().Fire();
    placeTarget("cnippelCannon", 120.f); // out of the forward arc before the shot falls due
    eng::ObjectRef shot = awaitProjectile();
    ASSERT_TRUE(shot);
    EXPECT_NEAR(turn(shot->transform().eulerAngles().y, 90.f), 0.f, 1e-3f);
}

struct RestCase {
    float startYaw;     // local yaw before the first frame
    float afterOneYaw;  // after one frame without a target
};

TEST_F(CannonsTest, BroadsideWithoutTargetSwingsHomeAndStillFiresAlongItsFacing) {
    // t = 2 × 1/60 of the shortest turn to 0 per frame: 90 turns down, 270 turns up through 360.
    const std::vector<RestCase> cases = {{90.f, 87.f}, {270.f, 273.f}};
    for (const RestCase& c : cases) {
        fresh();
        cannon("1").transform().setLocalEulerAngles({0.f, c.startYaw, 0.f});
        start(kOneBroadside);
        EXPECT_NEAR(cannon("1").transform().localEulerAngles().y, c.afterOneYaw, 1e-3f);
        rack().Fire();
        eng::ObjectRef shot = awaitProjectile();
        ASSERT_TRUE(shot);
        EXPECT_NEAR(turn(shot->transform().eulerAngles().y, cannon("1").transform().eulerAngles().y), 0.f, 1e-3f);
        runFor(5.f);
        EXPECT_NEAR(turn(cannon("1").transform().localEulerAngles().y, 0.f), 0.f, 0.5f);
    }
}

TEST_F(CannonsTest, ArcCannonsWithoutTargetHoldTheirFacingAndDoNotFire) {
    for (const auto& [loadout, name] : std::vector<std::pair<Loadout, std::string>>{{kOneChain, "cnippelCannon"},
                                                                                    {kOneMine, "mineCannon"}}) {
        fresh();
        start(loadout);
        placeTarget(name, name == "mineCannon" ? 170.f : 10.f);
        aimAtTarget();
        step();
        const float aimed = cannon(name).transform().localEulerAngles().y;
        world().destroy(world().find("Target")); // a sunk target counts as none
        step();
        rack().Fire();
        runFor(1.f);
        EXPECT_EQ(shotsFrom(name), 0u) << name;
        EXPECT_NEAR(turn(cannon(name).transform().localEulerAngles().y, aimed), 0.f, 1e-3f) << name;
    }
}

// ---- one shot

struct ShotCase {
    Loadout loadout;
    std::string cannon;
    float offset;         // target bearing off the bow, degrees
    float damageFactor;   // of the ship's damage
    float speedFactor;    // of the ship's bulletSpeed
    float slowEffectTime; // from the projectile template
};

TEST_F(CannonsTest, ShotCarriesKindFactorsTheShipsNameAndStartsAtMuzzleHeight) {
    const std::vector<ShotCase> cases = {
        {kOneBroadside, "1", 30.f, 1.f, 1.f, 0.f},
        {kOneChain, "cnippelCannon", 0.f, 0.4f, 1.5f, 2.5f},
        {kOneMine, "mineCannon", 180.f, 1.5f, 1.f, 0.f},
    };
    for (const ShotCase& c : cases) {
        fresh();
        start(c.loadout);
        stats().damage = 10.f;
        stats().bulletSpeed = 2.f;
        stats().attackRange = 16.f;
        placeTarget(c.cannon, c.offset);
        aimAtTarget();
        step();
        rack().Fire();
        eng::ObjectRef shot = awaitProjectile();
        ASSERT_TRUE(shot) << c.cannon;
        const game::Bullet* b = shot->getComponent<game::Bullet>();
        ASSERT_NE(b, nullptr);
        EXPECT_FLOAT_EQ(b->Damage, 10.f * c.damageFactor) << c.cannon;
        EXPECT_FLOAT_EQ(b->speed, 2.f * c.speedFactor) << c.cannon;
        EXPECT_FLOAT_EQ(b->bulletGravity, 12.f / 16.f) << c.cannon;
        EXPECT_FLOAT_EQ(b->slowEffectTime, c.slowEffectTime) << c.cannon;
        EXPECT_EQ(shot->name(), "Hawk");
        // Not yet moved: created this frame, 0.7 ahead of the cannon at height 1.7 whatever the mount's.
        const glm::vec3 p = shot->transform().position();
        const glm::vec3 mount = cannon(c.cannon).transform().position();
        EXPECT_NE(mount.y, 1.7f);
        EXPECT_NEAR(p.y, 1.7f, 1e-5f);
        EXPECT_NEAR(horizontal(p, mount), 0.7f, 1e-4f);
        EXPECT_NEAR(turn(bearingDeg(mount, p), bearingDeg(mount, target().transform().position())), 0.f, 1e-2f);
        // The muzzle effect sits where the projectile started, under the cannon.
        ASSERT_EQ(shotsFrom(c.cannon), 1u);
        for (const eng::ObjectRef& fx : cannon(c.cannon).transform().children())
            if (fx && fx->tag() == "FxMuzzle") {
                EXPECT_NEAR(glm::distance(fx->transform().position(), p), 0.f, 1e-4f);
            }
    }
}

TEST_F(CannonsTest, AccuracyZeroFliesOnTheBearingAndAccuracyFiveSpreadsWithinFiveDegrees) {
    for (const float accuracy : {0.f, 5.f}) {
        fresh();
        start(kOneBroadside);
        stats().accuracy = accuracy;
        stats().numberShots = 24;
        target().transform().setPosition({9.f, 0.f, -7.f});
        aimAtTarget();
        step();
        rack().Fire();
        std::map<std::pair<uint32_t, uint32_t>, float> deviation; // projectile id -> heading off the bearing, degrees
        const glm::vec3 mount = cannon("1").transform().position();
        const float toTarget = bearingDeg(mount, target().transform().position());
        for (int k = 0; k < 60 * 16; ++k) {
            step();
            for (const eng::ObjectRef& shot : tagged("Bullet")) {
                const std::pair<uint32_t, uint32_t> id{shot.id().index, shot.id().generation};
                if (deviation.count(id)) continue;
                const glm::vec3 e = shot->transform().eulerAngles();
                EXPECT_NEAR(turn(e.x, 0.f), 0.f, 1e-3f);
                EXPECT_NEAR(turn(e.z, 0.f), 0.f, 1e-3f);
                deviation[id] = turn(toTarget, e.y);
            }
        }
        ASSERT_GE(deviation.size(), 10u);
        float widest = 0.f;
        for (const auto& [slot, d] : deviation) {
            EXPECT_LE(std::fabs(d), accuracy + 1e-3f) << "accuracy " << accuracy;
            widest = std::max(widest, std::fabs(d));
        }
        if (accuracy > 0.f) {
            EXPECT_GT(widest, 1.f);
        }
    }
}

// ---- flight

TEST_F(CannonsTest, CannonBallLandsJustPastTheRangeAtAnySpeed) {
    const float range = 20.f;
    const float reach = 19.f / 18.f * range; // beyond the 0.7 muzzle offset
    for (const float speed : {0.5f, 1.f, 2.f}) {
        fresh();
        start(kOneBroadside);
        stats().attackRange = range;
        stats().bulletSpeed = speed;
        aimAtTarget();
        step();
        rack().Fire();
        ASSERT_TRUE(awaitProjectile());
        int flightFrames = 0;
        while (tagged("FxWater").empty() && flightFrames < 60 * 10) {
            step();
            ++flightFrames;
        }
        const auto splashes = tagged("FxWater");
        ASSERT_EQ(splashes.size(), 1u) << "speed " << speed;
        EXPECT_TRUE(tagged("Bullet").empty());
        const glm::vec3 at = splashes.front()->transform().position();
        EXPECT_FLOAT_EQ(at.y, 0.f);
        const float perFrame = 10.f * speed * kDt; // landing is seen at frame resolution
        EXPECT_NEAR(horizontal(at, cannon("1").transform().position()), reach + 0.7f, perFrame + 0.02f)
            << "speed " << speed;
        EXPECT_NEAR(flightFrames * kDt, reach / (10.f * speed), 2.f * kDt) << "speed " << speed;
    }
}

TEST_F(CannonsTest, MineFloatsForItsLiveTimeThenSinksAndSplashesAtTheWaterLine) {
    start(kOneMine);
    stats().attackRange = 20.f; // sinks at 12 / 20 = 0.6 units per second
    placeTarget("mineCannon", 180.f);
    aimAtTarget();
    step();
    rack().Fire();
    eng::ObjectRef mine = awaitProjectile();
    ASSERT_TRUE(mine);
    const glm::vec3 dropped = mine->transform().position();
    // liveTime 1 s on the template: floating, in place, for the frames before it runs out.
    for (int k = 0; k < 55; ++k) {
        step();
        const glm::vec3 p = mine->transform().position();
        ASSERT_FLOAT_EQ(p.y, 0.05f) << "frame " << k;
        ASSERT_FLOAT_EQ(p.x, dropped.x);
        ASSERT_FLOAT_EQ(p.z, dropped.z);
    }
    runFor(0.2f);
    ASSERT_TRUE(mine);
    float before = mine->transform().position().y;
    ASSERT_LT(before, 0.05f);
    step();
    EXPECT_NEAR(before - mine->transform().position().y, 0.6f * kDt, 1e-4f);
    runFor(1.f);
    EXPECT_FALSE(mine);
    const auto splashes = tagged("FxWater");
    ASSERT_EQ(splashes.size(), 1u);
    const glm::vec3 at = splashes.front()->transform().position();
    EXPECT_NEAR(horizontal(at, dropped), 0.f, 1e-4f);
    EXPECT_FLOAT_EQ(at.y, 0.f);
}

// ---- islands

TEST_F(CannonsTest, IslandRemovesProjectilesWithTheHitEffectAndIgnoresOtherObjects) {
    start({});
    eng::ObjectRef mine = world().instantiate(eng::TemplateRef{"mine"}, glm::vec3(-60.f, 0.05f, -58.f));
    ASSERT_TRUE(mine);
    mine->getComponent<game::Bullet>()->liveTime = 100.f; // floats in place throughout
    step(3);
    ASSERT_TRUE(mine);
    // Slide the island over the mine and the buoy beside it.
    world().find("Island")->transform().setPosition({-60.f, 0.f, -59.f});
    step(3);
    EXPECT_FALSE(mine);
    EXPECT_TRUE(world().find("Buoy"));
    const auto hits = tagged("FxHit");
    ASSERT_EQ(hits.size(), 1u);
    const glm::vec3 at = hits.front()->transform().position();
    EXPECT_NEAR(glm::distance(at, glm::vec3(-60.f, 0.55f, -58.f)), 0.f, 1e-4f);
    EXPECT_TRUE(tagged("FxWater").empty());
}

// ---- sound

TEST_F(CannonsTest, ShotIsHeardOnlyWhileTheCannonIsOnScreen) {
    start(kOneBroadside); // the camera sees the ship: visible at the end of the first frame
    aimAtTarget();
    const eng::AudioSource& audio = *cannon("1").getComponent<eng::AudioSource>();
    auto volley = [&] {
        rack().Fire();
        runFor(1.f);
    };
    volley();
    ASSERT_EQ(shotsFrom("1"), 1u);
    EXPECT_EQ(audio.playCount(), 1u);
    EXPECT_GE(audio.lastVolume(), 0.2f);
    EXPECT_LE(audio.lastVolume(), 0.45f);

    eng::Transform& cam = world().find("Main Camera")->transform();
    const glm::vec3 home = cam.position();
    cam.setPosition({0.f, 30.f, 5000.f}); // the ship is now behind the camera
    step();
    volley();
    EXPECT_EQ(shotsFrom("1"), 2u);
    EXPECT_EQ(audio.playCount(), 1u);

    cam.setPosition(home);
    step();
    volley();
    EXPECT_EQ(shotsFrom("1"), 3u);
    EXPECT_EQ(audio.playCount(), 2u);
}

} // namespace
