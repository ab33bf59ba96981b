#include "game/battle/info_bar.h"

#include "engine/core/world.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/scene_visuals.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/widgets.h"
#include "game/battle/controll.h"
#include "game/register_types.h"
#include "tests/support/fixture_world.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using game::Controll;
using game::InfoBar;

constexpr float kFrame = 1.f / 60.f; // seconds per simulated frame

// A world on the battle fixtures, with an empty scene loaded.
class InfoBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(world_->loadSceneNow("empty"));
    }

    // A copy of the ship template at `at`; its bar is found through the ship's record.
    eng::ObjectRef spawn(const char* templateName, glm::vec3 at) {
        eng::ObjectRef ship = world_->instantiate(eng::TemplateRef{templateName}, at);
        EXPECT_TRUE(ship);
        return ship;
    }
    static Controll* ctrlOf(eng::ObjectRef ship) { return ship ? ship->getComponent<Controll>() : nullptr; }
    static InfoBar* barOf(eng::ObjectRef ship) {
        Controll* c = ctrlOf(ship);
        return c && c->infoBar ? c->infoBar->getComponent<InfoBar>() : nullptr;
    }
    void run(float seconds) {
        for (float t = 0.f; t < seconds - 1e-4f; t += kFrame) world_->frame(kFrame);
    }
    static std::string textOf(eng::ObjectRef o) {
        if (!o) return "<absent>";
        if (auto* m = o->getComponent<eng::TextMesh>()) return m->text;
        if (auto* l = o->getComponent<eng::Label>()) return l->text;
        return "<no text>";
    }
    static float scaleX(eng::ObjectRef o) { return o ? o->transform().localScale().x : -1.f; }

    test_support::FixtureWorld fixture_{"ai"}; // world, in-memory store and log
    // The name the tests use, on the fixture's world.
    eng::World* const world_ = &fixture_.world();
};

TEST_F(InfoBarTest, LeavesItsShipKeepingItsPlaceAndRegisters) {
    eng::ObjectRef ship = spawn("bar_ship", {10.f, 0.f, -4.f});
    InfoBar* bar = barOf(ship);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->object().name(), "Bar");
    EXPECT_FALSE(bar->transform().parent());
    EXPECT_EQ(bar->transform().position(), glm::vec3(10.f, 3.f, -4.f));

    // It follows the ship's position but not its turning.
    ship->transform().setPosition({-5.f, 0.f, 7.f});
    ship->transform().setEulerAngles({0.f, 90.f, 0.f});
    world_->frame(kFrame);
    bar = barOf(ship);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->transform().position(), glm::vec3(-5.f, 0.f, 7.f));
    EXPECT_NEAR(bar->transform().eulerAngles().y, 0.f, 1e-3f);
}

TEST_F(InfoBarTest, GoesAwayOnTheFrameAfterItsShip) {
    eng::ObjectRef ship = spawn("bar_ship", {});
    run(0.1f);
    eng::ObjectRef bar = ctrlOf(ship)->infoBar;
    ASSERT_TRUE(bar);
    world_->destroy(ship);
    EXPECT_TRUE(bar); // the bar is its own top-level object now
    world_->frame(kFrame);
    EXPECT_FALSE(bar);
}

