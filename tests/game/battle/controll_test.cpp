/*
 * Tests a ship's Controll component in a small fixture scene: start-up, zone damage, hits,
 * barrels, sinking, targeting, fire, steering and skins. Each test builds its own Sea, so no state
 * passes from one to the next, places ships copied from a template and usually runs two frames,
 * because a ship sets itself up in its first frames. It then calls a method directly or lets more
 * frames pass, and reads the result from public fields, from fields looked up by their registered
 * name, or from the objects left in the world.
 */
#include "game/battle/controll.h"

#include "engine/audio/audio_source.h"
#include "engine/core/field_access.h"
#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/colliders.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/widgets.h"
#include "game/battle/ai.h"
#include "game/battle/bullet.h"
#include "game/battle/camera_movement.h"
#include "game/battle/game_manager.h"
#include "game/battle/info_bar.h"
#include "game/register_types.h"
#include "tests/support/fixture_world.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Six frames last 0.1 s, as long as five physics steps of 0.02 s. Frames and steps therefore do
// not line up, and checks on positions leave room for about one step.
constexpr float kDt = 1.f / 60.f; // one frame, seconds

// The scene "sea": a match manager that runs no match (its templates and counters only), the
// interface objects and a camera. Ships are copies of the fixture template placed by each test.
struct Sea {
    // The members declared at the end of the struct are built before this body runs, so the world
    // already exists here. A failed load is recorded with EXPECT because ASSERT cannot be used in
    // a constructor.
    Sea() {
        std::string error;
        EXPECT_TRUE(world.loadSceneNow("sea", &error)) << error;
        gm().zoneRadial = 1000.f; // no zone damage unless a test asks for it
    }

    // Looks the manager up on each call. It requires the scene to be loaded, as the result is
    // dereferenced unchecked.
    game::GameManager& gm() { return *world.findComponent<game::GameManager>("GameManager"); }

    // A ship copied from the template; `setUp` runs on it before its first frame.
    template <class F>
    eng::ObjectRef ship(glm::vec3 at, bool bot, F setUp) {
        const eng::ObjectRef s = world.instantiate(eng::TemplateRef{"Ship"}, at);
        EXPECT_TRUE(s);
        game::Controll* c = s->getComponent<game::Controll>();
        // Set before the first frame, because the start-up treats a bot and the player's ship
        // differently: only the latter keeps the ring and the arrow and becomes the manager's
        // Character.
        c->Bot = bot;
        setUp(*c);
        return s;
    }
    eng::ObjectRef ship(glm::vec3 at, bool bot) {
        return ship(at, bot, [](game::Controll&) {});
    }
    // Gives null once the ship has sunk, because its reference is then empty. Tests that look at a
    // ship after its death must keep what they need beforehand.
    static game::Controll* ctl(const eng::ObjectRef& s) {
        eng::GameObject* g = s.get();
        return g ? g->getComponent<game::Controll>() : nullptr;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) world.frame(kDt);
    }

    // A projectile as a cannon would leave it: named after its ship.
    eng::ObjectRef bullet(const std::string& shipName, float damage, float slow, glm::vec3 at) {
        const eng::ObjectRef b = world.instantiate(eng::TemplateRef{"Ball"}, at);
        // The name is the only link from a projectile to its shooter: the ship compares it with
        // its own name, and a kill is credited by it.
        b->setName(shipName);
        auto* stats = b->getComponent<game::Bullet>();
        stats->Damage = damage;
        stats->slowEffectTime = slow;
        // Without speed and gravity the projectile stays where the test put it, so the place of
        // the hit effect can be worked out exactly.
        stats->speed = 0.f;
        stats->bulletGravity = 0.f;
        return b;
    }

    size_t count(const char* name) const {
        size_t n = 0;
        for (const eng::ObjectRef& o : world.allObjects())
            if (o->name() == name) ++n;
        return n;
    }

    // Returns a value, so it cannot use ASSERT. An unknown name is recorded as a failure and
    // yields an empty Json instead of reading through a null field.
    static eng::Json field(eng::Component& c, const char* name) {
        const eng::FieldInfo* f = c.type() ? c.type()->field(name) : nullptr;
        EXPECT_NE(f, nullptr) << name;
        return f ? eng::readField(c, *f) : eng::Json();
    }
    // ASSERT leaves only this function, so after a failed write the calling test still runs on,
    // already marked as failed.
    static void setField(eng::Component& c, const char* name, const eng::Json& value) {
        const eng::FieldInfo* f = c.type()->field(name);
        ASSERT_NE(f, nullptr) << name;
        std::string error;
        // writeField asks for a way to resolve object references. This one refuses each of them,
        // which limits the helper to plain values such as numbers.
        auto noRefs = [](const eng::Json&, eng::ObjectRef*, std::string* e) {
            *e = "no references here";
            return false;
        };
        ASSERT_TRUE(eng::writeField(c, *f, value, noRefs, &error)) << error;
    }

    // Must stay the first member: members are built in the order of their declaration, and the
    // references and the pointer below are taken from it.
    test_support::FixtureWorld fixture{"match"}; // world, in-memory store and log
    // The names used below, on the fixture's world.
    eng::World& world = fixture.world();
    eng::KeyValueStore* const store = &fixture.store();
    eng::Log& log = fixture.log();
};

