// The shipped hangar as a player sees it, laid out and measured with the game's own text renderer:
// stat values clear of their price boxes for every hull, level and language, the "you can afford it"
// arrows right from the first frame, the upgrade hint beside (not over) the hit-point row and gone
// after BACK, a long nickname inside its field and over its ship, and the stats of a hull for sale.
#include "engine/core/text_table.h"
#include "engine/core/world.h"
#include "engine/render/scene_visuals.h"
#include "engine/render/text_rasterizer.h"
#include "engine/render/ui_layout.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/widgets.h"
#include "game/hangar/button_upgrade.h"
#include "game/hangar/hull_preview.h"
#include "game/hangar/menu_manager.h"
#include "tests/support/case_name.h"
#include "tests/support/fixture_world.h"
#include "tests/support/window_shapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kFrame = 1.f / 60.f;
constexpr float kSlack = 0.5f; // pixels: rounding at a box's edge

const char* const kStatButtons[] = {"s_maxHp", "s_damage", "s_speed", "s_cannons", "s_cnippel", "s_backMine"};
constexpr int32_t kHulls = 6; // the shipped catalogue

using Shape = test_support::WindowShape;
const Shape kShapes[] = {{"wide16x9", 1280, 720}, {"desk4x3", 1280, 960}, {"ultra21x9", 2560, 1080},
                         {"phone720x1280", 720, 1280}};

bool overlaps(const eng::UiElement& a, const eng::UiElement& b) {
    return a.min.x < b.max.x - kSlack && b.min.x < a.max.x - kSlack && a.min.y < b.max.y - kSlack &&
           b.min.y < a.max.y - kSlack;
}

// The hangar on the shipped content in one language, with the text renderer the game draws with.
class Hangar {
public:
    explicit Hangar(const std::string& language = "en")
        : fixture_(test_support::inLanguage(test_support::onShippedContent(), language)) {
        std::string error;
        text_ = eng::TextRasterizer::create(&error);
        if (!text_) throw std::runtime_error(error);
    }

    eng::World& world() { return fixture_.world(); }
    eng::KeyValueStore& store() { return fixture_.store(); }
    eng::TextRasterizer& text() { return *text_; }

    // Loads the hangar (the first start initialises a fresh profile) and runs `frames` frames.
    void open(int frames = 2) {
        std::string error;
        if (!world().loadSceneNow("Menu", &error)) throw std::runtime_error(error);
        run(frames);
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) world().frame(kFrame);
    }
    bool press(const std::string& name) {
        auto* b = world().findComponent<eng::Button>(name);
        std::string error;
        return b && b->press(&error);
    }
    bool shown(const std::string& name) {
        eng::GameObject* g = world().find(name).get();
        return g && g->activeInHierarchy();
    }

    // The laid-out element of `object`, nullptr when it is not on screen.
    const eng::UiElement* element(const eng::UiLayout& layout, const eng::GameObject* object) const {
        for (const eng::UiElement& e : layout.elements())
            if (e.object.get() == object) return &e;
        return nullptr;
    }
    const eng::UiElement* element(const eng::UiLayout& layout, const std::string& path) {
        eng::GameObject* g = world().find(path.substr(0, path.find('/'))).get();
        if (g && path.find('/') != std::string::npos) g = g->findPath(path.substr(path.find('/') + 1)).get();
        return g ? element(layout, g) : nullptr;
    }

    // Left and right edges, pixels, of a label's text as the renderer draws it.
    struct Span {
        float left = 0.f;
        float right = 0.f;
        int pixelSize = 0; // the size it is drawn at
    };
    Span labelSpan(const eng::UiElement& e) {
        const eng::TextFit fit = eng::UiLayout::labelFit(e);
        eng::TextImage image;
        const eng::TextAlign align = e.label->align == "left"    ? eng::TextAlign::Left
                                     : e.label->align == "right" ? eng::TextAlign::Right
                                                                 : eng::TextAlign::Center;
        const int px = text_->renderFitted(e.label->text, fit.pixelSize, e.label->bold, align, fit.maxWidth, image);
        const float left = eng::UiLayout::labelTextLeft(e, static_cast<float>(image.width));
        return Span{left, left + static_cast<float>(image.width), px};
    }