TEST_F(InfoBarTest, HitPointsShowNumberLengthAndColour) {
    eng::ObjectRef ship = spawn("bar_ship", {});
    InfoBar* bar = barOf(ship);
    ASSERT_NE(bar, nullptr);
    const eng::ObjectRef hp = bar->hp, t1 = bar->t_hp1, t2 = bar->t_hp2;
    auto colour = [&] { return bar->hpSprite->getComponent<eng::SpriteRenderer>()->color; };
    const eng::Color kGreen{0, 1, 0, 1}, kAmber{1, 0.8f, 0, 1}, kRed{1, 0, 0, 1};

    struct Case {
        float maxHp, curHp;
        const char* shown;
        float length;
        eng::Color colour;
    };
    // In order: each row starts from the colour the row before left.
    const Case cases[] = {
        {100, 100, "100", 1.f, kGreen},  {100, 60, "60", 0.6f, kGreen},  {100, 30, "30", 0.3f, kAmber},
        {100, 10, "10", 0.1f, kRed},     {100, 73.9f, "73", 0.739f, kGreen},
        {100, 0, "0", 0.f, kGreen},      // empty: the colour stays
        {2, 1, "1", 0.5f, kAmber},       // exactly a half is amber
        {5, 1, "1", 0.2f, kRed},         // exactly a fifth is red
        {5, -3, "-3", -0.6f, kRed},      // below empty: unchanged
        {200, 30, "30", 0.15f, kRed},    // a new maximum is used at once
        {200, 150, "150", 0.75f, kGreen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.maxHp) + " / " + std::to_string(c.curHp));
        bar->SetHp(c.maxHp, c.curHp);
        EXPECT_EQ(textOf(t1), c.shown);
        EXPECT_EQ(textOf(t2), c.shown);
        EXPECT_NEAR(scaleX(hp), c.length, 1e-5f);
        EXPECT_EQ(hp->transform().localScale().y, 0.2f); // only x carries the fraction
        EXPECT_EQ(colour(), c.colour);
    }
}

TEST_F(InfoBarTest, ColoursAMeshRendererAndSurvivesAZeroMaximum) {
    eng::ObjectRef ship = spawn("bar_ship", {});
    InfoBar* bar = barOf(ship);
    ASSERT_NE(bar, nullptr);
    eng::ObjectRef plate = world_->createObject("Plate");
    plate->addComponent<eng::MeshRenderer>();
    bar->hpSprite = plate;
    bar->SetHp(100, 15);
    EXPECT_EQ(plate->getComponent<eng::MeshRenderer>()->color, eng::Color(1, 0, 0, 1));
    bar->SetHp(0, 15);
    EXPECT_EQ(scaleX(bar->hp), 0.f);
    EXPECT_EQ(textOf(bar->t_hp1), "15");
}

TEST_F(InfoBarTest, NameGoesToBothLabels) {
    eng::ObjectRef ship = spawn("bar_ship", {});
    run(0.1f); // the ship's own first frame may name it; the call below comes after
    InfoBar* bar = barOf(ship);
    ASSERT_NE(bar, nullptr);
    bar->setNick("Rồng Lửa");
    EXPECT_EQ(textOf(bar->t_name1), "Rồng Lửa");
    EXPECT_EQ(textOf(bar->t_name2), "Rồng Lửa");
    bar->setNick("");
    EXPECT_EQ(textOf(bar->t_name1), "");
}

TEST_F(InfoBarTest, ReloadBarFillsOverTheDelay) {
    eng::ObjectRef ship = spawn("bar_ship", {});
    InfoBar* bar = barOf(ship);
    ASSERT_NE(bar, nullptr);
    const eng::ObjectRef reload = bar->atkDelay;
    run(1.f);
    EXPECT_FLOAT_EQ(scaleX(reload), 0.3f); // no volley yet: the template's length stays

    barOf(ship)->SetAttackDelay(2.f);
    EXPECT_FLOAT_EQ(scaleX(reload), 0.3f); // the restart shows from the next frame
    run(1.f);
    EXPECT_NEAR(scaleX(reload), 0.5f, 1e-3f);
    run(1.f);
    EXPECT_NEAR(scaleX(reload), 1.f, 1e-3f);
    run(2.f);
    EXPECT_FLOAT_EQ(scaleX(reload), 1.f); // held full, never past it
    EXPECT_EQ(reload->transform().localScale().y, 0.1f);

    barOf(ship)->SetAttackDelay(2.f); // the next volley starts it over
    world_->frame(kFrame);
    EXPECT_NEAR(scaleX(reload), kFrame / 2.f, 1e-4f);
}