bool holdsControlCharacter(const std::string& s) {
    // Read as unsigned char: where char is signed, the bytes of a multi-byte UTF-8 letter would be
    // negative and would wrongly count as below 0x20.
    for (unsigned char ch : s)
        if (ch < 0x20 || ch == 0x7f) return true;
    return false;
}

// ---------------------------------------------------------------- first frame

TEST(ControllFirstFrame, ThePlayersShipTakesItsNameCameraRingAndArrow) {
    Sea sea;
    // Saved before the ship exists, since the start-up reads both settings from the store.
    sea.store->setString("Nickname", "Player51234");
    sea.store->setInt("Auto", 1);
    const eng::ObjectRef s = sea.ship({3, 0, 4}, false, [](game::Controll& c) {
        c.maxHp = 140.f;
        c.attackRange = 30.f;
        c.cnippel = true; // keeps the forward arc, loses the stern one
    });
    sea.frames(2);

    game::Controll* c = Sea::ctl(s);
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(c->curHp, 140.f);
    EXPECT_EQ(s->name(), "Player51234");
    EXPECT_EQ(sea.gm().Character, s);
    EXPECT_TRUE(c->AutoAttack) << "the saved automatic-fire setting";
    // The counter starts at 99 s, far above a normal reload delay, so a new ship can fire at once.
    // It grows by the frame time: after two frames it holds 99 + 2/60, about 99.033.
    EXPECT_NEAR(Sea::field(*c, "atkDelayTemp").get<float>(), 99.f + 2 * kDt, 1e-4f) << "two frames since it started";
    EXPECT_EQ(Sea::field(*c, "killerName"), game::kNoAttacker);

    eng::GameObject* ring = s->child("attackRange").get();
    ASSERT_NE(ring, nullptr);
    // The ring's scale is the attack range itself, here 30.
    EXPECT_EQ(ring->transform().localScale(), glm::vec3(30.f));
    EXPECT_TRUE(ring->child("atk_forward"));
    EXPECT_FALSE(ring->child("atk_back"));

    eng::GameObject* arrow = sea.world.find("MovementArrow").get();
    ASSERT_NE(arrow, nullptr);
    EXPECT_FALSE(arrow->transform().parent()) << "the arrow stands on its own";
    // A height of 9999 is where the arrow is parked while nobody steers;
    // ThrottleRisesWhileHeldAndCoastsOneAndAQuarterSeconds sees it come down and go back.
    EXPECT_NEAR(arrow->transform().position().y, 9999.f, 1e-2f);

    eng::GameObject* cam = sea.world.mainCamera().get();
    EXPECT_FLOAT_EQ(cam->getComponent<eng::Camera>()->fieldOfView, 35.f);
    EXPECT_EQ(cam->getComponent<game::CameraMovement>()->hero, s);
}

TEST(ControllFirstFrame, ABotLosesItsArrowAndRingAndGetsItsAI) {
    Sea sea;
    const eng::ObjectRef s = sea.ship({10, 0, 0}, true);
    sea.frames(2);
    game::Controll* c = Sea::ctl(s);
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(c->curHp, c->maxHp);
    EXPECT_FALSE(s->child("attackRange"));
    EXPECT_FALSE(s->child("MovementArrow"));
    // Looking under the ship is not enough, because the player's arrow is detached from its ship
    // at the start. The count over the whole world shows that a bot has not left one behind
    // either.
    EXPECT_EQ(sea.count("MovementArrow"), 0u);
    EXPECT_NE(s->getComponent<game::AI>(), nullptr);
    EXPECT_FALSE(sea.gm().Character) << "a bot is never the player's ship";
}

// ---------------------------------------------------------------- the danger zone

TEST(ControllZone, DamageGrowsWithTheDistanceOutside) {
    struct Case {
        float r;         // distance from the origin
        float zone;      // zone radius
        float perSecond; // hit points lost per second
    };
    // With the zone at 40 the loss adds up in tiers: 5 just outside, 30 at 90, 55 at 101, 95 at
    // 111 and 155 from 121 on, that is steps of 5, 25, 25, 40 and 60. The last two rows lose
    // nothing: 130 lies within a zone of 200, and a ship exactly on the edge, 40 of 40, counts as
    // inside.
    const Case cases[] = {{130, 40, 155}, {121, 40, 155}, {111, 40, 95}, {101, 40, 55}, {90, 40, 30},
                          {85, 40, 5},    {50, 40, 5},    {130, 200, 0}, {40, 40, 0}};
    for (const Case& c : cases) {
        Sea sea;
        sea.gm().zoneRadial = c.zone;
        // With 1000 hit points even two checks at 155 leave 690, so the ship lives through both
        // readings.
        const eng::ObjectRef s = sea.ship({0, 0, c.r}, true, [](game::Controll& k) { k.maxHp = 1000.f; });
        // About 1.5 s, half way between the check at one second and the next at two. The margin
        // keeps a frame more or less from changing how many checks have run; 60 further frames
        // then add exactly one.
        sea.frames(1 + 90); // one zone check
        EXPECT_FLOAT_EQ(Sea::ctl(s)->curHp, 1000.f - c.perSecond) << c.r << " / " << c.zone;
        sea.frames(60); // and the next
        EXPECT_FLOAT_EQ(Sea::ctl(s)->curHp, 1000.f - 2 * c.perSecond) << c.r << " / " << c.zone;
    }
}

