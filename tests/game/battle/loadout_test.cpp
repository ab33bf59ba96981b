/*
 * Checks how a ship gets its stats, hull model, cannon positions and captain from the stored
 * profile, the match manager's lists and, for bots, the player's ship. Each test builds a world on
 * the loadout fixture, writes the profile keys it cares about, then spawns ships and reads their
 * Controll with no frame in between, because the settings component does its work while it is
 * being added and then removes itself. Keys therefore have to be stored before the spawn, and a
 * player has to exist before bots whose stats are scaled from it. The tutorial tests spawn
 * nothing: loading the scene already fits out their enemy. Random draws come from fixed seeds, so
 * a result repeats from run to run.
 */
#include "game/battle/controll.h"
#include "game/battle/game_manager.h"
#include "game/battle/on_model_ship.h"
#include "game/battle/set_ship_settings.h"
#include "game/battle/set_ship_settings_bot.h"
#include "game/battle/set_ship_settings_tutorial.h"

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/store/key_value_store.h"
#include "game/profile/profile.h"
#include "game/register_types.h"
#include "tests/support/fixture_world.h"
#include "tests/support/case_name.h"
#include "tests/support/shipped_profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using game::Controll;

// Real hulls are numbered from 0, so -1 cannot be mistaken for one, and it also fails the lower
// bound of the bot hull checks.
constexpr int32_t kNoHull = -1; // a ship that carries no hull model
// The bands and the measured ratio are both rounded floats, so a roll right at the end of a band
// may land a hair outside it.
constexpr float kEps = 1e-4f;   // float slack of a stat band, as a multiple of the player's value

// The ship template's own stats (tests/fixtures/loadout/templates/Ship.json).
constexpr float kTemplateHp = 100.f;
constexpr float kTemplateSpeed = 3.f;
constexpr float kTemplateDamage = 10.f;
constexpr int32_t kTemplateCannons = 2;
constexpr int32_t kTemplateCnippelCount = 1;
constexpr int32_t kTemplateBackMineCount = 1;
// Broadside cannons a fresh profile's hull 0 starts with (the shipped hangar's "Ship0cannons").
constexpr size_t kCannonsColumn = 3; // maxHp, damage, speed, cannons, cnippel, backMine
// Gives -1 when the shipped list is too short to have a cannons column. The fresh profile test
// asserts at least 1 first, so a short list fails there with a message.
int32_t shippedHull0Cannons() {
    const std::vector<int32_t> start = test_support::shippedStartingUpgrades();
    return start.size() > kCannonsColumn ? start[kCannonsColumn] : -1;
}

