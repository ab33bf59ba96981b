/*
 * Steps a headless world frame by frame and checks what small scene behaviours leave on their
 * objects: position, rotation, size, drawing order, caption text, or the object's removal. A test
 * loads a scene, takes references to the objects it needs, runs a set number of frames and then
 * reads the components. The order matters, because some behaviours change the object tree or
 * delete themselves on their first frames, so children are looked up by path before any frame
 * runs. gtest builds a new fixture for each test, so one test's changes to the world do not reach
 * the next. The last test calls the caption text function directly, without a world.
 */
#include "game/presentation/del_parent_null.h"
#include "game/presentation/new_line_text.h"
#include "game/presentation/on_text_layer.h"
#include "game/presentation/pos_to_pos.h"
#include "game/presentation/remove_render.h"
#include "game/presentation/rotate.h"
#include "game/presentation/tile_move.h"

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/colliders.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/scene_visuals.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/widgets.h"
#include "game/register_types.h"
#include "tests/support/fixture_world.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The timing checks count in these frames: 60 of them make one second, 30 make half a second.
constexpr float kFrame = 1.f / 60.f; // seconds per test frame

// Compares part by part, so a failure names the axis that is off; the tolerance is absolute, not
// relative to the size of the values.
void expectNear(glm::vec3 a, glm::vec3 b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// A headless world on the presentation fixture with an in-memory profile.
class SceneUtilityTest : public ::testing::Test {
protected:
    // A failed ASSERT leaves only this helper, not the test that called it: the test is marked
    // failed but runs on, which is why callers still check the objects they look up.
    void load(const char* scene) {
        std::string error;
        ASSERT_TRUE(world_->loadSceneNow(scene, &error)) << error;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world_->frame(kFrame);
    }
    // The live object by name; null (and the caller asserts) when the scene lacks it.
    eng::GameObject* object(const char* name) const { return world_->find(name).get(); }
    // A ship copied from the fixture template, as the match manager spawns one.
    eng::ObjectRef spawnShip(glm::vec3 at, float heading) {
        // The heading goes into the y slot alone, so a spawned ship is turned about the vertical
        // axis and stays level.
        const glm::quat rot = eng::Transform::fromEuler({0.f, heading, 0.f});
        eng::ObjectRef ship = world_->instantiate(eng::TemplateRef{"MarkedShip"}, at, rot);
        EXPECT_TRUE(ship.alive());
        return ship;
    }
    // Call this before the first frame: a marker leaves the ship's tree and a hangar flag is
    // deleted once frames run, and the path would then find nothing. The reference stays usable
    // after the object dies, which lets tests ask alive() later. A dead root gives an empty
    // reference and a failed expectation instead of a crash.
    static eng::ObjectRef childRef(eng::ObjectRef root, const char* path) {
        eng::GameObject* r = root.get();
        const eng::ObjectRef c = r ? r->findPath(path) : eng::ObjectRef();
        EXPECT_TRUE(c.alive()) << path;
        return c;
    }

    // Must stay declared above world_, whose initialiser takes its address from this member;
    // members are built in order of declaration.
    test_support::FixtureWorld fixture_{"presentation"}; // world, in-memory store and log
    // The name the tests use, on the fixture's world.
    eng::World* const world_ = &fixture_.world();
};

// ---- PosToPos

TEST_F(SceneUtilityTest, MarkerFollowsTheShipsPositionButNotItsTurning) {
    // The marker starts as a child of the ship, and one frame later its parent is empty. From then
    // on the ship's turning cannot reach it through the tree, and its position has to be copied
    // each frame.
    load("battle");
    const eng::ObjectRef ship = spawnShip({10.f, 0.f, 0.f}, 90.f);
    const eng::ObjectRef pointer = childRef(ship, "Pointer");
    frames(1);
    ASSERT_TRUE(pointer.alive());
    EXPECT_TRUE(pointer->transform().parent().empty());
    expectNear(pointer->transform().position(), {10.f, 0.f, 0.f});
    // Taken after the frame that detaches the marker, so the later comparison covers only the
    // ship's turn from 90 to 200 degrees.
    const glm::vec3 headingBefore = pointer->transform().forward();

    ship->transform().setPosition({20.f, 0.f, 5.f});
    ship->transform().setEulerAngles({0.f, 200.f, 0.f});
    frames(1);
    expectNear(pointer->transform().position(), {20.f, 0.f, 5.f});
    expectNear(pointer->transform().forward(), headingBefore);
}

TEST_F(SceneUtilityTest, MarkerStaysWhereItWasOnceTheShipIsGone) {
    load("battle");
    const eng::ObjectRef ship = spawnShip({0.f, 0.f, 0.f}, 0.f);
    const eng::ObjectRef pointer = childRef(ship, "Pointer");
    frames(1);
    ship->transform().setPosition({-4.f, 0.f, 7.f});
    // This frame lets the marker pick up the new place before the ship goes. Without it the last
    // position it had seen would still be the origin, not (-4, 0, 7).
    frames(1);
    world_->destroy(ship);
    frames(3);
    ASSERT_TRUE(pointer.alive()) << "the marker must outlive the ship it followed";
    expectNear(pointer->transform().position(), {-4.f, 0.f, 7.f});
    EXPECT_EQ(pointer->getComponent<game::PosToPos>(), nullptr) << "only the follower goes";
    EXPECT_NE(pointer->getComponent<eng::MeshRenderer>(), nullptr);
}

// ---- DelParentNull

TEST_F(SceneUtilityTest, FlagGoesInTheSamePassThatSeesItsShipGone) {
    load("battle");
    const eng::ObjectRef ship = spawnShip({0.f, 0.f, 0.f}, 0.f);
    const eng::ObjectRef flag = childRef(ship, "Hull/Deck/Flag");
    frames(1);
    ASSERT_TRUE(flag.alive());
    const game::DelParentNull* watcher = flag->getComponent<game::DelParentNull>();
    ASSERT_NE(watcher, nullptr);
    EXPECT_EQ(watcher->prn, ship) << "the watched ancestor is three levels up";

    // Dropped into the scene (as a wreck would drop it), the flag no longer goes with the ship's tree.
    flag->transform().setParent({}, true);
    // The ship is still alive during these five frames, so they show that losing its parent is not
    // what removes the flag; only the end of the watched ship is.
    frames(5);
    EXPECT_TRUE(flag.alive()) << "nothing is lost yet";

    world_->destroy(ship);
    // Exactly one frame: a removal put off to the next frame would fail here.
    frames(1);
    EXPECT_FALSE(flag.alive());
}

TEST_F(SceneUtilityTest, HangarModelsDropTheirBattleParts) {
    // The same ship template as in the battle tests; only the scene differs. Here the flag goes
    // while its ship is still alive.
    load("hangar");
    const eng::ObjectRef ship = spawnShip({0.f, 0.f, 0.f}, 0.f);
    const eng::ObjectRef flag = childRef(ship, "Hull/Deck/Flag");
    const eng::ObjectRef deck = childRef(ship, "Hull/Deck");
    frames(2);
    EXPECT_FALSE(flag.alive());
    EXPECT_TRUE(deck.alive()) << "only the object carrying the behaviour goes";
    EXPECT_TRUE(ship.alive());
}

// Placed less than three levels deep there is no ancestor to watch; the object is not thrown away.
TEST_F(SceneUtilityTest, ShallowWatcherWithNothingToWatchStays) {
    load("battle");
    frames(10);
    EXPECT_TRUE(world_->find("Lamp").alive());
}

TEST_F(SceneUtilityTest, ShallowWatcherKeepsTheObjectNamedOnItInTheScene) {
    load("battle");
    const eng::ObjectRef bell = world_->find("ReefBell");
    // The bell first lives through three frames with Reef present, so its end afterwards is due to
    // the destroy and not to its shallow place in the tree.
    frames(3);
    ASSERT_TRUE(bell.alive());
    world_->destroy(world_->find("Reef"));
    frames(1);
    EXPECT_FALSE(bell.alive());
}

// ---- Rotate

TEST_F(SceneUtilityTest, SpinIsAQuarterTurnPerSecondAboutTheObjectsOwnAxis) {
    load("motion");
    frames(1);
    eng::GameObject* flatSpinner = object("Spinner");
    eng::GameObject* rolledSpinner = object("RolledSpinner");
    ASSERT_NE(flatSpinner, nullptr);
    ASSERT_NE(rolledSpinner, nullptr);
    eng::Transform& flat = flatSpinner->transform();
    eng::Transform& rolled = rolledSpinner->transform();
    const float headingBefore = flat.eulerAngles().y;
    // Directions are copied before the second of turning. The rolled spinner's up is tilted, so a
    // turn about the world's vertical would move it, while a turn about its own axis leaves it
    // alone.
    const glm::vec3 rolledUp = rolled.up();
    const glm::vec3 rolledRight = rolled.right();

    frames(60); // one second
    // Adding 360 before fmod keeps the difference positive when the heading wraps: from 300 to 30
    // degrees gives 30 - 300 + 360 = 90.
    const float turned = std::fmod(flat.eulerAngles().y - headingBefore + 360.f, 360.f);
    EXPECT_NEAR(turned, 90.f, 1e-2f);
    // About its own vertical axis: the rolled spinner's up stays, its nose swings onto its old right.
    expectNear(rolled.up(), rolledUp);
    expectNear(rolled.forward(), rolledRight);
}

// The spin reuses one frame's turn while frames keep their length: every bit must still be what
// turning by the frame's angles each frame gives, across a change of frame length and back.
TEST_F(SceneUtilityTest, SpinIsBitForBitTheSelfTurnOfEachFrame) {
    load("motion");
    frames(1);
    eng::GameObject* spinner = object("RolledSpinner");
    ASSERT_NE(spinner, nullptr);
    const auto* rotate = spinner->getComponent<game::Rotate>();
    ASSERT_NE(rotate, nullptr);
    // The twin carries no behaviour, so only the loop below turns it. It starts from the spinner's
    // rotation after the first frame, and both then take the same steps.
    eng::ObjectRef twin = world_->createObject("Twin");
    twin->transform().setLocalRotation(spinner->transform().localRotation());
    // Repeated lengths exercise the reused turn, and each change of length must replace it. At a
    // quarter turn per second the steps are 1.5, 1.5, 3, 3, 0, 1.5 and 1.5 degrees; the zero frame
    // must leave the rotation untouched.
    for (float dt : {kFrame, kFrame, 1.f / 30.f, 1.f / 30.f, 0.f, kFrame, kFrame}) {
        world_->frame(dt);
        twin->transform().rotateSelf(rotate->RotVector3 * dt);
        const glm::quat want = twin->transform().localRotation(), got = spinner->transform().localRotation();
        for (int i = 0; i < 4; ++i) {
            // Bits are compared because float equality is looser: it takes 0 and -0 as equal.
            uint32_t gotBits = 0, wantBits = 0;
            std::memcpy(&gotBits, &got[i], sizeof gotBits);
            std::memcpy(&wantBits, &want[i], sizeof wantBits);
            ASSERT_EQ(gotBits, wantBits) << "frame of " << dt << " s, part " << i;
        }
    }
}

// ---- TileMove

TEST_F(SceneUtilityTest, StripeGrowsInHeightByOneUnitPerSecondAndKeepsItsWidth) {
    load("motion");
    frames(1);
    const eng::GameObject* stripe = object("Stripe");
    ASSERT_NE(stripe, nullptr);
    const eng::SpriteRenderer* sprite = stripe->getComponent<eng::SpriteRenderer>();
    ASSERT_NE(sprite, nullptr);
    const float heightBefore = sprite->size.y;
    // Thirty frames are half a second, so growth of one unit per second adds 0.5.
    frames(30);
    EXPECT_NEAR(sprite->size.y - heightBefore, 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(sprite->size.x, 2.f);
    EXPECT_TRUE(sprite->tiled);
}

// ---- OnTextLayer

struct LayerCase {
    const char* object; // in the "layers" scene
    int32_t order;      // drawing order expected on the renderer and the text
};

// Uses WithParamInterface because SceneUtilityTest already derives from Test; TestWithParam would
// bring in a second Test base.
class TextLayerTest : public SceneUtilityTest, public ::testing::WithParamInterface<LayerCase> {};

TEST_P(TextLayerTest, TextGetsItsDrawingOrder) {
    const LayerCase& c = GetParam();
    load("layers");
    const eng::GameObject* g = object(c.object);
    ASSERT_NE(g, nullptr);
    const eng::MeshRenderer* renderer = g->getComponent<eng::MeshRenderer>();
    const eng::TextMesh* text = g->getComponent<eng::TextMesh>();
    const game::OnTextLayer* layer = g->getComponent<game::OnTextLayer>();
    ASSERT_TRUE(renderer && text && layer);
    // The scene gives the renderer order 1, which no case expects, so the value read after the
    // frame must come from the behaviour.
    EXPECT_EQ(renderer->sortingOrder, 1) << "nothing changes before the first frame";
    frames(1);
    EXPECT_EQ(renderer->sortingOrder, c.order);
    EXPECT_EQ(text->sortingOrder, c.order);
    EXPECT_EQ(layer->Order, c.order);
}

// Test names are made from the object names and gtest needs them unique, so list an object only
// once.
INSTANTIATE_TEST_SUITE_P(Orders, TextLayerTest,
                         ::testing::Values(LayerCase{"TextDefault", 600}, LayerCase{"TextBelow", -5},
                                           LayerCase{"TextSeven", 7}),
                         [](const auto& i) { return test_support::caseName(i.param.object); });

// ---- removeRender

TEST_F(SceneUtilityTest, HiddenRockIsInvisibleButStillSolid) {
    load("layers");
    const eng::GameObject* rock = object("HiddenRock");
    const eng::GameObject* moss = object("RockMoss");
    ASSERT_NE(rock, nullptr) << "the rock must stay active";
    ASSERT_NE(moss, nullptr);
    ASSERT_NE(rock->getComponent<eng::MeshRenderer>(), nullptr);
    EXPECT_FALSE(rock->getComponent<eng::MeshRenderer>()->enabled()) << "hidden from creation on";
    EXPECT_TRUE(moss->getComponent<eng::MeshRenderer>()->enabled()) << "children keep drawing";
    const eng::ObjectRef rockRef = rock->ref();

    frames(5); // let physics take the collider in
    // The ray starts 10 units up and points straight down for 50, so it reaches y = -40. The hit
    // must be the rock itself, not its moss.
    const auto hit = world_->raycast({0.f, 10.f, 0.f}, {0.f, -1.f, 0.f}, 50.f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->object, rockRef);
}

// ---- newLineText

struct CaptionCase {
    const char* object;   // in the "captions" scene
    const char* expected; // text after the first frame
};

class CaptionTest : public SceneUtilityTest, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(CaptionTest, MarkersBecomeLineBreaksOnTheFirstFrame) {
    const CaptionCase& c = GetParam();
    load("captions");
    frames(1);
    const eng::GameObject* g = object(c.object);
    ASSERT_NE(g, nullptr);
    const eng::Label* label = g->getComponent<eng::Label>();
    const eng::TextMesh* mesh = g->getComponent<eng::TextMesh>();
    // A caption is either a screen label or a text mesh in the world; whichever the object has is
    // the one compared.
    ASSERT_TRUE(label || mesh);
    EXPECT_EQ(label ? label->text : mesh->text, c.expected);
    EXPECT_EQ(g->getComponent<game::newLineText>(), nullptr) << "it removes itself";
}

// Both expects an empty line between C and D, so neighbouring breaks must not be merged into one.
INSTANTIATE_TEST_SUITE_P(Texts, CaptionTest,
                         ::testing::Values(CaptionCase{"Star", "ATTACK\nRANGE"}, CaptionCase{"Plain", "FIRE RANGE"},
                                           CaptionCase{"Escaped", "SPEED\nUP"}, CaptionCase{"Both", "A\nB\nC\n\nD"},
                                           CaptionCase{"WorldText", "HP\n100"}),
                         [](const auto& i) { return test_support::caseName(i.param.object); });

TEST_F(SceneUtilityTest, TextWrittenAfterTheFirstFrameKeepsItsMarker) {
    load("captions");
    frames(1);
    eng::GameObject* star = object("Star");
    ASSERT_NE(star, nullptr);
    eng::Label* label = star->getComponent<eng::Label>();
    ASSERT_NE(label, nullptr);
    // The behaviour has already removed itself by now, so nothing is left to turn this star into a
    // break.
    label->text = "MORE*CANNONS";
    frames(3);
    EXPECT_EQ(label->text, "MORE*CANNONS");
}

// The level-up panel copies a caption and writes its text in the same frame; the break follows.
TEST_F(SceneUtilityTest, CaptionWrittenRightAfterCopyingBreaksOnItsFirstFrame) {
    load("captions");
    frames(1);
    const eng::ObjectRef caption = world_->instantiate(eng::TemplateRef{"Caption"});
    ASSERT_TRUE(caption.alive());
    eng::Label* label = caption->getComponent<eng::Label>();
    ASSERT_NE(label, nullptr);
    // The text has to be written before the copy's first frame. Written after it, the star would
    // stay, as in the test above.
    label->text = "RELOAD*SPEED";
    frames(1);
    EXPECT_EQ(label->text, "RELOAD\nSPEED");
}

// Read the literals with C++ escapes undone: "a\\tb\\n" is a, backslash, t, b, backslash, n. The
// pair before t is kept and the pair before the end becomes one break.
TEST(BreakLines, TurnsEachMarkerIntoOneBreak) {
    EXPECT_EQ(game::breakLines(""), "");
    EXPECT_EQ(game::breakLines("*"), "\n");
    EXPECT_EQ(game::breakLines("\\"), "\\") << "a lone trailing backslash stays";
    EXPECT_EQ(game::breakLines("a\\tb\\n"), "a\\tb\n") << "only a backslash before n is a marker";
    // The input is two backslashes and an n. The first backslash is followed by another backslash,
    // so it stays; the second is followed by n, and that pair becomes the break.
    EXPECT_EQ(game::breakLines("\\\\n"), "\\\n");
}

} // namespace