TEST(ControllZone, AWeakShipSinksOnceAndTheCountDropsByOne) {
    Sea sea;
    sea.store->setString("Nickname", "Kraken"); // a plain name: the zone must still credit nobody
    sea.gm().zoneRadial = 40.f;
    sea.gm().numerPlayers = 3;
    // 20 hit points against a loss of 155 at this distance: the first zone check sinks the ship.
    const eng::ObjectRef s = sea.ship({0, 0, 130}, true, [](game::Controll& k) { k.maxHp = 20.f; });
    sea.frames(2);
    // Renamed after the start-up frames, so that a name given there cannot replace this one.
    s->setName("Kraken"); // even a bot that shares the player's name
    sea.frames(100);

    EXPECT_FALSE(s) << "sunk";
    // From 3 to 2: the count drops once, although the world keeps running after the sinking.
    EXPECT_EQ(sea.gm().numerPlayers, 2);
    EXPECT_EQ(sea.gm().numerKills, 0);
    EXPECT_FLOAT_EQ(Sea::field(sea.gm(), "exp").get<float>(), 0.f);
    EXPECT_EQ(Sea::field(sea.gm(), "level"), 0);
    EXPECT_EQ(sea.count("fake"), 1u) << "the body sinks for a while";
    EXPECT_EQ(sea.count("FxSink"), 1u);
}

TEST(ControllZone, NoSavedNicknameTurnsAZoneSinkingIntoAKill) {
    // The last nickname is the no-attacker name itself. The killer's name and the player's then
    // match, and the zone must still give no kill, so a bare comparison of the two would not be
    // enough.
    for (const std::string& nick : {std::string(""), std::string("Player51234"), std::string(game::kNoAttacker)}) {
        Sea sea;
        sea.store->setString("Nickname", nick);
        sea.gm().zoneRadial = 10.f;
        const eng::ObjectRef s = sea.ship({0, 0, 130}, true, [](game::Controll& k) { k.maxHp = 10.f; });
        sea.frames(100);
        EXPECT_FALSE(s);
        EXPECT_EQ(sea.gm().numerKills, 0) << nick;
    }
}

TEST(ControllZone, TheNoAttackerNameIsNoNicknameTheGameMakes) {
    const std::string sentinel = game::kNoAttacker;
    // A control character cannot be typed into the nickname field, which the end of this test
    // checks, so no player can choose this name by hand.
    EXPECT_TRUE(holdsControlCharacter(sentinel));
    // A first start saves "Player" and five digits; bots draw list entries or "Player#" and six digits.
    EXPECT_NE(sentinel.rfind("Player", 0), 0u);
    const std::string list = game::InfoBar::nicknameList();
    size_t start = 0;
    // Walks the comma-separated list. For "A,BC" it takes "A" from 0 to 1, then finds no further
    // comma, so min turns npos into the length 4 and "BC" is taken; start becomes 5 and the loop
    // ends. Without the min the step past the last entry would overflow from npos to 0 and the
    // loop would start over.
    while (start <= list.size()) {
        const size_t comma = std::min(list.find(',', start), list.size());
        const std::string entry = list.substr(start, comma - start);
        EXPECT_NE(entry, sentinel);
        EXPECT_FALSE(holdsControlCharacter(entry)) << entry;
        start = comma + 1;
    }
    Sea sea;
    const eng::ObjectRef s = sea.ship({0, 0, 0}, true);
    auto* bar = Sea::ctl(s)->infoBar->getComponent<game::InfoBar>();
    ASSERT_NE(bar, nullptr);
    // The draws are random, so 200 of them are a sample, not a proof; the checks on the list above
    // cover its entries one by one.
    for (int i = 0; i < 200; ++i) EXPECT_NE(bar->RandomNickname(), sentinel);
    // The nickname field saves what was typed; typing gives printable text only.
    const eng::ObjectRef field = sea.world.createObject("InputField");
    auto* input = field->addComponent<eng::InputField>();
    input->type("Player51234");
    EXPECT_FALSE(holdsControlCharacter(input->text));
}

// ---------------------------------------------------------------- projectiles

TEST(ControllHits, AProjectileDamagesAndCreditsItsShipOnly) {
    Sea sea;
    sea.store->setString("Nickname", "Me");
    sea.gm().numerPlayers = 2;
    const eng::ObjectRef s = sea.ship({20, 0, 0}, true, [](game::Controll& k) { k.maxHp = 50.f; });
    sea.frames(2);
    s->setName("Rival");
    game::Controll* c = Sea::ctl(s);

    const eng::ObjectRef own = sea.bullet("Rival", 30.f, 0.f, {20, 0.5f, 0});
    // Calls the contact handler directly, with no frame in between, so these hits do not depend on
    // colliders or on physics steps.
    c->onTriggerContact(*own.get());
    EXPECT_FLOAT_EQ(c->curHp, 50.f) << "a ship's own name passes through";
    EXPECT_TRUE(own);

    const eng::ObjectRef other = sea.bullet("SomeBot", 30.f, 0.f, {20, 0.5f, 1});
    c->onTriggerContact(*other.get());
    EXPECT_FLOAT_EQ(c->curHp, 20.f);
    EXPECT_FALSE(other) << "the projectile is used up";
    eng::GameObject* hit = sea.world.find("FxHit").get();
    ASSERT_NE(hit, nullptr);
    // The effect appears 0.5 above the projectile: a ball at height 0.5 gives an effect at 1.
    EXPECT_NEAR(glm::distance(hit->transform().position(), glm::vec3(20, 1.f, 1)), 0.f, 1e-5f);
    // If the name stayed, later damage from the zone could be credited to whoever hit the ship
    // last.
    EXPECT_EQ(Sea::field(*c, "killerName"), game::kNoAttacker) << "the attacker is forgotten after the hit";

    const eng::ObjectRef mine = sea.bullet("Me", 30.f, 0.f, {20, 0.5f, 0});
    // The ship has 20 hit points left and loses 30, so this hit sinks it. The projectile bears the
    // saved nickname, which makes it the player's kill.
    c->onTriggerContact(*mine.get());
    EXPECT_FALSE(s);
    EXPECT_EQ(sea.gm().numerKills, 1);
    EXPECT_EQ(Sea::field(sea.gm(), "level"), 1) << "100 experience at level 0";
    EXPECT_EQ(sea.gm().numerPlayers, 1);
}