// Bots are marked right after their copy is made, after the bar's creation; either way no bot shows
// a reload bar, and the frame is raised once only.
TEST_F(InfoBarTest, BotsNeverShowAReloadBar) {
    struct Case {
        const char* templateName;
        bool markAfterCopy;
    };
    for (const Case c : {Case{"bar_bot_ship", false}, Case{"bar_ship", true}}) {
        SCOPED_TRACE(c.templateName);
        eng::ObjectRef ship = spawn(c.templateName, {});
        if (c.markAfterCopy) ctrlOf(ship)->Bot = true;
        InfoBar* bar = barOf(ship);
        ASSERT_NE(bar, nullptr);
        const eng::ObjectRef reload = bar->atkDelay;
        const eng::ObjectRef frame = reload->transform().parent();
        run(0.5f);
        EXPECT_FLOAT_EQ(frame->transform().localPosition().y, -0.5f + 999.f);
        barOf(ship)->SetAttackDelay(1.f);
        run(1.f);
        EXPECT_FLOAT_EQ(scaleX(reload), 0.3f); // a bot's reload bar never runs
        world_->destroy(ship);
        world_->frame(kFrame);
    }
}

TEST_F(InfoBarTest, PlayersReloadFrameStaysInView) {
    eng::ObjectRef ship = spawn("bar_ship", {});
    const eng::ObjectRef frame = barOf(ship)->atkDelay->transform().parent();
    run(0.5f);
    EXPECT_FLOAT_EQ(frame->transform().localPosition().y, -0.5f);
}

TEST_F(InfoBarTest, SlowIconShowsExactlyWhileSlowed) {
    eng::ObjectRef ship = spawn("bar_ship", {});
    const eng::ObjectRef icon = barOf(ship)->slowIco;
    run(0.1f);
    EXPECT_EQ(icon->transform().localPosition(), glm::vec3(0.f, 999.f, 0.f));
    ctrlOf(ship)->slowEffectTime = 0.5f;
    int shownFrames = 0;
    for (int i = 0; i < 90; ++i) {
        if (i == 60) ctrlOf(ship)->slowEffectTime = 0.f; // in case nothing counts it down
        world_->frame(kFrame);
        const bool slowed = ctrlOf(ship)->slowEffectTime > 0.f;
        const glm::vec3 p = icon->transform().localPosition();
        EXPECT_EQ(p, slowed ? glm::vec3(0.f) : glm::vec3(0.f, 999.f, 0.f)) << "frame " << i;
        shownFrames += slowed ? 1 : 0;
    }
    EXPECT_GT(shownFrames, 0);
}

// ---- the nickname list

std::vector<std::string> entries() {
    std::vector<std::string> out;
    std::string all = InfoBar::nicknameList();
    size_t start = 0;
    for (size_t comma; (comma = all.find(',', start)) != std::string::npos; start = comma + 1)
        out.push_back(all.substr(start, comma - start));
    out.push_back(all.substr(start));
    return out;
}

bool isPlayerHandle(const std::string& s) {
    if (s.rfind("Player", 0) != 0) return false;
    const std::string digits = s.substr(6);
    if (digits.size() < 4 || digits.size() > 5) return false;
    for (char ch : digits)
        if (!std::isdigit(static_cast<unsigned char>(ch))) return false;
    return true;
}