private:
    test_support::FixtureWorld fixture_;          // world, in-memory profile and log
    std::unique_ptr<eng::TextRasterizer> text_;   // the game's text renderer
};

// ---------------------------------------------------------------- stat values and their price boxes

// Every hull at every level of every stat, in every language: the value (and the caption above it)
// is drawn inside its own box, and neither reaches the price box beside it ("4 / 10" once showed as
// "4 / 1" under hull 5's cannon price).
class StatValues : public ::testing::TestWithParam<const char*> {};

TEST_P(StatValues, NeverReachThePriceBox) {
    Hangar h(GetParam());
    h.open();
    int measured = 0;
    for (int32_t hull = 0; hull < kHulls; ++hull) {
        h.store().setInt("Ship" + std::to_string(hull), 1);
        h.store().setInt("CurShips", hull);
        h.open();
        ASSERT_TRUE(h.press("b_ships"));
        h.run(1);
        for (const char* stat : kStatButtons) {
            eng::GameObject* button = h.world().find(stat).get();
            ASSERT_NE(button, nullptr) << stat;
            auto* upgrade = button->getComponent<game::ButtonUpgrade>();
            const std::string key = "Ship" + std::to_string(hull) + upgrade->PrefName;
            const int32_t start = h.store().getInt(key);
            std::vector<int32_t> amounts{start};
            for (int32_t level = 0; level <= upgrade->MaxLevel; ++level) amounts.push_back(level * upgrade->numberPlus);
            for (const int32_t amount : amounts) {
                h.store().setInt(key, amount);
                upgrade->SetUp();
                eng::UiLayout layout;
                layout.build(h.world(), 1280, 720);
                const eng::UiElement* value = h.element(layout, button->child("t_count").get());
                const eng::UiElement* caption = h.element(layout, button->child("Caption").get());
                const eng::UiElement* price = h.element(layout, button->child("BgPrice").get());
                ASSERT_TRUE(value && caption && price) << stat;
                const std::string where = key + " = " + std::to_string(amount) + " shows \"" + value->label->text + "\"";
                for (const eng::UiElement* e : {value, caption}) {
                    const Hangar::Span s = h.labelSpan(*e);
                    EXPECT_GE(s.left, e->min.x - kSlack) << where;
                    EXPECT_LE(s.right, e->max.x + kSlack) << where;
                    EXPECT_LT(s.right, price->min.x) << where << ": the text runs into the price box";
                    EXPECT_FALSE(overlaps(*e, *price)) << where;
                }
                EXPECT_FALSE(overlaps(*value, *caption)) << where;
                ++measured;
            }
        }
    }
    EXPECT_GT(measured, 200);
}

INSTANTIATE_TEST_SUITE_P(Languages, StatValues, ::testing::ValuesIn(eng::TextTable::kLanguages),
                         [](const auto& i) { return std::string(i.param); });

// ---------------------------------------------------------------- the "you can afford it" arrows

struct ArrowCase {
    int32_t gold;
    bool ships;    // the cheapest hull for sale costs 600
    bool captains; // the cheapest captain 300
};

class AffordArrows : public ::testing::TestWithParam<ArrowCase> {};

// From the hangar's first frame on the arrows say exactly whether the gold reaches the cheapest item
// for sale: no half second of wrong arrows while the grid reports its prices.
TEST_P(AffordArrows, ShowWhetherTheGoldReachesFromTheFirstFrame) {
    const ArrowCase c = GetParam();
    Hangar h;
    h.open(1);
    h.store().setInt("Gold", c.gold);
    std::string error;
    ASSERT_TRUE(h.world().loadSceneNow("Menu", &error)) << error;
    for (int frame = 0; frame < 60; ++frame) {
        h.run(1);
        ASSERT_EQ(h.shown("upgradeArrowS1"), c.ships) << "frame " << frame;
        ASSERT_EQ(h.shown("upgradeArrowC1"), c.captains) << "frame " << frame;
    }
    ASSERT_TRUE(h.press("b_ships"));
    h.run(1);
    EXPECT_EQ(h.shown("upgradeArrowS2"), c.ships);
}