TEST(ControllHits, BotsWithTheSameNameCannotHurtEachOther) {
    Sea sea;
    const eng::ObjectRef a = sea.ship({20, 0, 0}, true);
    const eng::ObjectRef b = sea.ship({-20, 0, 0}, true);
    sea.frames(2);
    a->setName("Hydra");
    b->setName("Hydra");
    // Hits are told apart by name alone, so a ball from another ship with the same name is taken
    // for the ship's own: no damage, and the ball flies on.
    const eng::ObjectRef fromA = sea.bullet("Hydra", 40.f, 0.f, {-20, 0.5f, 0});
    Sea::ctl(b)->onTriggerContact(*fromA.get());
    EXPECT_FLOAT_EQ(Sea::ctl(b)->curHp, 100.f);
    EXPECT_TRUE(fromA);
}

TEST(ControllHits, ABotSunkByAnotherBotGivesThePlayerNothing) {
    Sea sea;
    sea.store->setString("Nickname", "Me");
    const eng::ObjectRef s = sea.ship({20, 0, 0}, true, [](game::Controll& k) { k.maxHp = 10.f; });
    sea.frames(2);
    // Neither the ship's name nor the saved nickname, so the hit counts but the player earns no
    // kill and no level.
    const eng::ObjectRef shot = sea.bullet("Gorgon", 30.f, 0.f, {20, 0.5f, 0});
    Sea::ctl(s)->onTriggerContact(*shot.get());
    EXPECT_FALSE(s);
    EXPECT_EQ(sea.gm().numerKills, 0);
    EXPECT_EQ(Sea::field(sea.gm(), "level"), 0);
}

TEST(ControllHits, ChainShotReplacesTheSlowLeftAndSlowsTheShip) {
    Sea sea;
    const eng::ObjectRef s = sea.ship({20, 0, 0}, true, [](game::Controll& k) { k.speed = 6.f; });
    sea.frames(2);
    game::Controll* c = Sea::ctl(s);
    // A slow already running, 3 s long. A hit of 2 s must leave 2, not 5 and not the longer 3.
    c->slowEffectTime = 3.f;
    c->onTriggerContact(*sea.bullet("Cyclops", 1.f, 2.f, {20, 0.5f, 0}).get());
    EXPECT_FLOAT_EQ(c->slowEffectTime, 2.f) << "replaced, not added";
    c->onTriggerContact(*sea.bullet("Cyclops", 1.f, 0.f, {20, 0.5f, 0}).get());
    EXPECT_FLOAT_EQ(c->slowEffectTime, 2.f) << "a plain ball leaves the slow alone";

    sea.frames(1);
    // The factor is worked out during a frame, not by the hit, hence the single frame before this
    // check.
    EXPECT_FLOAT_EQ(Sea::field(*c, "slowCoef").get<float>(), 0.65f);
    const glm::vec3 before = s->transform().position();
    sea.frames(30); // 0.5 s at 6 × 0.65 units a second, give or take one physics step
    // Half a second at 6 × 0.65 = 3.9 units a second is 1.95 units. The tolerance is one step's
    // way, 0.02 × 3.9 = 0.078, plus a little for rounding.
    EXPECT_NEAR(glm::distance(before, s->transform().position()), 0.5f * 6.f * 0.65f, 0.02f * 6.f * 0.65f + 1e-3f);

    // With the 31 frames before, this makes about 2.5 s, more than the slow of 2 s.
    sea.frames(120); // the slow has run out
    EXPECT_LE(c->slowEffectTime, 0.f);
    EXPECT_FLOAT_EQ(Sea::field(*c, "slowCoef").get<float>(), 1.f);
}

TEST(ControllHits, AProjectileTouchingTheHullHitsThroughTheCollisionWorld) {
    Sea sea;
    const eng::ObjectRef s = sea.ship({20, 0, 0}, true);
    // The hull is needed here: this test leaves the contact to the collision world instead of
    // calling the handler.
    Sea::ctl(s)->SetShipSkin(0);
    sea.frames(2);
    const eng::ObjectRef shot = sea.bullet("Basilisk", 25.f, 0.f, {20, 0.5f, 0.5f});
    // Three frames are 0.05 s, enough for two physics steps. The ship must lose 25 just once, even
    // if the ball overlaps it for longer than one step.
    sea.frames(3);
    ASSERT_TRUE(s);
    EXPECT_FLOAT_EQ(Sea::ctl(s)->curHp, 75.f);
    EXPECT_FALSE(shot);
}