TEST(NicknameList, HasTheNamedShape) {
    const std::vector<std::string> names = entries();
    ASSERT_EQ(names.size(), 242u);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << "repeated entry";

    int players = 0, leadingSpace = 0, innerSpace = 0, nonAscii = 0;
    for (const std::string& n : names) {
        EXPECT_FALSE(n.empty());
        EXPECT_NE(n.back(), ' ') << "'" << n << "'";
        players += isPlayerHandle(n) ? 1 : 0;
        EXPECT_TRUE(isPlayerHandle(n) || n.rfind("Player", 0) != 0) << n;
        leadingSpace += n.front() == ' ' ? 1 : 0;
        innerSpace += n.find(' ', 1) != std::string::npos ? 1 : 0;
        for (unsigned char ch : n)
            if (ch >= 0x80) {
                ++nonAscii;
                break;
            }
    }
    EXPECT_EQ(players, 25);
    // A new profile is named "Player32341" to "Player99897": no listed handle may fall in that range.
    for (const std::string& n : names)
        if (isPlayerHandle(n)) {
            const int number = std::stoi(n.substr(6));
            EXPECT_TRUE(number < 32341 || number > 99897) << n;
        }
    EXPECT_EQ(leadingSpace, 1);
    EXPECT_GE(innerSpace, 3);
    EXPECT_GE(nonAscii, 3);

    const std::set<std::string> set(names.begin(), names.end());
    for (const char* named : {"Kraken", "Leviathan", "Cerberus", "Basilisk", "Minotaur", "Gorgon", "Manticore",
                              "Behemoth", "Hydra", "Wendigo", "Golem", "Cyclops", "Reaper", "Ironclad",
                              "Steelshot", "Tempest", "Hurricane", "Titanium", "Gargoyle", "Rebellion"})
        EXPECT_TRUE(set.count(named)) << named;
    // A bot's name becomes its object name; it must never shadow an object the game looks up.
    for (const char* lookup : {"GameManager", "Canvas", "MenuManager", "InfoText", "StatsShip", "Analytics",
                               "AdsManager", "fake", "PivotAI", "ExpBarrel", "HpBarrel", "MovementArrow",
                               "Capitan", "attackRange", "Main Camera", "levelProgress", "textLevel",
                               "_PivotEnemy", "s_pickItem", "atk_forward", "atk_back", "Player"})
        EXPECT_FALSE(set.count(lookup)) << lookup;
}

TEST_F(InfoBarTest, RandomNicknameIsAPlayerHandleOneTimeInFive) {
    eng::ObjectRef ship = spawn("bar_ship", {});
    InfoBar* bar = barOf(ship);
    ASSERT_NE(bar, nullptr);
    const std::vector<std::string> names = entries();
    const std::set<std::string> listed(names.begin(), names.end());
    constexpr int kDraws = 5000;
    int handles = 0;
    std::set<std::string> seen;
    for (int i = 0; i < kDraws; ++i) {
        const std::string n = bar->RandomNickname();
        seen.insert(n);
        if (n.rfind("Player#", 0) == 0) {
            ++handles;
            const std::string digits = n.substr(7);
            ASSERT_EQ(digits.size(), 6u) << n;
            const int value = std::stoi(digits);
            EXPECT_GE(value, 113111);
            EXPECT_LT(value, 983409);
        } else {
            EXPECT_TRUE(listed.count(n)) << "'" << n << "'";
        }
    }
    EXPECT_GT(handles, kDraws * 17 / 100);
    EXPECT_LT(handles, kDraws * 23 / 100);
    EXPECT_TRUE(seen.count(" Shadow")); // taken exactly as split, the leading space kept
    EXPECT_TRUE(seen.count("Kraken"));
    EXPECT_TRUE(seen.count("Rampage")); // the last entry is reachable too
}

TEST_F(InfoBarTest, ABotIsNeverNamedLikeThePlayersShip) {
    eng::ObjectRef ship = spawn("bar_ship", {});
    InfoBar* bar = barOf(ship);
    ASSERT_NE(bar, nullptr);
    // A listed name, a name as the player may type it, and nothing at all.
    for (const std::string taken : {"Kraken", " Shadow", "Rampage", ""}) {
        for (int i = 0; i < 3000; ++i) ASSERT_NE(bar->RandomNicknameOtherThan(taken), taken);
    }
    // The plain draw does meet the listed name, so the loop above could have failed.
    bool met = false;
    for (int i = 0; i < 3000 && !met; ++i) met = bar->RandomNickname() == "Kraken";
    EXPECT_TRUE(met);
}

} // namespace