INSTANTIATE_TEST_SUITE_P(Gold, AffordArrows,
                         ::testing::Values(ArrowCase{0, false, false}, ArrowCase{299, false, false},
                                           ArrowCase{300, false, true}, ArrowCase{600, true, true}),
                         [](const auto& i) { return test_support::caseName("Gold", i.param.gold); });

// ---------------------------------------------------------------- the hangar tutorial's upgrade hint

class TutorialHint : public ::testing::TestWithParam<Shape> {};

// In the tutorial's visit the step-2 arrow points at the hit-point row from outside it (never over
// its icon, at any window shape), its text covers no stat, and BACK takes the hint away.
TEST_P(TutorialHint, PointsBesideTheHitPointRowAndGoesWithBack) {
    const Shape shape = GetParam();
    Hangar h;
    h.open(1);
    h.store().setInt("TutorMenu", 0);
    h.store().setInt("StartCounts", 1);
    h.open();
    ASSERT_TRUE(h.press("b_ships"));
    h.run(2);
    ASSERT_TRUE(h.shown("TutorStep2"));

    eng::UiLayout layout;
    layout.build(h.world(), shape.width, shape.height);
    const eng::UiElement* arrow = h.element(layout, "TutorStep2/TutorStep2Arrow");
    const eng::UiElement* hint = h.element(layout, "TutorStep2/TutorStep2Text");
    const eng::UiElement* row = h.element(layout, "s_maxHp");
    const eng::UiElement* icon = h.element(layout, "s_maxHp/ico");
    const eng::UiElement* stats = h.element(layout, "StatsShip/visual");
    ASSERT_TRUE(arrow && hint && row && icon && stats);
    EXPECT_FALSE(overlaps(*arrow, *icon)) << "the arrow covers the hit-point icon";
    EXPECT_FALSE(overlaps(*arrow, *row));
    EXPECT_FALSE(overlaps(*hint, *stats)) << "the hint's text covers the stat panel";
    EXPECT_LE(arrow->max.x, row->min.x + kSlack);
    EXPECT_GT(arrow->max.x, row->min.x - 30.f * row->scale) << "the arrow's tip reaches the row";
    const float middle = 0.5f * (arrow->min.y + arrow->max.y);
    EXPECT_TRUE(middle > row->min.y && middle < row->max.y) << "the arrow points along the row";

    ASSERT_TRUE(h.press("b_shipsBack"));
    h.run(1);
    EXPECT_EQ(h.world().findComponent<game::MenuManager>("MenuManager")->curMode, "Main");
    EXPECT_FALSE(h.shown("TutorStep2")) << "the upgrade hint stays on the main screen";
    layout.build(h.world(), shape.width, shape.height);
    EXPECT_EQ(h.element(layout, "TutorStep2/TutorStep2Arrow"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Shapes, TutorialHint, ::testing::ValuesIn(kShapes),
                         [](const auto& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- long nicknames

struct NameCase {
    const char* name;     // case name
    const char* nickname; // saved
    bool whole;           // shown uncut (it only shrinks)
};

const NameCase kNames[] = {
    {"wideLatin16", "WWWWWWWWWWWWWWWW", true},
    {"cyrillic16", "ШШШШШШШШШШШШШШШШ", true},
    {"arabic16", "شششششششششششششششش", true},
    {"mixed16", "Ш Player W 12345", true},
    {"editedProfile40", "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", false},
};

class LongNickname : public ::testing::TestWithParam<NameCase> {};

// The name field's text stays inside the field (so never over the sound button or the title) at
// every window shape: a name of the field's 16 characters shrinks to fit; a longer one from an edited
// profile is also cut.
TEST_P(LongNickname, StaysInsideTheNameField) {
    const NameCase c = GetParam();
    Hangar h;
    h.open(1);
    h.store().setString("Nickname", c.nickname);
    h.open();
    auto* field = h.world().findComponent<eng::InputField>("InputField");
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(field->text, c.nickname);
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        eng::UiLayout layout;
        layout.build(h.world(), shape.width, shape.height);
        const eng::UiElement* box = h.element(layout, "InputField");
        const eng::UiElement* sound = h.element(layout, "b_sounds");
        const eng::UiElement* title = h.element(layout, "Title");
        ASSERT_TRUE(box && sound && title);
        const eng::TextFit fit = eng::UiLayout::fieldFit(*box);
        eng::TextImage image;
        const int px = h.text().renderFitted(field->text, fit.pixelSize, false, eng::TextAlign::Left, fit.maxWidth, image);
        ASSERT_GT(px, 0);
        const float right = box->min.x + eng::UiLayout::fieldPadding(*box) + static_cast<float>(image.width);
        EXPECT_LE(right, box->max.x) << "the name runs out of its field";
        EXPECT_LT(right, sound->min.x);
        EXPECT_FALSE(overlaps(*box, *title));
        if (c.whole) {
            eng::TextImage uncut;
            ASSERT_TRUE(h.text().render(field->text, px, false, eng::TextAlign::Left, uncut));
            EXPECT_EQ(uncut.width, image.width) << "shrunk, not cut";
            EXPECT_GE(px, fit.pixelSize / 2);
        }
    }
}

// Over the player's ship in battle the same name stays within its name plate's width.
TEST_P(LongNickname, StaysWithinTheShipBarInBattle) {
    const NameCase c = GetParam();
    Hangar h;
    h.open(1);
    h.store().setString("Nickname", c.nickname);
    std::string error;
    ASSERT_TRUE(h.world().loadSceneNow("1", &error)) << error;
    h.run(3);
    int plates = 0;
    h.world().forEachObject([&](eng::GameObject& g) {
        const auto* mesh = g.getComponent<eng::TextMesh>();
        if (!mesh || mesh->text != c.nickname) return;
        ++plates;
        ASSERT_GT(mesh->maxWidth, 0.f) << g.name();
        eng::TextImage image;
        ASSERT_GT(h.text().renderFitted(mesh->text, eng::TextMesh::kRasterPixels, true, eng::TextAlign::Center,
                                        mesh->maxRasterWidth(), image),
                  0);
        const float drawn = static_cast<float>(image.width) * mesh->characterSize / eng::TextMesh::kRasterPixels;
        EXPECT_LE(drawn, mesh->maxWidth + 1e-3f) << g.name();
    });
    EXPECT_EQ(plates, 2) << "the name and its shadow";
}

INSTANTIATE_TEST_SUITE_P(Names, LongNickname, ::testing::ValuesIn(kNames),
                         [](const auto& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- a hull for sale shows its stats

std::vector<std::string> previewValues(Hangar& h) {
    std::vector<std::string> out;
    eng::GameObject* panel = h.world().find("PreviewPanel").get();
    for (const char* stat : {"p_maxHp", "p_damage", "p_speed", "p_cannons", "p_cnippel", "p_backMine"})
        out.push_back(panel ? panel->findPath(std::string(stat) + "/t_value")->getComponent<eng::Label>()->text : "");
    return out;
}

std::vector<std::string> statPanelValues(Hangar& h) {
    std::vector<std::string> out;
    for (const char* stat : kStatButtons)
        out.push_back(h.world().find(stat)->child("t_count")->getComponent<eng::Label>()->text);
    return out;
}

// Pressing a hull that is not owned shows beside the buy button exactly the values the stat panel
// shows once it is bought; an owned hull, a captain's offer and BACK take the preview away.
TEST(HullPreview, AHullForSaleShowsTheStatsItComesWith) {
    Hangar h;
    h.open();
    h.store().setInt("Gold", 5000);
    ASSERT_TRUE(h.press("b_ships"));
    h.run(1);
    EXPECT_FALSE(h.shown("PreviewPanel")) << "the chosen hull is owned";

    ASSERT_TRUE(h.press("Ship3"));
    h.run(1);
    ASSERT_TRUE(h.shown("PreviewPanel"));
    ASSERT_TRUE(h.shown("ButtonBuy"));
    const std::vector<std::string> offered = previewValues(h);
    EXPECT_EQ(offered[3], "3 / 8") << "hull 3 comes with 3 of its 8 cannons";

    ASSERT_TRUE(h.press("Ship5"));
    h.run(1);
    EXPECT_NE(previewValues(h), offered) << "the preview follows the hull pressed";

    // The preview sits beside the buy button, covering neither it nor the hull grid.
    for (const Shape& shape : kShapes) {
        eng::UiLayout layout;
        layout.build(h.world(), shape.width, shape.height);
        const eng::UiElement* panel = h.element(layout, "PreviewPanel");
        const eng::UiElement* buy = h.element(layout, "ButtonBuy");
        const eng::UiElement* grid = h.element(layout, "Ship5");
        ASSERT_TRUE(panel && buy && grid) << shape.name;
        EXPECT_FALSE(overlaps(*panel, *buy)) << shape.name;
        EXPECT_FALSE(overlaps(*panel, *grid)) << shape.name;
        for (const char* row : {"p_maxHp", "p_cannons", "p_backMine"}) {
            const eng::UiElement* value = h.element(layout, std::string("PreviewPanel/") + row + "/t_value");
            ASSERT_NE(value, nullptr) << row;
            const Hangar::Span s = h.labelSpan(*value);
            EXPECT_GE(s.left, panel->min.x) << row;
            EXPECT_LE(s.right, panel->max.x) << row;
        }
    }

    ASSERT_TRUE(h.press("Ship3"));
    h.run(1);
    ASSERT_TRUE(h.press("ButtonBuy"));
    h.run(1);
    EXPECT_FALSE(h.shown("PreviewPanel")) << "bought: the stat panel takes over";
    EXPECT_EQ(statPanelValues(h), offered) << "the preview promised what the hull brings";

    ASSERT_TRUE(h.press("Ship4"));
    h.run(1);
    EXPECT_TRUE(h.shown("PreviewPanel"));
    ASSERT_TRUE(h.press("b_shipsBack"));
    h.run(1);
    EXPECT_FALSE(h.shown("PreviewPanel"));

    ASSERT_TRUE(h.press("b_capitan"));
    h.run(1);
    ASSERT_TRUE(h.press("Capitan2"));
    h.run(1);
    EXPECT_TRUE(h.shown("ButtonBuy"));
    EXPECT_FALSE(h.shown("PreviewPanel")) << "a captain has no hull stats";
    EXPECT_TRUE(h.shown("CaptainLookNote")) << "the captain shop says captains are a look";
}

// ---------------------------------------------------------------- the upgrade window's reading order

struct DirectionCase {
    const char* language;
    bool rightToLeft; // the old value on the right, the arrow pointing left
};

class UpgradeWindowDirection : public ::testing::TestWithParam<DirectionCase> {};

// "8 -> 10" reads from the old value to the new in the language's own direction.
TEST_P(UpgradeWindowDirection, OldValueFirstInReadingOrder) {
    const DirectionCase c = GetParam();
    Hangar h(c.language);
    h.open();
    h.store().setInt("Gold", 5000);
    ASSERT_TRUE(h.press("b_ships"));
    h.run(1);
    ASSERT_TRUE(h.press("s_damage"));
    h.run(1);
    eng::UiLayout layout;
    layout.build(h.world(), 1280, 720);
    const eng::UiElement* from = h.element(layout, "UpgradeWindow/t_from");
    const eng::UiElement* to = h.element(layout, "UpgradeWindow/t_to");
    const eng::UiElement* arrow = h.element(layout, "UpgradeWindow/UpArrow");
    ASSERT_TRUE(from && to && arrow);
    EXPECT_EQ(from->label->text, "8");
    EXPECT_EQ(to->label->text, "10");
    EXPECT_EQ(from->min.x > to->max.x, c.rightToLeft);
    EXPECT_EQ(arrow->label->text, c.rightToLeft ? "<-" : "->");
    EXPECT_FALSE(overlaps(*from, *arrow));
    EXPECT_FALSE(overlaps(*to, *arrow));
}

INSTANTIATE_TEST_SUITE_P(Languages, UpgradeWindowDirection,
                         ::testing::Values(DirectionCase{"en", false}, DirectionCase{"ru", false},
                                           DirectionCase{"ar", true}, DirectionCase{"fr", false},
                                           DirectionCase{"vi", false}, DirectionCase{"pt", false}),
                         [](const auto& i) { return std::string(i.param.language); });

} // namespace