// ---------------------------------------------------------------- barrels

TEST(ControllBarrels, ThePlayerTakesExperienceWithASoundABotJustTakesTheBarrel) {
    for (const bool bot : {false, true}) {
        Sea sea;
        // Both kinds of ship use up the barrel and show the effect. Only the player's gains the 40
        // experience and plays the sound.
        const eng::ObjectRef s = sea.ship({0, 0, 0}, bot);
        sea.frames(2);
        const eng::ObjectRef barrel = sea.world.instantiate(eng::TemplateRef{"ExpBarrel"}, glm::vec3(1, 0, 1));
        Sea::ctl(s)->onTriggerContact(*barrel.get());
        EXPECT_FALSE(barrel) << bot;
        EXPECT_FLOAT_EQ(Sea::field(sea.gm(), "exp").get<float>(), bot ? 0.f : 40.f) << bot;
        EXPECT_EQ(sea.world.findComponent<eng::AudioSource>("s_pickItem")->playCount(), bot ? 0u : 1u);
        eng::GameObject* fx = sea.world.find("FxPickup").get();
        ASSERT_NE(fx, nullptr) << bot;
        EXPECT_NEAR(glm::distance(fx->transform().position(), glm::vec3(1, 0.5f, 1)), 0.f, 1e-5f);
    }
}

TEST(ControllBarrels, AHitPointBarrelRestoresAQuarterUpToTheMaximum) {
    struct Case {
        float before;
        float after;
    };
    // A quarter of the maximum of 100 is 25: 50 becomes 75 and 1 becomes 26, while 90 would reach
    // 115 and stops at 100. A full ship gains nothing but still uses up the barrel.
    for (const Case& c : {Case{100, 100}, Case{50, 75}, Case{90, 100}, Case{1, 26}}) {
        Sea sea;
        const eng::ObjectRef s = sea.ship({0, 0, 0}, false);
        sea.frames(2);
        Sea::ctl(s)->curHp = c.before;
        const eng::ObjectRef barrel = sea.world.instantiate(eng::TemplateRef{"HpBarrel"}, glm::vec3(0.f));
        Sea::ctl(s)->onTriggerContact(*barrel.get());
        EXPECT_FLOAT_EQ(Sea::ctl(s)->curHp, c.after) << c.before;
        EXPECT_FALSE(barrel);
    }
}

// ---------------------------------------------------------------- sinking

TEST(ControllDeath, ThePlayersShipStartsTheEndAndLeavesOnlyItsBodySinking) {
    Sea sea;
    sea.gm().numerPlayers = 2;
    const eng::ObjectRef s = sea.ship({5, 0, 5}, false);
    game::Controll* c = Sea::ctl(s);
    c->SetShipSkin(0);
    c->SetCapitanSkin(1);
    sea.frames(2);
    c = Sea::ctl(s);
    if (!c->Model) c->Model = c->Body->transform().children().front(); // until the hull fits itself
    // Taken before the ship sinks, as its own reference is empty afterwards. The body and the
    // model must outlive the ship, while the bar must go with it.
    const eng::ObjectRef body = c->Body;
    const eng::ObjectRef model = c->Model;
    const eng::ObjectRef bar = c->infoBar;

    c->DoDamage(500.f);
    EXPECT_FALSE(s);
    EXPECT_FALSE(bar);
    EXPECT_FALSE(sea.world.find("MovementArrow"));
    EXPECT_EQ(sea.count("Captain1"), 0u) << "the captain goes with the seat";
    // The sinking of the player's ship starts the manager's end timer with this small value above
    // zero.
    EXPECT_FLOAT_EQ(sea.gm().timerEnd, 0.01f);
    EXPECT_EQ(sea.gm().numerPlayers, 1);

    ASSERT_TRUE(body);
    // The body is moved to a new object named "fake" at the ship's place, which lets it go on
    // sinking after the ship itself is destroyed.
    eng::GameObject* fake = body->transform().parent().get();
    ASSERT_NE(fake, nullptr);
    EXPECT_EQ(fake->name(), "fake");
    EXPECT_NEAR(glm::distance(fake->transform().position(), glm::vec3(5, 0, 5)), 0.f, 1e-5f);
    EXPECT_TRUE(body->getComponent<eng::Animator>()->GetBool("death"));
    ASSERT_TRUE(model);
    // With its colliders left on, the wreck could still use up projectiles and barrels for a ship
    // that no longer exists.
    EXPECT_TRUE(model->getComponentsInChildren<eng::SphereCollider>().empty()) << "the wreck raises no contacts";

    eng::GameObject* fx = sea.world.find("FxSink").get();
    ASSERT_NE(fx, nullptr);
    EXPECT_NEAR(glm::distance(fx->transform().position(), glm::vec3(5, 3, 5)), 0.f, 1e-5f);
    EXPECT_NEAR(fx->transform().eulerAngles().y, 45.f, 1e-3f) << "the effect's own rotation";

    sea.frames(170);
    EXPECT_TRUE(body) << "still sinking at 2.8 s";
    // The body goes between 170 frames, 2.83 s, and 190 frames, 3.17 s.
    sea.frames(20);
    EXPECT_FALSE(body);
    EXPECT_EQ(sea.count("fake"), 0u);
}

