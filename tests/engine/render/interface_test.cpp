// The interface: canvases laid out from their reference resolution to the window, labels drawn from
// cached text, and the mouse pressing buttons (topmost first, on release inside) without also being
// the joystick's pointer.
#include "tests/engine/render/render_env.h"

#include "engine/render/scene_visuals.h"
#include "engine/render/ui_layout.h"
#include "engine/ui/widgets.h"
#include "tests/support/case_name.h"

#include <SDL.h>
#include <algorithm>
#include <atomic>
#include <memory>
#include <cstdio>
#include <string>
#include <vector>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class Hud : public ::testing::Test {
protected:
    void SetUp() override {
        eng::WorldConfig cfg;
        cfg.contentDir = gfx::renderFixtures();
        tw = std::make_unique<bst::TestWorld>(cfg);
        std::string error;
        ASSERT_TRUE(tw->world().loadSceneNow("hud", &error)) << error;
        target = bst::at<bst::OpTarget>(tw->world().find("Target"));
        fire = bst::at<eng::Button>(tw->world().find("Fire"));
        ASSERT_TRUE(target && fire);
    }
    eng::World& world() { return tw->world(); }
    // The laid-out rectangle of the object called `name` for a window of w x h pixels.
    eng::UiElement rectOf(const std::string& name, int w, int h) {
        eng::UiLayout layout;
        layout.build(world(), w, h);
        for (const eng::UiElement& e : layout.elements())
            if (e.object.get() && e.object->name() == name) return e;
        ADD_FAILURE() << name << " was not laid out";
        return {};
    }
    std::unique_ptr<bst::TestWorld> tw;
    bst::OpTarget* target = nullptr; // what the buttons call
    eng::Button* fire = nullptr;     // bottom right, calls Ping
};

struct LayoutCase {
    int width, height; // window pixels
    float scale;       // expected pixels per canvas unit (1920 x 1080 reference, match 0.5)
};