// Compares axis by axis with a small tolerance, since world positions come out of chained parent
// transforms and rarely match bit for bit.
void expectNear(glm::vec3 actual, glm::vec3 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// A world on the loadout fixture: a match manager with six hulls and three captains, and a ship
// template with a full cannon rack. Ships are made the way the match manager makes them.
class LoadoutWorld {
public:
    // The profile is written before the scene loads, so whatever starts with the scene already
    // finds it in the store. A failed load is reported with EXPECT because ASSERT cannot be used
    // in a constructor; the test body still runs afterwards.
    explicit LoadoutWorld(const char* scene = "battle", uint64_t seed = 7, bool freshProfile = true)
        : fixture_("loadout", seed) {
        if (freshProfile) {
            // A generator of its own with a fixed seed: the starting profile does not change with
            // the match seed a test picks.
            eng::Random profileRandom(1);
            test_support::shippedFirstStart(*store_, profileRandom);
        }
        std::string error;
        loaded_ = world_->loadSceneNow(scene, &error);
        EXPECT_TRUE(loaded_) << error;
    }

    eng::World& world() { return *world_; }
    eng::KeyValueStore& store() { return *store_; }
    eng::Log& log() { return log_; }
    game::GameManager* gm() { return world_->findComponent<game::GameManager>("GameManager"); }

    // Registers the ship as the manager's Character, which is what bots scale their stats from.
    // Without a manager in the scene the ship still gets its settings, and the "empty" scene test
    // depends on that. An empty reference comes back if the template could not be copied.
    eng::ObjectRef spawnPlayer(glm::vec3 at = glm::vec3(0.f), float heading = 0.f) {
        eng::ObjectRef ship = copyShip(at, heading);
        if (!ship) return ship;
        if (game::GameManager* m = gm()) m->Character = ship;
        ship->addComponent<game::SetShipSettings>();
        return ship;
    }
    // Marks the ship as a bot before the settings are added, since they run at once. The ship is
    // never made the manager's Character, so any number of bots leaves the player's reference
    // alone.
    eng::ObjectRef spawnBot(glm::vec3 at = glm::vec3(20.f, 0.f, 0.f)) {
        eng::ObjectRef ship = copyShip(at, 0.f);
        if (!ship) return ship;
        ship->getComponent<Controll>()->Bot = true;
        ship->addComponent<game::SetShipSettingsBot>();
        return ship;
    }
    // A bare template ship with no loadout applied; heading is in degrees about the vertical axis.
    // The fitting tests call it directly so they can note the template's positions before the
    // settings move anything.
    eng::ObjectRef copyShip(glm::vec3 at, float heading) {
        return world_->instantiate(eng::TemplateRef{"Ship"}, at, eng::Transform::fromEuler({0.f, heading, 0.f}));
    }

    // Passes an empty reference through as null, so a test can fail on ASSERT_NE instead of
    // dereferencing nothing.
    static Controll* ctl(eng::ObjectRef ship) { return ship ? ship->getComponent<Controll>() : nullptr; }

    // Hull number of the model a ship sails (the fixture hulls are priced 1000 + number).
    static int32_t hullOf(eng::ObjectRef ship) {
        // Any missing link (no ship, no model, no hull component) ends in kNoHull. Otherwise the
        // price identifies the hull: a model priced 1003 is hull 3.
        const Controll* c = ctl(ship);
        const eng::GameObject* model = c ? c->Model.get() : nullptr;
        const game::OnModelShip* hull = model ? model->getComponent<game::OnModelShip>() : nullptr;
        return hull ? hull->Price - 1000 : kNoHull;
    }
    // Names of the models sitting on a ship's captain seat.
    static std::vector<std::string> captainsOf(eng::ObjectRef ship) {
        // Lists what actually sits on the seat, so a captain added twice shows up as two names and
        // a ship without a seat or captain gives an empty list.
        std::vector<std::string> out;
        const Controll* c = ctl(ship);
        if (const eng::GameObject* seat = c ? c->Capitan.get() : nullptr)
            for (const eng::ObjectRef& k : seat->transform().children())
                if (k) out.push_back(k->name());
        return out;
    }

private:
    // Must stay declared above the pointers and the log reference: members are initialised in
    // declaration order, and those three are taken from it.
    test_support::FixtureWorld fixture_; // world, in-memory store and log
    // The names used below, on the fixture's world.
    eng::World* const world_ = &fixture_.world();
    eng::KeyValueStore* const store_ = &fixture_.store();
    eng::Log& log_ = fixture_.log();
    bool loaded_ = false;
};

// ------------------------------------------------------------------------------------------ player

TEST(PlayerLoadout, FreshProfileOnHullZeroSailsTheTemplateWithItsStartingCannons) {
    LoadoutWorld lw;
    const eng::ObjectRef ship = lw.spawnPlayer();
    const Controll* c = LoadoutWorld::ctl(ship);
    ASSERT_NE(c, nullptr);

    EXPECT_FLOAT_EQ(c->maxHp, kTemplateHp);
    EXPECT_FLOAT_EQ(c->speed, kTemplateSpeed);
    EXPECT_FLOAT_EQ(c->mobility, kTemplateSpeed); // the template's 7 is replaced by the speed
    EXPECT_FLOAT_EQ(c->damage, kTemplateDamage);
    // Also catches the -1 of a short list. With at least one extra cannon the expected number
    // differs from the template's 2, so an upgrade that was never applied would show.
    ASSERT_GE(shippedHull0Cannons(), 1) << "a fresh ship carries at least one more cannon";
    // A starting value of 1 gives 2 + 1 = 3; from 2 upward the hull's limit of 4 decides.
    EXPECT_EQ(c->cannons, std::min(kTemplateCannons + shippedHull0Cannons(), 4)); // hull 0 carries 4
    EXPECT_FALSE(c->cnippel);
    EXPECT_FALSE(c->backMine);
    EXPECT_EQ(c->cnippelCount, kTemplateCnippelCount);
    EXPECT_FLOAT_EQ(c->bulletSpeed, 0.9f); // 0.5 + 3 / 10 is below the floor

    EXPECT_EQ(LoadoutWorld::hullOf(ship), 0);
    EXPECT_EQ(LoadoutWorld::captainsOf(ship), std::vector<std::string>{"Cap0"});
    EXPECT_EQ(ship->getComponent<game::SetShipSettings>(), nullptr) << "the loadout removes itself";
}

// The hull and the keys are the input, the rest is what the ship must end up with. Expected values
// also include the starting upgrades the fresh profile gives that hull: hull 4 sails with 280 hit
// points, the template's 100 plus 180, though its case sets only chain shot.
struct UpgradeCase {
    const char* name;
    int32_t hull;                                     // "CurShips"
    std::vector<std::pair<const char*, int32_t>> set; // upgrade keys over the fresh profile
    // Template 2 plus the upgrade, capped by the hull: hull 0 with 5 gives 7, cut to 4; hull 5
    // with 9 gives 11, cut to 10. The case that stores the largest int32 must also end at 4, so
    // the sum may not wrap round to a negative number.
    int32_t cannons;
    bool cnippel;
    // Template 1 plus the upgrade: 1 + 2 = 3 fits hull 4's limit of 5 but is cut to 2 on hull 3. A
    // ship without chain shot still holds the template's 1 here, so the flag, not the count, tells
    // whether it is carried.
    int32_t cnippelCount;
    bool backMine;
    // Works like the chain shot count: 1 + 2 = 3 on hull 5, while 1 + 3 on hull 0 is cut to its
    // limit of 1.
    int32_t backMineCount;
    float maxHp;
    float damage;
};

class PlayerUpgradeTest : public ::testing::TestWithParam<UpgradeCase> {};

TEST_P(PlayerUpgradeTest, AddsTheHullsUpgradesAndCapsCountsAtTheHull) {
    const UpgradeCase& u = GetParam();
    LoadoutWorld lw;
    // Has to come after the world is built, which writes the fresh profile, and before the spawn,
    // which reads the keys.
    lw.store().setInt("CurShips", u.hull);
    for (const auto& [key, value] : u.set) lw.store().setInt(key, value);
    const eng::ObjectRef ship = lw.spawnPlayer();
    const Controll* c = LoadoutWorld::ctl(ship);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(LoadoutWorld::hullOf(ship), u.hull);
    EXPECT_EQ(c->cannons, u.cannons);
    EXPECT_EQ(c->cnippel, u.cnippel);
    EXPECT_EQ(c->cnippelCount, u.cnippelCount);
    EXPECT_EQ(c->backMine, u.backMine);
    EXPECT_EQ(c->backMineCount, u.backMineCount);
    EXPECT_FLOAT_EQ(c->maxHp, u.maxHp);
    EXPECT_FLOAT_EQ(c->damage, u.damage);
}

// Hull limits (cannons, chain shot, mines): 0: 4/1/1, 3: 6/2/3, 4: 8/5/4, 5: 10/5/5.
INSTANTIATE_TEST_SUITE_P(
    Hulls, PlayerUpgradeTest,
    ::testing::Values(
        UpgradeCase{"hull3_chain_capped", 3, {{"Ship3cnippel", 2}}, 5, true, 2, false, 1, 230.f, 18.f},
        UpgradeCase{"hull4_chain_added", 4, {{"Ship4cnippel", 2}}, 6, true, 3, false, 1, 280.f, 20.f},
        UpgradeCase{"hull0_cannons_capped", 0, {{"Ship0cannons", 5}, {"Ship0backMine", 3}}, 4, false, 1, true, 1, 100.f, 10.f},
        UpgradeCase{"hull5_mines_added", 5, {{"Ship5backMine", 2}, {"Ship5cannons", 9}}, 10, false, 1, true, 3, 350.f, 20.f},
        UpgradeCase{"hull0_zero_keeps_flags", 0, {{"Ship0cnippel", 0}, {"Ship0backMine", 0}, {"Ship0cannons", 1}}, 3, false, 1, false, 1, 100.f, 10.f},
        UpgradeCase{"hull0_counts_saturate", 0, {{"Ship0cannons", std::numeric_limits<int32_t>::max()}}, 4, false, 1, false, 1, 100.f, 10.f}),
    [](const auto& info) { return std::string(info.param.name); });

struct BulletCase {
    int32_t speedUpgrade; // "Ship0speed"
    float bulletSpeed;    // template 0.5 + speed / 10, at least 0.9
};

class PlayerBulletTest : public ::testing::TestWithParam<BulletCase> {};

// Bullet speed is derived from the upgraded speed, not the template's, so the upgrade has to be
// added first; mobility is expected to follow the same upgraded value.
TEST_P(PlayerBulletTest, BulletSpeedGrowsWithSpeedAboveItsFloor) {
    LoadoutWorld lw;
    lw.store().setInt("Ship0speed", GetParam().speedUpgrade);
    const Controll* c = LoadoutWorld::ctl(lw.spawnPlayer());
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(c->speed, kTemplateSpeed + static_cast<float>(GetParam().speedUpgrade));
    EXPECT_FLOAT_EQ(c->mobility, c->speed);
    EXPECT_FLOAT_EQ(c->bulletSpeed, GetParam().bulletSpeed);
}

// Upgrade 0 gives 0.5 + 3 / 10 = 0.8 and is raised to the floor, 1 lands exactly on 0.9, 7 gives
// 0.5 + 10 / 10 = 1.5 and 10 gives 1.8.
INSTANTIATE_TEST_SUITE_P(Speeds, PlayerBulletTest,
                         ::testing::Values(BulletCase{0, 0.9f}, BulletCase{1, 0.9f}, BulletCase{7, 1.5f},
                                           BulletCase{10, 1.8f}),
                         [](const auto& i) { return test_support::caseName("Speed", i.param.speedUpgrade); });

struct BadProfileCase {
    int32_t curShips;
    int32_t curCapitan;
};

class PlayerBadProfileTest : public ::testing::TestWithParam<BadProfileCase> {};

// An edited profile may name a hull or captain the catalogue does not have: the ship then sails
// hull 0 (with hull 0's upgrades) and captain 0, and the log says why.
TEST_P(PlayerBadProfileTest, FallsBackToHullAndCaptainZero) {
    // Hull and captain are judged separately: in the case of hull 0 with captain 3 only the
    // captain falls back.
    const BadProfileCase& p = GetParam();
    LoadoutWorld lw;
    lw.store().setInt("CurShips", p.curShips);
    lw.store().setInt("CurCapitan", p.curCapitan);
    const eng::ObjectRef ship = lw.spawnPlayer();
    const Controll* c = LoadoutWorld::ctl(ship);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(LoadoutWorld::hullOf(ship), 0);
    EXPECT_EQ(c->cannons, std::min(kTemplateCannons + shippedHull0Cannons(), 4)) << "hull 0's upgrades";
    EXPECT_EQ(LoadoutWorld::captainsOf(ship), std::vector<std::string>{"Cap0"});
    const bool badHull = p.curShips < 0 || p.curShips > 5;
    const bool badCaptain = p.curCapitan < 0 || p.curCapitan > 2;
    // Compared with a bool so that both directions are tested: the message must appear for a bad
    // number and must be absent for a good one.
    EXPECT_EQ(lw.log().contains("CurShips: hull"), badHull);
    EXPECT_EQ(lw.log().contains("CurCapitan: captain"), badCaptain);

    // Bots build their hull draw on the same key.
    for (int i = 0; i < 10; ++i) {
        // The upper end of a bot's draw grows with the player's hull number, so a bad key has to
        // count as 0 here too. Used as it stands, the largest int32 would push the draw out of
        // range.
        const int32_t hull = LoadoutWorld::hullOf(lw.spawnBot());
        EXPECT_GE(hull, 0);
        EXPECT_LE(hull, 3) << "a bot of a hull-0 player";
    }
}

// 6 and -1 lie just outside hulls 0 to 5, and 3 just outside captains 0 to 2. The int32 extremes
// would expose arithmetic done on the key before it is checked.
INSTANTIATE_TEST_SUITE_P(Edited, PlayerBadProfileTest,
                         ::testing::Values(BadProfileCase{6, 0}, BadProfileCase{-1, 0}, BadProfileCase{0, 3},
                                           BadProfileCase{0, -5},
                                           BadProfileCase{std::numeric_limits<int32_t>::max(), 99},
                                           BadProfileCase{std::numeric_limits<int32_t>::min(),
                                                          std::numeric_limits<int32_t>::max()}),
                         [](const auto& i) { return test_support::caseName("Hull", i.param.curShips, "Captain", i.param.curCapitan); });

// ----------------------------------------------------------------------------------------- fitting

TEST(HullFitting, CannonsAndSeatMoveOntoTheHullsMounts) {
    LoadoutWorld lw;
    // Off the origin and, below, turned by 30 degrees: a fitting that mixed up local and world
    // coordinates would pass at the origin with no heading but fails here.
    const glm::vec3 at(5.f, 0.f, -3.f);
    const eng::ObjectRef ship = lw.copyShip(at, 30.f);
    ASSERT_TRUE(ship);
    const Controll* c = LoadoutWorld::ctl(ship);
    eng::GameObject* rack = c->Cannons.get();
    ASSERT_NE(rack, nullptr);
    // Where the template put the cannons whose mounts hull 0 lacks ("3", "cnippelCannon2").
    const glm::vec3 three = rack->child("3")->transform().position();
    const glm::vec3 chain2 = rack->child("cnippelCannon2")->transform().position();
    // Kept to prove later that fitting moves the cannons without turning them.
    const glm::quat rackTurn = rack->child("1")->transform().rotation();

    // The same steps as spawnPlayer, done by hand because the template's positions had to be read
    // first.
    lw.gm()->Character = ship;
    ship->addComponent<game::SetShipSettings>();

    eng::GameObject* model = c->Model.get();
    ASSERT_NE(model, nullptr);
    const auto* hull = model->getComponent<game::OnModelShip>();
    ASSERT_NE(hull, nullptr);
    EXPECT_EQ(model->transform().parent(), c->Body);
    const glm::vec3 euler = model->transform().localEulerAngles();
    // Angles are read back in the range from 0 to 360, so a turn of -90 appears as 270.
    EXPECT_NEAR(euler.y, 270.f, 1e-3f); // local (0, -90, 0)
    EXPECT_EQ(c->maxCannons, 4);
    EXPECT_EQ(c->maxCnippel, 1);
    EXPECT_EQ(c->maxBackMine, 1);

    // Pairs the name of a cannon in the ship's rack with the hull member that marks its place; the
    // member pointer lets one loop read a different marker each time. Cannon "3" is left out
    // because hull 0 has no mount for it.
    for (const auto& [cannon, marker] : {std::pair{"1", &game::OnModelShip::c1}, std::pair{"2", &game::OnModelShip::c2},
                                         std::pair{"4", &game::OnModelShip::c4},
                                         std::pair{"cnippelCannon", &game::OnModelShip::cnippelCannon},
                                         std::pair{"mineCannon", &game::OnModelShip::mineCannon}}) {
        const eng::GameObject* m = (hull->*marker).get();
        ASSERT_NE(m, nullptr) << cannon;
        // World positions are compared because the rack and the hull model each have their own
        // local frame.
        expectNear(rack->child(cannon)->transform().position(), m->transform().position(), cannon);
    }
    expectNear(rack->child("3")->transform().position(), three, "3 has no mount on hull 0");
    expectNear(rack->child("cnippelCannon2")->transform().position(), chain2, "cnippelCannon2 has no mount");
    const glm::quat turn = rack->child("1")->transform().rotation();
    // A quaternion and its negative describe the same turn, so a dot product of either 1 or -1
    // means the rotation is unchanged.
    EXPECT_NEAR(std::abs(glm::dot(turn, rackTurn)), 1.f, 1e-5f) << "only positions move";

    // The seat sits on the hull's marker (local (0, 2, -1.5) in the hull), which is then removed.
    const glm::vec3 seatExpected = glm::vec3(model->transform().localToWorld() * glm::vec4(0.f, 2.f, -1.5f, 1.f));
    // Worked out from the marker's known local offset, because the marker itself no longer exists
    // to be measured.
    expectNear(c->Capitan->transform().position(), seatExpected, "captain's seat");
    // A reference reads as empty once its object is gone; the child lookups below confirm that
    // nothing with those names is left in the model.
    EXPECT_FALSE(hull->Capitan) << "the seat marker is removed";
    EXPECT_FALSE(hull->CannonsPos) << "the hangar's cannon models are removed";
    EXPECT_FALSE(model->child("CannonsPos"));
    EXPECT_FALSE(model->child("Capitan"));
}

TEST(HullFitting, AHullWithoutItsRequiredMountsLeavesTheCannonsAndSaysSo) {
    // The hull in this scene lacks the mounts for cannon "1" and the mine cannon but has the one
    // for cannon "2". The model must still be put on the ship, and each missing mount is skipped
    // on its own without stopping the others.
    LoadoutWorld lw("broken");
    const eng::ObjectRef ship = lw.copyShip(glm::vec3(0.f), 0.f);
    ASSERT_TRUE(ship);
    const Controll* c = LoadoutWorld::ctl(ship);
    const glm::vec3 one = c->Cannons->child("1")->transform().position();
    lw.gm()->Character = ship;
    ship->addComponent<game::SetShipSettings>();
    ASSERT_TRUE(c->Model);
    expectNear(c->Cannons->child("1")->transform().position(), one, "cannon 1");
    EXPECT_TRUE(lw.log().contains("no mount for cannon \"1\""));
    EXPECT_TRUE(lw.log().contains("no mount for cannon \"mineCannon\""));
    // Mounts the hull does have are still used.
    const auto* hull = c->Model->getComponent<game::OnModelShip>();
    expectNear(c->Cannons->child("2")->transform().position(), hull->c2->transform().position(), "cannon 2");
}

// -------------------------------------------------------------------------------------------- bots

// A stat's band as multiples of the player's value.
struct Band {
    // Has to be one of the names statOf compares against: any other name would silently be
    // measured as bullet speed.
    const char* stat;
    float lo;
    float hi;
};

struct BotBandCase {
    int32_t levelCount;
    float b; // 0.5 before battle 40, then 1
    // Multiplies both ends of the reload band: with 2 a bot waits 2.4 to 3.6 times as long as the
    // player, with 1 only 1.2 to 1.8 times.
    float g; // 2 before battle 20, then 1
};

// Gives the expected range of each stat relative to the player for one stage of progress. For
// example, a player with 100 hit points meets bots of about 66.7 to 112.5 early on and up to 125
// from battle 40. Mobility goes the other way: its upper end drops from 1.25 to 1.125.
std::vector<Band> bandsFor(const BotBandCase& k) {
    // Exact comparison works because the cases hold the literals 0.5 and 1, never a computed
    // value.
    const bool strong = k.b == 1.f;
    return {
        {"maxHp", 2.f / 3.f, strong ? 1.25f : 1.125f},
        {"damage", strong ? 0.5f : 0.25f, strong ? 1.1f : 0.55f},
        {"accuracy", 2.f / 3.f, strong ? 1.25f : 1.125f},
        {"attackDelay", 1.2f * k.g, 1.8f * k.g},
        {"speed", strong ? 1.f - 1.f / 1.8f : 1.f - 1.f / 1.3f, strong ? 1.f - 1.f / 6.f : 1.f - 1.f / 5.5f},
        {"mobility", 2.f / 3.f, strong ? 1.125f : 1.25f},
        {"attackRange", strong ? 0.75f : 0.875f, 1.25f},
        {"bulletSpeed", 0.65f, 0.79f},
    };
}

float statOf(const Controll& c, std::string_view stat) {
    if (stat == "maxHp") return c.maxHp;
    if (stat == "damage") return c.damage;
    if (stat == "accuracy") return c.accuracy;
    if (stat == "attackDelay") return c.attackDelay;
    if (stat == "speed") return c.speed;
    if (stat == "mobility") return c.mobility;
    if (stat == "attackRange") return c.attackRange;
    // Bullet speed is the fallthrough, so a stat added to the bands needs its own line above this
    // one.
    return c.bulletSpeed;
}

class BotBandTest : public ::testing::TestWithParam<BotBandCase> {};

TEST_P(BotBandTest, EveryRolledStatStaysInsideItsBandAndUsesIt) {
    const BotBandCase& k = GetParam();
    // Each battle count gets a seed of its own. A negative one wraps in unsigned arithmetic and
    // comes back: -7 gives 993.
    LoadoutWorld lw("battle", 1000 + static_cast<uint64_t>(k.levelCount));
    lw.store().setInt("level_count", k.levelCount);
    lw.store().setInt("Ship0speed", 2); // a player unlike the template, so the bands are the player's
    lw.store().setInt("Ship0damage", 6);
    const Controll* player = LoadoutWorld::ctl(lw.spawnPlayer());
    ASSERT_NE(player, nullptr);
    const std::vector<Band> bands = bandsFor(k);
    std::vector<float> playerBefore;
    for (const Band& band : bands) playerBefore.push_back(statOf(*player, band.stat));
    // Start values outside any possible ratio, so the first bot replaces both.
    std::vector<float> lo(bands.size(), 1e9f), hi(bands.size(), -1e9f);
    for (int i = 0; i < 80; ++i) {
        const Controll* bot = LoadoutWorld::ctl(lw.spawnBot());
        ASSERT_NE(bot, nullptr);
        // The component removes itself when done, so its absence shows that the stats read below
        // are final.
        ASSERT_EQ(bot->object().getComponent<game::SetShipSettingsBot>(), nullptr);
        for (size_t s = 0; s < bands.size(); ++s) {
            // Dividing by the player's value turns every stat into a multiple that can be held
            // against its band, whatever upgrades the player has.
            const float ratio = statOf(*bot, bands[s].stat) / statOf(*player, bands[s].stat);
            EXPECT_GE(ratio, bands[s].lo - kEps) << bands[s].stat << " bot " << i;
            EXPECT_LE(ratio, bands[s].hi + kEps) << bands[s].stat << " bot " << i;
            lo[s] = std::min(lo[s], ratio);
            hi[s] = std::max(hi[s], ratio);
        }
    }
    // Eighty draws reach into both ends of every band: a band drawn too narrowly shows here.
    for (size_t s = 0; s < bands.size(); ++s) {
        // The lowest roll must fall in the bottom quarter and the highest in the top one. For a
        // reload band of 2.4 to 3.6 that means something under 2.7 and something over 3.3.
        const float quarter = 0.25f * (bands[s].hi - bands[s].lo);
        EXPECT_LT(lo[s], bands[s].lo + quarter) << bands[s].stat;
        EXPECT_GT(hi[s], bands[s].hi - quarter) << bands[s].stat;
    }
    // Exact equality on purpose: spawning bots should only read the player's ship, never write to
    // it.
    for (size_t s = 0; s < bands.size(); ++s)
        EXPECT_EQ(statOf(*player, bands[s].stat), playerBefore[s]) << "bots leave the player's " << bands[s].stat;
}

// 19 and 20, then 39 and 40, stand on either side of the two steps. 500 checks that nothing grows
// further, and -7 that a negative count is treated as an early battle.
INSTANTIATE_TEST_SUITE_P(Battles, BotBandTest,
                         ::testing::Values(BotBandCase{0, 0.5f, 2.f}, BotBandCase{1, 0.5f, 2.f},
                                           BotBandCase{19, 0.5f, 2.f}, BotBandCase{20, 0.5f, 1.f},
                                           BotBandCase{39, 0.5f, 1.f}, BotBandCase{40, 1.f, 1.f},
                                           BotBandCase{500, 1.f, 1.f}, BotBandCase{-7, 0.5f, 2.f}),
                         [](const auto& i) { return test_support::caseName("Battles", i.param.levelCount); });

struct BotCannonCase {
    int32_t levelCount;
    int32_t cannonUpgrade; // "Ship0cannons": the player sails 2 + this
    // The last value of a half-open range: with 3 player cannons from battle 11 on, bots draw from
    // [2, 5), so this is 4.
    int32_t most;          // the most cannons a bot may roll, and does over many bots
};

class BotCannonTest : public ::testing::TestWithParam<BotCannonCase> {};

TEST_P(BotCannonTest, CannonsStayBelowThePlayersPlusTheExtra) {
    const BotCannonCase& k = GetParam();
    LoadoutWorld lw("battle", 77);
    lw.store().setInt("level_count", k.levelCount);
    lw.store().setInt("Ship0cannons", k.cannonUpgrade);
    ASSERT_TRUE(lw.spawnPlayer());
    int32_t most = 0;
    // Each coin must be seen to land both ways over the sixty bots, so a flag that got stuck on or
    // off fails at the end.
    bool sawChain = false, sawNoChain = false, sawMines = false, sawNoMines = false;
    for (int i = 0; i < 60; ++i) {
        const Controll* bot = LoadoutWorld::ctl(lw.spawnBot());
        ASSERT_NE(bot, nullptr);
        EXPECT_GE(bot->cannons, 2);
        EXPECT_LE(bot->cannons, k.most);
        most = std::max(most, bot->cannons);
        // Chain shot and mines: a coin each, 1 to 5 when carried, within the hull's limit.
        (bot->cnippel ? sawChain : sawNoChain) = true;
        (bot->backMine ? sawMines : sawNoMines) = true;
        // The hull's limit can be tighter than 5: a bot on hull 0 that carries chain shot has
        // exactly 1, on hull 3 it has 1 or 2 and up to 3 mines.
        const int32_t chainMost = std::min(5, bot->maxCnippel), mineMost = std::min(5, bot->maxBackMine);
        if (bot->cnippel) EXPECT_TRUE(bot->cnippelCount >= 1 && bot->cnippelCount <= chainMost) << bot->cnippelCount;
        else EXPECT_EQ(bot->cnippelCount, std::min(kTemplateCnippelCount, bot->maxCnippel));
        if (bot->backMine) EXPECT_TRUE(bot->backMineCount >= 1 && bot->backMineCount <= mineMost) << bot->backMineCount;
        else EXPECT_EQ(bot->backMineCount, std::min(kTemplateBackMineCount, bot->maxBackMine));
    }
    // Equality rather than a bound: a draw that stopped one cannon short would satisfy the checks
    // in the loop but not this one.
    EXPECT_EQ(most, k.most);
    EXPECT_TRUE(sawChain && sawNoChain && sawMines && sawNoMines);
}

// The player's 3 cannons (fresh hull 0) give bots [2, 3) in the first five battles, [2, 4) from the
// 6th and [2, 5) from the 11th. A player with 2 or fewer gives every bot 2.
INSTANTIATE_TEST_SUITE_P(Battles, BotCannonTest,
                         ::testing::Values(BotCannonCase{1, 1, 2}, BotCannonCase{5, 1, 2}, BotCannonCase{6, 1, 3},
                                           BotCannonCase{10, 1, 3}, BotCannonCase{11, 1, 4},
                                           BotCannonCase{1, 0, 2}, BotCannonCase{1, -1, 2}),
                         [](const auto& i) { return test_support::caseName("Battles", i.param.levelCount, "Cannons", i.param.cannonUpgrade); });

struct BotHullCase {
    const char* name;
    int32_t curShips;   // the player's hull
    int32_t bigShips;   // debug flag
    int32_t fewest;     // hull numbers bots may sail, lowest and highest; both are seen
    int32_t most;
};

class BotHullTest : public ::testing::TestWithParam<BotHullCase> {};

TEST_P(BotHullTest, HullsComeFromTheDrawCappedAtTheLastHull) {
    const BotHullCase& k = GetParam();
    LoadoutWorld lw("battle", 99);
    lw.store().setInt("CurShips", k.curShips);
    lw.store().setInt("BigShips", k.bigShips);
    ASSERT_TRUE(lw.spawnPlayer());
    std::vector<int> seen(6, 0);
    for (int i = 0; i < 80; ++i) {
        lw.gm()->numBigShips = 0; // every bot may take a big hull: only the draw is looked at here
        const int32_t hull = LoadoutWorld::hullOf(lw.spawnBot());
        // Asserted, not just expected, because the number becomes an index below: -1 from a ship
        // without a hull would reach outside the list.
        ASSERT_GE(hull, k.fewest);
        ASSERT_LE(hull, k.most);
        ++seen[static_cast<size_t>(hull)];
    }
    EXPECT_GT(seen[static_cast<size_t>(k.fewest)], 0);
    EXPECT_GT(seen[static_cast<size_t>(k.most)], 0);
}

// The draw covers [0, hull + 4), and the debug flag moves both ends up by 2. A hull 0 player gets
// 0 to 3, or 2 to 5 with the flag; hull 5 draws from [0, 9), where everything above 5 becomes 5.
INSTANTIATE_TEST_SUITE_P(Draws, BotHullTest,
                         ::testing::Values(BotHullCase{"hull0_player", 0, 0, 0, 3},
                                           BotHullCase{"hull0_player_big_ships", 0, 1, 2, 5},
                                           BotHullCase{"hull2_player", 2, 0, 0, 5},
                                           BotHullCase{"hull5_player", 5, 0, 0, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BotHulls, OnlyTheFirstFourBigDrawsKeepABigHull) {
    LoadoutWorld lw("battle", 5);
    lw.store().setInt("CurShips", 5); // draws in [0, 9): most are big
    ASSERT_TRUE(lw.spawnPlayer());
    int32_t bigHulls = 0;
    for (int i = 0; i < 30; ++i) {
        // The count is read on both sides of the spawn to tie each change to the one bot that
        // caused it.
        const int32_t before = lw.gm()->numBigShips;
        const int32_t hull = LoadoutWorld::hullOf(lw.spawnBot());
        const int32_t after = lw.gm()->numBigShips;
        if (hull >= 2) ++bigHulls;
        if (before < 4) {
            // Below the cap the count rises exactly for the bots that keep a big hull.
            EXPECT_EQ(after - before, hull >= 2 ? 1 : 0) << "bot " << i << " hull " << hull;
        } else {
            // Once four are out the count stays put, and a bot that draws hull 2 or more has to
            // end up on hull 0 or 1.
            EXPECT_EQ(after, 4);
            EXPECT_LT(hull, 2) << "bot " << i << " came after four big hulls";
        }
    }
    EXPECT_EQ(bigHulls, 4);
    EXPECT_EQ(lw.gm()->numBigShips, 4);
}

TEST(BotHulls, BigShipsOverridesTheCapButStillCounts) {
    LoadoutWorld lw("battle", 6);
    lw.store().setInt("BigShips", 1);
    ASSERT_TRUE(lw.spawnPlayer());
    // Starts with the cap already reached, where bots without the flag would be held below hull 2.
    lw.gm()->numBigShips = 4;
    for (int i = 0; i < 20; ++i) {
        const int32_t hull = LoadoutWorld::hullOf(lw.spawnBot());
        EXPECT_GE(hull, 2);
        EXPECT_LE(hull, 5);
    }
    // Twenty more big hulls have been made by now, yet the count is expected to stay at 4.
    EXPECT_EQ(lw.gm()->numBigShips, 4);
}

TEST(BotLoadout, BigDamageTriplesHitPointsAndRaisesDamageByAFifth) {
    // Two matches side by side with one seed; only the debug flag differs.
    LoadoutWorld plain("battle", 31), fierce("battle", 31);
    // Changing this key must not use up an extra random draw. If it did, the two matches would
    // drift apart, and the checks on speed, cannons, hull and captain would fail.
    fierce.store().setInt("BigDamage", 1);
    ASSERT_TRUE(plain.spawnPlayer());
    ASSERT_TRUE(fierce.spawnPlayer());
    for (int i = 0; i < 6; ++i) {
        // Both worlds spawn in step, so the bots of a pair come from the same draws and differ
        // only by the flag.
        const eng::ObjectRef a = plain.spawnBot(), b = fierce.spawnBot();
        const Controll* pa = LoadoutWorld::ctl(a);
        const Controll* pb = LoadoutWorld::ctl(b);
        ASSERT_TRUE(pa && pb);
        EXPECT_FLOAT_EQ(pb->maxHp, 3.f * pa->maxHp);
        EXPECT_FLOAT_EQ(pb->damage, 1.2f * pa->damage);
        EXPECT_FLOAT_EQ(pb->speed, pa->speed);
        EXPECT_EQ(pb->cannons, pa->cannons);
        EXPECT_EQ(LoadoutWorld::hullOf(b), LoadoutWorld::hullOf(a));
        EXPECT_EQ(LoadoutWorld::captainsOf(b), LoadoutWorld::captainsOf(a));
    }
}

TEST(BotLoadout, GetsARandomCaptainFromTheCatalogue) {
    LoadoutWorld lw("battle", 8);
    ASSERT_TRUE(lw.spawnPlayer());
    std::vector<std::string> seen;
    for (int i = 0; i < 30; ++i) {
        const std::vector<std::string> caps = LoadoutWorld::captainsOf(lw.spawnBot());
        ASSERT_EQ(caps.size(), 1u);
        if (std::find(seen.begin(), seen.end(), caps[0]) == seen.end()) seen.push_back(caps[0]);
    }
    // The order in which captains turn up depends on the draw; sorting leaves only the question of
    // whether all three were seen.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"Cap0", "Cap1", "Cap2"}));
}

TEST(BotLoadout, WithoutAPlayerShipABotKeepsTheTemplateButStillGetsAHull) {
    LoadoutWorld lw("battle", 9);
    // No player was spawned, so there is nothing to scale from: the stats stay as the template has
    // them, while the hull, which comes from the manager's list, is still fitted.
    const Controll* bot = LoadoutWorld::ctl(lw.spawnBot());
    ASSERT_NE(bot, nullptr);
    EXPECT_FLOAT_EQ(bot->maxHp, kTemplateHp);
    EXPECT_FLOAT_EQ(bot->damage, kTemplateDamage);
    EXPECT_GE(LoadoutWorld::hullOf(bot->objectRef()), 0);
    EXPECT_TRUE(lw.log().contains("no player's ship"));
}

TEST(Loadout, WithoutAMatchManagerShipsGetStatsButNoModels) {
    LoadoutWorld lw("empty");
    lw.store().setInt("CurShips", 4);
    const eng::ObjectRef player = lw.spawnPlayer();
    const Controll* c = LoadoutWorld::ctl(player);
    ASSERT_NE(c, nullptr);
    // Upgrades come from the profile alone, so they apply without a manager: 100 + 180 = 280. Only
    // the models need the manager's list.
    EXPECT_FLOAT_EQ(c->maxHp, kTemplateHp + 180.f) << "hull 4's upgrades";
    EXPECT_EQ(LoadoutWorld::hullOf(player), kNoHull);
    const Controll* bot = LoadoutWorld::ctl(lw.spawnBot());
    ASSERT_NE(bot, nullptr);
    EXPECT_EQ(LoadoutWorld::hullOf(bot->objectRef()), kNoHull);
    EXPECT_TRUE(lw.log().contains("no GameManager"));
}

TEST(Loadout, AShortCatalogueNeverIndexesPastItsEnd) {
    LoadoutWorld lw("small", 4); // hulls 0 and 1, no captains
    lw.store().setInt("CurShips", 1);
    lw.store().setInt("BigShips", 1); // draws in [2, 7): all past the end
    const eng::ObjectRef player = lw.spawnPlayer();
    EXPECT_EQ(LoadoutWorld::hullOf(player), 1);
    // With no captains in the list the seat simply stays empty; the hull is fitted all the same.
    EXPECT_TRUE(LoadoutWorld::captainsOf(player).empty());
    for (int i = 0; i < 10; ++i) {
        const eng::ObjectRef bot = lw.spawnBot();
        EXPECT_EQ(LoadoutWorld::hullOf(bot), 1) << "capped at the last hull";
        EXPECT_TRUE(LoadoutWorld::captainsOf(bot).empty());
    }
}

// ---------------------------------------------------------------------------------------- tutorial

TEST(TutorialLoadout, TheEnemySailsHullTwoAndNeverFires) {
    LoadoutWorld lw("tutorial");
    // The enemy is part of the scene and was fitted out while the world was being built, so it is
    // looked up by name instead of spawned.
    const eng::ObjectRef enemy = lw.world().find("Enemy");
    const Controll* c = LoadoutWorld::ctl(enemy);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(enemy->getComponent<game::SetShipSettingsTutorial>(), nullptr);
    EXPECT_EQ(LoadoutWorld::hullOf(enemy), 2);
    // Only the number is checked, so the test does not depend on which captain is chosen.
    EXPECT_EQ(LoadoutWorld::captainsOf(enemy).size(), 1u);
    EXPECT_FLOAT_EQ(c->maxHp, 65.f);
    // The enemy is disarmed in several ways at once: no cannons, chain shot or mines, zero damage,
    // and a reload of 9999.
    EXPECT_EQ(c->cannons, 0);
    EXPECT_FALSE(c->cnippel);
    EXPECT_FALSE(c->backMine);
    EXPECT_FLOAT_EQ(c->damage, 0.f);
    EXPECT_FLOAT_EQ(c->attackDelay, 9999.f);
    EXPECT_FLOAT_EQ(c->accuracy, 10.f);
    EXPECT_FLOAT_EQ(c->speed, 1.5f);
    EXPECT_FLOAT_EQ(c->mobility, 6.f);
    EXPECT_FLOAT_EQ(c->attackRange, 15.f);
}

TEST(TutorialLoadout, TooFewHullsFallsBackToHullZero) {
    LoadoutWorld lw("tutorial_small");
    const eng::ObjectRef enemy = lw.world().find("Enemy");
    ASSERT_TRUE(enemy);
    EXPECT_EQ(LoadoutWorld::hullOf(enemy), 0);
    EXPECT_TRUE(LoadoutWorld::captainsOf(enemy).empty());
    EXPECT_TRUE(lw.log().contains("tutorial enemy: hull 2"));
    // The fixed tutorial stats do not depend on the hull: they are the same after falling back to
    // hull 0.
    EXPECT_FLOAT_EQ(LoadoutWorld::ctl(enemy)->maxHp, 65.f);
}

} // namespace