TEST(ControllDeath, DamageAfterSinkingIsIgnored) {
    Sea sea;
    sea.gm().numerPlayers = 5;
    const eng::ObjectRef s = sea.ship({0, 0, 0}, true);
    sea.frames(2);
    game::Controll* c = Sea::ctl(s);
    // Leaves 0.5 of 100. Anything below 1 counts as sunk, and the hit points are then set to 0 so
    // that no fraction stays.
    c->DoDamage(99.5f); // 0.5 left: below 1 sinks
    EXPECT_FLOAT_EQ(c->curHp, 0.f);
    c->DoDamage(10.f);
    // Negative damage would add hit points; a sunk ship must not come back that way.
    c->DoDamage(-50.f);
    // Calling Death directly must do nothing either: one sinking takes one ship off the count, 5
    // to 4, and leaves one effect.
    c->Death();
    EXPECT_FLOAT_EQ(c->curHp, 0.f);
    EXPECT_EQ(sea.gm().numerPlayers, 4);
    EXPECT_EQ(sea.count("FxSink"), 1u);
}

// ---------------------------------------------------------------- targets

struct TargetCase {
    // The numbers in these texts are distances divided by the attack range of 10, so 1.2 means 12
    // units.
    const char* what;
    glm::vec3 held;     // where the held target moves to
    glm::vec3 other;    // where another ship moves to
    const char* after;  // "held", "other" or "none"
};

TEST(ControllTargets, KeptWithinRangeReplacedOnlyByANearerShipAndDroppedFarOut) {
    // attackRange 10: kept within 10, replaced by a strictly nearer ship under 11.5, lost beyond 12.5.
    const TargetCase cases[] = {
        {"0.9 keeps it against a ship at 0.3", {9, 0, 0}, {0, 0, 3}, "held"},
        {"1.2 keeps it when the other is beyond 1.15", {12, 0, 0}, {0, 0, 11.6f}, "held"},
        {"1.2 gives way to a nearer ship within 1.15", {12, 0, 0}, {0, 0, 11}, "other"},
        {"1.2 keeps it against a farther ship", {12, 0, 0}, {0, 0, 12.2f}, "held"},
        {"1.3 drops it", {13, 0, 0}, {0, 0, 40}, "none"},
        {"1.3 drops it and the fresh search takes the other", {13, 0, 0}, {0, 0, 11.4f}, "other"},
    };
    // In the third case the held ship at 12 is within 12.5, but the other at 11 is nearer and
    // under 11.5, so it takes over. In the first the held ship at 9 is within the range itself,
    // and even a ship at 3 does not replace it. In the last the held ship at 13 is dropped, and
    // the other at 11.4 is picked up by a fresh search.
    for (const TargetCase& t : cases) {
        Sea sea;
        const eng::ObjectRef me = sea.ship({0, 0, 0}, false, [](game::Controll& c) { c.attackRange = 10.f; });
        const eng::ObjectRef held = sea.ship({9, 0, 0}, true);
        // At 60 it is far out of reach, so the first search can only find the ship at 9.
        const eng::ObjectRef other = sea.ship({0, 0, 60}, true);
        sea.frames(90); // at least one check
        ASSERT_EQ(Sea::ctl(me)->targetPlayer, held) << t.what;

        held->transform().setPosition(t.held);
        other->transform().setPosition(t.other);
        // One check may only drop the old target and leave the new search to the next, so at least
        // two must pass before the result is read.
        sea.frames(100); // at least two more checks
        const eng::ObjectRef want = std::string(t.after) == "held"    ? held
                                    : std::string(t.after) == "other" ? other
                                                                      : eng::ObjectRef();
        EXPECT_EQ(Sea::ctl(me)->targetPlayer, want) << t.what;
    }
}

TEST(ControllTargets, ASunkTargetIsReplacedAtTheNextCheck) {
    Sea sea;
    const eng::ObjectRef me = sea.ship({0, 0, 0}, false);
    const eng::ObjectRef near = sea.ship({5, 0, 0}, true);
    const eng::ObjectRef far = sea.ship({0, 0, 20}, true);
    sea.frames(90);
    ASSERT_EQ(Sea::ctl(me)->targetPlayer, near);
    Sea::ctl(near)->DoDamage(1000.f);
    // No frame has run since the sinking: a reference to a destroyed object reads as empty at
    // once, before the next check looks for a new target.
    EXPECT_FALSE(Sea::ctl(me)->targetPlayer);
    sea.frames(50);
    EXPECT_EQ(Sea::ctl(me)->targetPlayer, far);
}

// ---------------------------------------------------------------- fire

TEST(ControllFire, AVolleyNeedsMoreThanTheReloadDelay) {
    Sea sea;
    const eng::ObjectRef s = sea.ship({0, 0, 0}, false);
    sea.frames(2);
    game::Controll* c = Sea::ctl(s);
    // Time since the last volley. DoFire sets it to 0 when it fires and leaves it alone when it
    // does not, so it tells whether a volley went off.
    auto since = [c] { return Sea::field(*c, "atkDelayTemp").get<float>(); };
    c->DoFire();
    EXPECT_FLOAT_EQ(since(), 0.f) << "the first volley is never held back";
    sea.frames(30); // its salvo has gone off: the next volley waits for nothing but the reload
    Sea::setField(*c, "atkDelayTemp", 2.f); // attackDelay 2: equal is not enough
    // The comparison is strict: at 2 with a delay of 2 nothing is fired, at 2.001 the volley goes.
    c->DoFire();
    EXPECT_FLOAT_EQ(since(), 2.f);
    Sea::setField(*c, "atkDelayTemp", 2.001f);
    c->DoFire();
    EXPECT_FLOAT_EQ(since(), 0.f);
}