class HudLayout : public Hud, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(HudLayout, AnchoredRectsScaleWithTheWindow) {
    const LayoutCase c = GetParam();
    const eng::UiElement e = rectOf("Fire", c.width, c.height);
    // Anchored to the bottom right, pivot at its bottom right, 60 units in from each edge, 220 across.
    EXPECT_NEAR(e.max.x, static_cast<float>(c.width) - 60.f * c.scale, 0.01f);
    EXPECT_NEAR(e.min.y, 60.f * c.scale, 0.01f);
    EXPECT_NEAR(e.max.x - e.min.x, 220.f * c.scale, 0.01f);
    EXPECT_NEAR(e.scale, c.scale, 1e-4f);
    // The caption (no offset, default centre anchor) stays centred on its button at every size.
    const eng::UiElement cap = rectOf("FireCaption", c.width, c.height);
    EXPECT_NEAR(0.5f * (cap.min.x + cap.max.x), 0.5f * (e.min.x + e.max.x), 0.01f);
    EXPECT_NEAR(cap.max.y - cap.min.y, 60.f * c.scale, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Sizes, HudLayout,
                         ::testing::Values(LayoutCase{1920, 1080, 1.f}, LayoutCase{1280, 720, 2.f / 3.f},
                                           LayoutCase{3840, 2160, 2.f},
                                           // Half as wide, as tall: the width and height ratios blend.
                                           LayoutCase{960, 1080, 0.70710678f}),
                         [](const auto& i) { return test_support::caseName(i.param.width, "By", i.param.height); });

TEST(CanvasScale, MatchPicksWidthHeightOrTheirBlend) {
    const glm::vec2 ref(1920.f, 1080.f), window(960.f, 1080.f);
    EXPECT_FLOAT_EQ(eng::UiLayout::canvasScale(ref, 0.f, window), 0.5f);
    EXPECT_FLOAT_EQ(eng::UiLayout::canvasScale(ref, 1.f, window), 1.f);
    EXPECT_NEAR(eng::UiLayout::canvasScale(ref, 0.5f, window), 0.7071f, 1e-4f);
    EXPECT_FLOAT_EQ(eng::UiLayout::canvasScale({0.f, 0.f}, 0.5f, window), 1.f) << "a broken reference does not explode";
}

TEST_F(Hud, InactiveWidgetsAreNeitherLaidOutNorHit) {
    world().find("Fire")->setActive(false);
    eng::UiLayout layout;
    layout.build(world(), 1920, 1080);
    for (const eng::UiElement& e : layout.elements()) {
        EXPECT_NE(e.object->name(), "Fire");
        EXPECT_NE(e.object->name(), "FireCaption") << "children of an inactive widget go too";
    }
    EXPECT_EQ(layout.buttonAt({1920.f - 170.f, 170.f}), nullptr);
}

// Window-level checks: pixels and SDL mouse events.
class HudWindow : public Hud {
protected:
    void SetUp() override {
        Hud::SetUp();
        window = gfx::openWindow(960, 540);
    }
    void frame() {
        window->pump(world());
        world().frame(1.f / 60.f);
        window->render(world());
        window->readPixels(rgba);
        window->swap();
    }
    // Sends a mouse button event at window pixel (x, y) counted from the bottom left.
    void mouse(Uint32 type, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = static_cast<Sint32>(x);
        e.button.y = static_cast<Sint32>(static_cast<float>(window->height()) - y);
        SDL_PushEvent(&e);
    }
    void motion(float x, float y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = static_cast<Sint32>(x);
        e.motion.y = static_cast<Sint32>(static_cast<float>(window->height()) - y);
        SDL_PushEvent(&e);
    }
    glm::vec2 centreOf(const std::string& name) {
        const eng::UiElement e = rectOf(name, window->width(), window->height());
        return 0.5f * (e.min + e.max);
    }
    std::unique_ptr<eng::Window> window;
    std::vector<uint8_t> rgba; // last frame, bottom row first
};

TEST_F(HudWindow, ClickOnAButtonCallsItsBindingOnRelease) {
    const glm::vec2 c = centreOf("Fire");
    mouse(SDL_MOUSEBUTTONDOWN, c.x, c.y);
    window->pump(world());
    EXPECT_THAT(target->calls, IsEmpty()) << "nothing before the release";
    EXPECT_TRUE(fire->pressed);
    EXPECT_FALSE(world().input().pointerHeld()) << "a press on a button is not the joystick's pointer";
    mouse(SDL_MOUSEBUTTONUP, c.x + 3.f, c.y - 3.f);
    window->pump(world());
    EXPECT_THAT(target->calls, ElementsAre("Ping"));
    EXPECT_FALSE(fire->pressed);
    EXPECT_EQ(fire->presses, 1u);
}

TEST_F(HudWindow, ReleaseOutsideTheButtonPressesNothing) {
    const glm::vec2 c = centreOf("Fire");
    mouse(SDL_MOUSEBUTTONDOWN, c.x, c.y);
    window->pump(world());
    motion(c.x - 400.f, c.y + 200.f);
    window->pump(world());
    EXPECT_FALSE(fire->pressed) << "no longer under the pointer";
    mouse(SDL_MOUSEBUTTONUP, c.x - 400.f, c.y + 200.f);
    window->pump(world());
    EXPECT_THAT(target->calls, IsEmpty());
    EXPECT_FALSE(world().input().pointerHeld()) << "dragging off a button does not turn into steering";
}

TEST_F(HudWindow, PressAwayFromButtonsIsTheJoysticksPointer) {
    mouse(SDL_MOUSEBUTTONDOWN, static_cast<float>(window->width()) * 0.5f, static_cast<float>(window->height()) * 0.5f);
    window->pump(world());
    EXPECT_TRUE(world().input().pointerHeld());
    mouse(SDL_MOUSEBUTTONUP, static_cast<float>(window->width()) * 0.5f, static_cast<float>(window->height()) * 0.5f);
    window->pump(world());
    EXPECT_FALSE(world().input().pointerHeld());
    EXPECT_THAT(target->calls, IsEmpty());
}

TEST_F(HudWindow, TopmostWidgetTakesTheClick) {
    // "Cover" is drawn after "Hidden" and overlaps its lower left part: a click there lands on the cover.
    const eng::UiElement hidden = rectOf("Hidden", window->width(), window->height());
    const eng::UiElement cover = rectOf("Cover", window->width(), window->height());
    ASSERT_TRUE(cover.contains(hidden.min + glm::vec2(5.f)));
    const glm::vec2 underCover = hidden.min + glm::vec2(5.f);
    mouse(SDL_MOUSEBUTTONDOWN, underCover.x, underCover.y);
    mouse(SDL_MOUSEBUTTONUP, underCover.x, underCover.y);
    window->pump(world());
    EXPECT_THAT(target->calls, IsEmpty());
    // Its uncovered top right corner still works.
    const glm::vec2 open = hidden.max - glm::vec2(4.f);
    ASSERT_FALSE(cover.contains(open));
    mouse(SDL_MOUSEBUTTONDOWN, open.x, open.y);
    mouse(SDL_MOUSEBUTTONUP, open.x, open.y);
    window->pump(world());
    EXPECT_THAT(target->calls, ElementsAre("Say(hidden)"));
}

TEST_F(HudWindow, NonInteractableButtonTakesThePressButDoesNothing) {
    fire->interactable = false;
    const glm::vec2 c = centreOf("Fire");
    mouse(SDL_MOUSEBUTTONDOWN, c.x, c.y);
    window->pump(world());
    EXPECT_FALSE(fire->pressed);
    EXPECT_FALSE(world().input().pointerHeld());
    mouse(SDL_MOUSEBUTTONUP, c.x, c.y);
    window->pump(world());
    EXPECT_THAT(target->calls, IsEmpty());
}

TEST_F(HudWindow, ClickedTextFieldTakesTypingAndCommitsOnEnter) {
    auto* field = bst::at<eng::InputField>(world().find("Name"));
    ASSERT_TRUE(field);
    const glm::vec2 c = centreOf("Name");
    mouse(SDL_MOUSEBUTTONDOWN, c.x, c.y);
    mouse(SDL_MOUSEBUTTONUP, c.x, c.y);
    window->pump(world());
    EXPECT_TRUE(field->focused);
    EXPECT_FALSE(world().input().pointerHeld()) << "a press on a text field does not steer";
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::snprintf(text.text.text, sizeof(text.text.text), "%s", "Blackbeard!");
    SDL_PushEvent(&text);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_BACKSPACE;
    SDL_PushEvent(&key);
    window->pump(world());
    EXPECT_EQ(field->text, "Blackbe") << "eight characters at most, then one rubbed out";
    key.key.keysym.sym = SDLK_RETURN;
    SDL_PushEvent(&key);
    window->pump(world());
    EXPECT_FALSE(field->focused);
    EXPECT_THAT(target->calls, ElementsAre("Say(Blackbe)"));
    frame(); // and it draws
}

TEST_F(HudWindow, PressingElsewhereCommitsTheTextField) {
    auto* field = bst::at<eng::InputField>(world().find("Name"));
    ASSERT_TRUE(field);
    const glm::vec2 c = centreOf("Name");
    mouse(SDL_MOUSEBUTTONDOWN, c.x, c.y);
    mouse(SDL_MOUSEBUTTONUP, c.x, c.y);
    window->pump(world());
    ASSERT_TRUE(field->focused);
    field->type("Anne");
    mouse(SDL_MOUSEBUTTONDOWN, static_cast<float>(window->width()) * 0.5f, static_cast<float>(window->height()) * 0.5f);
    window->pump(world());
    EXPECT_FALSE(field->focused);
    EXPECT_THAT(target->calls, ElementsAre("Say(Anne)"));
    EXPECT_TRUE(world().input().pointerHeld()) << "and that press steers as usual";
}

TEST_F(HudWindow, FillAmountShowsThePartOfTheImageItSays) {
    frame();
    const int w = window->width();
    const eng::UiElement bar = rectOf("Bar", w, window->height());
    const int y = static_cast<int>(0.5f * (bar.min.y + bar.max.y));
    auto at = [&](float fx, int yy) { return gfx::pixel(rgba, w, static_cast<int>(bar.min.x + fx * (bar.max.x - bar.min.x)), yy); };
    EXPECT_GT(at(0.25f, y).z, 200) << "the filled left half";
    EXPECT_LT(at(0.75f, y).z, 40) << "the empty right half";
    // Radial: a quarter, clockwise from the top, is the upper right quadrant.
    const eng::UiElement dial = rectOf("Dial", w, window->height());
    const glm::vec2 c = 0.5f * (dial.min + dial.max);
    const float r = 0.3f * (dial.max.x - dial.min.x);
    const glm::ivec3 upperRight = gfx::pixel(rgba, w, static_cast<int>(c.x + r), static_cast<int>(c.y + r));
    const glm::ivec3 lowerLeft = gfx::pixel(rgba, w, static_cast<int>(c.x - r), static_cast<int>(c.y - r));
    const glm::ivec3 upperLeft = gfx::pixel(rgba, w, static_cast<int>(c.x - r), static_cast<int>(c.y + r));
    EXPECT_GT(upperRight.x + upperRight.y, 400);
    EXPECT_LT(lowerLeft.x + lowerLeft.y, 150) << "only the dim sky behind";
    EXPECT_LT(upperLeft.x + upperLeft.y, 150);
    // An empty fill draws nothing at all.
    bst::at<eng::Image>(world().find("Bar"))->fillAmount = 0.f;
    frame();
    EXPECT_LT(at(0.1f, y).z, 40);
}

TEST_F(HudWindow, LabelTextIsDrawnWhereItsRectIs) {
    frame();
    const eng::UiElement title = rectOf("Title", window->width(), window->height());
    const int bright = gfx::brightPixels(rgba, window->width(), static_cast<int>(title.min.x), static_cast<int>(title.min.y),
                                         static_cast<int>(title.max.x), static_cast<int>(title.max.y), 200);
    EXPECT_GT(bright, 200) << "white letters of BROADSIDE";
    EXPECT_EQ(gfx::brightPixels(rgba, window->width(), 0, static_cast<int>(title.max.y) + 2, 200,
                                window->height(), 200),
              0)
        << "nothing white beside and above it";
}

TEST_F(HudWindow, TextIsRasterisedOnlyWhenItChanges) {
    frame();
    const uint64_t first = window->renderer().textCache().rasterizations();
    EXPECT_GE(first, 2u) << "title and caption";
    frame();
    frame();
    EXPECT_EQ(window->renderer().textCache().rasterizations(), first);
    bst::at<eng::Label>(world().find("Title"))->text = "SUNK!";
    frame();
    EXPECT_EQ(window->renderer().textCache().rasterizations(), first + 1);
}

// Pictures first shown together are painted side by side: each once, and the frame is the same to the
// byte as when they come one at a time (each painted where it is drawn).
TEST_F(HudWindow, PicturesFirstShownTogetherArePaintedOnceEachAndDrawTheSame) {
    const char* objects[] = {"Hidden", "Bar", "Dial"};
    const char* pictures[] = {"coin", "sound", "arrowUp"};
    auto paints = std::make_shared<std::atomic<int>>(0);
    for (const char* name : pictures)
        window->renderer().spriteLibrary().add(name, [paints](std::string_view n, int size, std::vector<uint8_t>& rgba) {
            ++*paints;
            return game::art::drawSprite(n, size, rgba);
        });
    frame();
    for (size_t i = 0; i < 3; ++i) bst::at<eng::Image>(world().find(objects[i]))->sprite.name = pictures[i];
    frame();
    EXPECT_EQ(paints->load(), 3);
    const std::vector<uint8_t> together = rgba;

    std::string error;
    ASSERT_TRUE(window->rebuildRenderer(&error)) << error; // every picture forgotten
    for (size_t i = 0; i < 3; ++i) bst::at<eng::Image>(world().find(objects[i]))->sprite.name.clear();
    for (size_t i = 0; i < 3; ++i) {
        bst::at<eng::Image>(world().find(objects[i]))->sprite.name = pictures[i];
        frame();
    }
    EXPECT_EQ(paints->load(), 6);
    EXPECT_TRUE(rgba == together) << "painted together or one by one, the same pixels";
}

// Loaded again, a scene's labels are new owners showing the texts the old ones showed: they take the
// set-aside textures instead of rasterising, and the frame is the same to the byte.
TEST_F(HudWindow, TextsOfASceneLoadedAgainAreNotRasterisedAgain) {
    frame();
    frame();
    const std::vector<uint8_t> before = rgba;
    const uint64_t made = window->renderer().textCache().rasterizations();
    std::string error;
    ASSERT_TRUE(world().loadSceneNow("hud", &error)) << error;
    frame();
    frame();
    EXPECT_EQ(window->renderer().textCache().rasterizations(), made);
    EXPECT_TRUE(rgba == before) << "the same texts, the same pixels";
}

// Textures set aside: a text that changes back, or a new owner showing an old text, takes one; how
// many are kept is bounded.
TEST_F(HudWindow, SetAsideTextsAreTakenBackByWhatTheyShowAndBounded) {
    eng::TextCache& cache = window->renderer().textCache();
    const uint64_t start = cache.rasterizations();
    const eng::TextTexture* first = cache.get(9001, "ALPHA", 24, false, eng::TextAlign::Center, 1);
    ASSERT_TRUE(first);
    const int width = first->width, height = first->height;
    cache.get(9001, "BETA", 24, false, eng::TextAlign::Center, 2);
    EXPECT_EQ(cache.rasterizations(), start + 2);
    const eng::TextTexture* again = cache.get(9002, "ALPHA", 24, false, eng::TextAlign::Center, 3);
    ASSERT_TRUE(again);
    EXPECT_EQ(cache.rasterizations(), start + 2) << "ALPHA was set aside when 9001 changed";
    EXPECT_EQ(again->width, width);
    EXPECT_EQ(again->height, height);
    cache.get(9003, "ALPHA", 30, false, eng::TextAlign::Center, 4);
    cache.get(9004, "ALPHA", 24, true, eng::TextAlign::Center, 4);
    EXPECT_EQ(cache.rasterizations(), start + 4) << "another size or weight is another texture";
    for (int i = 0; i < static_cast<int>(eng::TextCache::kSpareTextures) + 40; ++i)
        cache.get(9005, "N" + std::to_string(i), 12, false, eng::TextAlign::Left, 5);
    EXPECT_LE(cache.spareCount(), eng::TextCache::kSpareTextures);
}

// A texture's single-channel pixels as uploaded, rows top to bottom (desktop GL reads textures back).
std::vector<uint8_t> texturePixels(const eng::TextTexture& t) {
    std::vector<uint8_t> px(static_cast<size_t>(t.width) * static_cast<size_t>(t.height));
    glBindTexture(GL_TEXTURE_2D, t.texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, px.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return px;
}

// Owners showing the same text at once (a battle's plates all show "100" as it starts) rasterise it
// once; each gets a texture of its own from the same pixels, so one changing leaves the others as
// they were. Another size, weight, alignment or width limit is another text.
TEST_F(HudWindow, TheSameTextShownByManyOwnersAtOnceIsRasterisedOnce) {
    if (!window->renderer().desktopGl()) GTEST_SKIP() << "textures are read back with desktop GL";
    eng::TextCache& cache = window->renderer().textCache();
    const uint64_t start = cache.rasterizations();
    const int px = eng::TextMesh::kRasterPixels;
    std::vector<eng::TextTexture> plates;
    for (uint64_t owner = 7001; owner <= 7016; ++owner) {
        const eng::TextTexture* t = cache.get(owner, "100", px, true, eng::TextAlign::Center, 1);
        ASSERT_TRUE(t);
        plates.push_back(*t);
    }
    EXPECT_EQ(cache.rasterizations(), start + 1);
    const std::vector<uint8_t> first = texturePixels(plates[0]);
    ASSERT_FALSE(first.empty());
    EXPECT_GT(*std::max_element(first.begin(), first.end()), 200) << "the digits are drawn";
    for (size_t i = 1; i < plates.size(); ++i) {
        EXPECT_NE(plates[i].texture, plates[0].texture) << "owner " << i << " has a texture of its own";
        EXPECT_EQ(plates[i].width, plates[0].width);
        EXPECT_EQ(plates[i].height, plates[0].height);
        EXPECT_TRUE(texturePixels(plates[i]) == first) << "owner " << i << ": the same pixels";
    }
    cache.get(7001, "351", px, true, eng::TextAlign::Center, 2);
    EXPECT_TRUE(texturePixels(*cache.get(7002, "100", px, true, eng::TextAlign::Center, 2)) == first)
        << "one owner changing its text leaves the others' textures alone";

    struct Other { const char* what; int size; bool bold; eng::TextAlign align; int maxWidth; };
    const Other others[] = {
        {"size", px - 2, true, eng::TextAlign::Center, 0},
        {"weight", px, false, eng::TextAlign::Center, 0},
        {"alignment", px, true, eng::TextAlign::Left, 0},
        {"width limit", px, true, eng::TextAlign::Center, 40},
    };
    uint64_t owner = 7100;
    for (const Other& o : others) {
        const uint64_t before = cache.rasterizations();
        cache.get(++owner, "100", o.size, o.bold, o.align, 3, o.maxWidth);
        EXPECT_EQ(cache.rasterizations(), before + 1) << "another " << o.what;
        cache.get(++owner, "100", o.size, o.bold, o.align, 3, o.maxWidth);
        EXPECT_EQ(cache.rasterizations(), before + 1) << "and that one once too (" << o.what << ")";
    }
}

// The pixels kept for that are bounded: past kRenderedTexts texts the oldest goes, and a new owner of
// it rasterises it again.
TEST_F(HudWindow, KeptTextPixelsAreBounded) {
    eng::TextCache& cache = window->renderer().textCache();
    const int count = static_cast<int>(eng::TextCache::kRenderedTexts) + 20;
    for (int i = 0; i < count; ++i) cache.get(8000 + static_cast<uint64_t>(i), "K" + std::to_string(i), 20, false, eng::TextAlign::Left, 1);
    EXPECT_EQ(cache.renderedCount(), eng::TextCache::kRenderedTexts);
    const uint64_t before = cache.rasterizations();
    cache.get(9900, "K" + std::to_string(count - 1), 20, false, eng::TextAlign::Left, 1);
    EXPECT_EQ(cache.rasterizations(), before) << "the newest is still kept";
    cache.get(9901, "K0", 20, false, eng::TextAlign::Left, 1);
    EXPECT_EQ(cache.rasterizations(), before + 1) << "the oldest was let go";
}

// A panel parked off screen costs nothing: neither drawn nor its text made. One whose box is off the
// edge but whose text reaches in is still drawn.
TEST_F(HudWindow, ElementsOffScreenAreSkippedButTextReachingInIsDrawn) {
    eng::GameObject* title = world().find("Title").get();
    ASSERT_TRUE(title);
    title->transform().setLocalPosition({0.f, 3000.f, 0.f}); // far above the top edge
    frame();
    EXPECT_GE(window->renderer().stats().uiCulled, 1);
    const uint64_t made = window->renderer().textCache().rasterizations();
    EXPECT_EQ(made, 1u) << "only FIRE: the parked title is never rasterised";

    // A box 20 units wide whose centre sits 20 pixels left of the window: "BROADSIDE", centred on it,
    // spills well into the window.
    title->getComponent<eng::UiRect>()->anchor = {0.f, 1.f};
    title->getComponent<eng::UiRect>()->size = {20.f, 120.f};
    title->transform().setLocalPosition({-40.f, -40.f, 0.f});
    frame();
    EXPECT_EQ(window->renderer().stats().uiCulled, 0);
    const eng::UiElement e = rectOf("Title", window->width(), window->height());
    ASSERT_LT(e.max.x, 0.f) << "the box itself is off screen";
    EXPECT_GT(gfx::brightPixels(rgba, window->width(), 0, static_cast<int>(e.min.y), 120, static_cast<int>(e.max.y), 200),
              50)
        << "the letters that reach in are there";
}

TEST_F(HudWindow, PressedButtonsDrawDarkerAndDisabledOnesGrey) {
    const glm::vec2 c = centreOf("Fire");
    const int x = static_cast<int>(c.x), y = static_cast<int>(c.y) + 30; // on the disc, above the caption
    frame();
    const glm::ivec3 normal = gfx::pixel(rgba, window->width(), x, y);
    fire->pressed = true;
    frame();
    const glm::ivec3 pressed = gfx::pixel(rgba, window->width(), x, y);
    EXPECT_LT(pressed.x + pressed.y + pressed.z, normal.x + normal.y + normal.z - 60);
    fire->pressed = false;
    fire->interactable = false;
    frame();
    const glm::ivec3 grey = gfx::pixel(rgba, window->width(), x, y);
    const int spreadNormal = normal.x - std::min(normal.y, normal.z);
    const int spreadGrey = grey.x - std::min(grey.y, grey.z);
    EXPECT_LT(spreadGrey, spreadNormal / 2) << "the red washes out";
}

TEST_F(Hud, EachWindowSizeDrawsTheButtonAtItsOwnPlace) {
    for (const glm::ivec2 size : {glm::ivec2(640, 360), glm::ivec2(1280, 720)}) {
        auto window = gfx::openWindow(size.x, size.y);
        world().frame(1.f / 60.f);
        window->render(world());
        std::vector<uint8_t> rgba;
        window->readPixels(rgba);
        const float scale = static_cast<float>(size.y) / 1080.f;
        const glm::vec2 c(static_cast<float>(size.x) - (60.f + 110.f) * scale, (60.f + 110.f) * scale);
        const glm::ivec3 on = gfx::pixel(rgba, size.x, static_cast<int>(c.x), static_cast<int>(c.y + 60.f * scale));
        EXPECT_GT(on.x, 150) << size.x << "x" << size.y << ": the red disc is there";
        EXPECT_GT(on.x, on.z + 60);
        const glm::ivec3 off = gfx::pixel(rgba, size.x, static_cast<int>(c.x - 150.f * scale), static_cast<int>(c.y));
        EXPECT_LT(off.x, 60) << "and not beside it";
    }
}

} // namespace

namespace {

TEST(Caret, BlinksFromTheLastKeystroke) {
    struct Case {
        double since; // seconds after the last keystroke or focus
        bool shown;
    };
    for (const Case c : {Case{0.0, true}, Case{0.49, true}, Case{0.51, false}, Case{0.99, false}, Case{1.01, true},
                         Case{2.6, false}, Case{-3.0, true}})
        EXPECT_EQ(eng::Renderer::caretShown(c.since), c.shown) << c.since << " s";
}

// Bright pixels of the field's box right of its text, where the caret stands.
int caretPixels(const std::vector<uint8_t>& rgba, int width, const eng::UiElement& box) {
    return gfx::brightPixels(rgba, width, static_cast<int>(box.min.x), static_cast<int>(box.min.y),
                             static_cast<int>(box.max.x), static_cast<int>(box.max.y), 200);
}

TEST_F(HudWindow, FocusedTextFieldShowsABlinkingCaretThatTypingWakes) {
    auto* field = bst::at<eng::InputField>(world().find("Name"));
    ASSERT_TRUE(field);
    const eng::UiElement box = rectOf("Name", window->width(), window->height());
    frame();
    const int unfocused = caretPixels(rgba, window->width(), box);
    EXPECT_EQ(unfocused, 0) << "an empty field without the keyboard shows nothing white";
    field->focused = true;
    frame();
    const int on = caretPixels(rgba, window->width(), box);
    EXPECT_GT(on, 20) << "a caret bar as soon as the field has the keyboard";
    for (int i = 0; i < 36; ++i) frame(); // 0.6 s on: the off half
    EXPECT_EQ(caretPixels(rgba, window->width(), box), 0);
    field->type("B");
    frame();
    EXPECT_GT(caretPixels(rgba, window->width(), box), on) << "the letter and the caret, solid again after the keystroke";
    field->focused = false;
    for (int i = 0; i < 40; ++i) frame();
    const int letterOnly = caretPixels(rgba, window->width(), box);
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_EQ(caretPixels(rgba, window->width(), box), letterOnly) << "no caret once the keyboard has gone";
}

} // namespace