TEST(ControllFire, AutomaticFireNeedsATarget) {
    Sea sea;
    const eng::ObjectRef s = sea.ship({0, 0, 0}, false, [](game::Controll& c) { c.attackDelay = 0.5f; });
    sea.frames(2);
    game::Controll* c = Sea::ctl(s);
    // Set after the first frames, because the start-up takes this flag from the saved setting and
    // would overwrite it.
    c->AutoAttack = true;
    sea.frames(60);
    // The counter has only grown from its start of 99; a single volley would have set it back to
    // 0.
    EXPECT_GT(Sea::field(*c, "atkDelayTemp").get<float>(), 99.f) << "no target, no volley";

    const eng::ObjectRef rival = sea.ship({0, 0, 8}, true);
    sea.frames(90); // found within 1.4 s, then a volley every half second or so
    ASSERT_EQ(c->targetPlayer, rival);
    // A volley goes off in the first frame in which the counter exceeds the delay, so it is at
    // most about one frame above 0.5.
    EXPECT_LE(Sea::field(*c, "atkDelayTemp").get<float>(), 0.5f + kDt);
}

// ---------------------------------------------------------------- steering

TEST(ControllSteering, TurnsAShareOfTheShortestWay) {
    struct Case {
        float heading;  // yaw before
        glm::vec2 move; // x across, y ahead
        float after;    // yaw after one call; mobility 5 and steps of 0.02 s turn 1 %
    };
    // Each row turns 1 % of the shortest way to the stick's direction. From 350 to 10 is +20
    // across north, so 350.2; from 10 to 350 is -20, so 9.8. The stick's length does not matter:
    // (300, 300) is simply 45 degrees, giving 0.45. For an exact half turn, 90 to 270, the yaw
    // rises: 91.8.
    const Case cases[] = {
        {90, {0, 1}, 89.1f},     {350, {0.17633f, 1}, 350.2f}, {10, {-0.17633f, 1}, 9.8f},
        {90, {-100, 0}, 91.8f},  {0, {300, 300}, 0.45f},        {180, {0, -5}, 180.f},
    };
    for (const Case& c : cases) {
        Sea sea;
        const eng::ObjectRef s = sea.ship({0, 0, 0}, true);
        s->transform().setEulerAngles({0, c.heading, 0});
        Sea::ctl(s)->MovePlayer(c.move);
        EXPECT_NEAR(s->transform().eulerAngles().y, c.after, 2e-3f) << c.heading;
        EXPECT_NEAR(s->transform().eulerAngles().x, 0.f, 1e-4f);
    }
}

TEST(ControllSteering, ThrottleRisesWhileHeldAndCoastsOneAndAQuarterSeconds) {
    Sea sea;
    const eng::ObjectRef s = sea.ship({0, 0, 0}, false, [](game::Controll& c) { c.speed = 6.f; });
    sea.frames(2);
    eng::Input& in = sea.world.input();
    in.setAxis("Vertical", 1.f);
    in.setPointerHeld(true);
    sea.frames(120);
    // Full throttle less one physics step of slowing, 0.02 s at 0.8 a second, gives 0.984. At that
    // rate a full throttle runs out in 1 / 0.8 = 1.25 s.
    EXPECT_NEAR(Sea::field(*Sea::ctl(s), "coef").get<float>(), 1.f - 0.02f * 0.8f, 1e-4f);
    eng::GameObject* arrow = sea.world.find("MovementArrow").get();
    ASSERT_NE(arrow, nullptr);
    // The arrow may trail the ship a little: one physics step at 6 units a second is 0.12.
    EXPECT_NEAR(glm::distance(arrow->transform().position(), s->transform().position()), 0.f, 0.2f);
    EXPECT_NEAR(arrow->transform().eulerAngles().y, 0.f, 1e-3f);

    in.setAxis("Vertical", 0.f);
    in.setPointerHeld(false);
    const glm::vec3 released = s->transform().position();
    sea.frames(1 + 1); // the release is seen by the next physics step
    EXPECT_GT(arrow->transform().position().y, 9000.f) << "parked again";

    // With the two frames before, 72 frames or 1.2 s since the release, just short of the 1.25 s
    // the ship coasts.
    sea.frames(70); // 1.2 s after the release
    const glm::vec3 late = s->transform().position();
    sea.frames(3);
    EXPECT_GT(glm::distance(late, s->transform().position()), 1e-4f) << "still moving at 1.2 s";
    sea.frames(10); // past 1.3 s
    const glm::vec3 stopped = s->transform().position();
    sea.frames(30);
    EXPECT_NEAR(glm::distance(stopped, s->transform().position()), 0.f, 1e-6f);
    // Linear slowing from full speed over 1.25 s covers half of 1.25 s at full speed.
    EXPECT_NEAR(glm::distance(released, stopped), 6.f * 1.25f / 2.f, 0.1f);
}

TEST(ControllSteering, TheSpaceKeyFires) {
    Sea sea;
    const eng::ObjectRef s = sea.ship({0, 0, 0}, false);
    sea.frames(2);
    sea.world.input().pressKey("space");
    sea.frames(2);
    // There is no other ship in the scene: unlike automatic fire, the key needs no target. The
    // counter falls from 99 to 0 and gains at most two frames.
    EXPECT_LT(Sea::field(*Sea::ctl(s), "atkDelayTemp").get<float>(), 0.1f);
}

// ---------------------------------------------------------------- hull and captain

TEST(ControllSkins, TheHullGoesUnderTheBodyWithTheSheenOfItsSide) {
    for (const bool bot : {false, true}) {
        Sea sea;
        const eng::ObjectRef s = sea.ship({2, 0, 3}, bot);
        game::Controll* c = Sea::ctl(s);
        // The hull is added within this call, so the checks need no frame.
        c->SetShipSkin(0);
        eng::GameObject* body = c->Body.get();
        ASSERT_EQ(body->transform().children().size(), 1u);
        eng::GameObject* hull = body->transform().children().front().get();
        EXPECT_EQ(hull->name(), "Hull0");
        EXPECT_NEAR(glm::distance(hull->transform().localPosition(), glm::vec3(0.f)), 0.f, 1e-5f);
        EXPECT_NEAR(hull->transform().localEulerAngles().y, 270.f, 1e-3f);

        auto* r = hull->getComponent<eng::MeshRenderer>();
        EXPECT_FLOAT_EQ(r->getFloat("_Metallic"), bot ? 0.3f : 0.f) << bot;
        EXPECT_FLOAT_EQ(r->getFloat("_Glossiness"), bot ? 0.1f : 0.3f) << bot;
        for (const char* sail : {"Sail", "Sail (1)"})
            EXPECT_FLOAT_EQ(hull->child(sail)->getComponent<eng::MeshRenderer>()->getFloat("_Glossiness"),
                            bot ? 0.1f : 0.5f)
                << sail;
        // The same 0.1 on both sides: the higher gloss of the player's hull and sails must not
        // spread to the other parts.
        EXPECT_FLOAT_EQ(hull->child("Mast")->getComponent<eng::MeshRenderer>()->getFloat("_Glossiness"), 0.1f);
    }
}

TEST(ControllSkins, CountsAreCappedAtWhatTheHullCarries) {
    Sea sea;
    const eng::ObjectRef s = sea.ship({0, 0, 0}, false);
    game::Controll* c = Sea::ctl(s);
    // Hull 1 carries 1 / 0 / 0; the fitting copies these limits onto the ship.
    c->maxCannons = 1;
    c->maxCnippel = 0;
    c->maxBackMine = 0;
    // All three counts are above the limits set before and must be set before SetShipSkin, which
    // lowers them to 1, 0 and 0 in the call itself.
    c->cannons = 4;
    c->cnippelCount = 3;
    c->backMineCount = 2;
    c->SetShipSkin(1);
    EXPECT_EQ(c->cannons, 1);
    EXPECT_EQ(c->cnippelCount, 0);
    EXPECT_EQ(c->backMineCount, 0);
}

TEST(ControllSkins, CountsWithinWhatTheHullCarriesAreKept) {
    Sea sea;
    const eng::ObjectRef s = sea.ship({0, 0, 0}, false);
    game::Controll* c = Sea::ctl(s);
    // Hull 0 carries 2 / 1 / 1.
    c->maxCannons = 2;
    c->maxCnippel = 1;
    c->maxBackMine = 1;
    c->cannons = 2;
    c->cnippelCount = 1;
    c->backMineCount = 0;
    c->SetShipSkin(0);
    EXPECT_EQ(c->cannons, 2);
    EXPECT_EQ(c->cnippelCount, 1);
    EXPECT_EQ(c->backMineCount, 0) << "never raised to the limit";
}

TEST(ControllSkins, NumbersOutsideTheCataloguesAddNothing) {
    Sea sea;
    const eng::ObjectRef s = sea.ship({0, 0, 0}, false);
    game::Controll* c = Sea::ctl(s);
    // The catalogues hold two entries, 0 and 1, so 2 is the first number past the end. Each bad
    // number is logged and adds no child.
    for (int32_t bad : {-1, 2, 99}) {
        c->SetShipSkin(bad);
        c->SetCapitanSkin(bad);
    }
    EXPECT_TRUE(c->Body->transform().children().empty());
    EXPECT_TRUE(c->Capitan->transform().children().empty());
    EXPECT_TRUE(sea.log.contains("hull 99 is not in the catalogue of 2 hulls"));
    EXPECT_TRUE(sea.log.contains("captain -1 is not in the catalogue of 2 captains"));
}

TEST(ControllSkins, TheCaptainSitsOnTheSeat) {
    Sea sea;
    const eng::ObjectRef s = sea.ship({4, 0, -2}, true);
    game::Controll* c = Sea::ctl(s);
    c->SetCapitanSkin(1);
    eng::GameObject* seat = c->Capitan.get();
    ASSERT_EQ(seat->transform().children().size(), 1u);
    eng::GameObject* captain = seat->transform().children().front().get();
    EXPECT_EQ(captain->name(), "Captain1");
    EXPECT_NEAR(glm::distance(captain->transform().position(), seat->transform().position()), 0.f, 1e-5f);
    // No rotation of its own, so the captain faces the way the seat does.
    EXPECT_NEAR(glm::length(captain->transform().localEulerAngles()), 0.f, 1e-3f);
}

} // namespace
