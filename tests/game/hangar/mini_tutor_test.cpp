// The pre-match hint card: one of its pictures, then the level scene strictly after 2.4 seconds.
#include "game/hangar/mini_tutor.h"

#include "hangar_world.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using hangar_test::HangarWorld;

// Puts the card under the Canvas, where the start button's card also ends up, and sets the level
// before the card's next frame. Returns null when the template gives no object or has no
// MiniTutor, so callers assert on it.
game::MiniTutor* makeCard(HangarWorld& h, const char* templ, const std::string& level) {
    eng::GameObject* g = h.world().instantiate(eng::TemplateRef{templ}, h.world().find("Canvas")).get();
    auto* card = g ? g->getComponent<game::MiniTutor>() : nullptr;
    if (card) card->level = level;
    return card;
}

// Counts direct children only. The card must exist, as the lookup is not checked for null.
int activeTips(HangarWorld& h, const char* card) {
    int n = 0;
    for (const auto& c : h.object(card)->transform().children()) n += c->activeSelf() ? 1 : 0;
    return n;
}

TEST(MiniTutor, ShowsExactlyOneOfItsPicturesAndEveryOneCanComeUp) {
    std::set<std::string> seen;
    for (int round = 0; round < 40; ++round) {
        HangarWorld h;
        // A different fixed seed each round varies the pick yet keeps the test repeatable.
        h.world().random().seed(static_cast<uint64_t>(round));
        h.openMenu();
        ASSERT_NE(makeCard(h, "HintCard", "1"), nullptr);
        h.run(1);
        ASSERT_EQ(activeTips(h, "HintCard"), 1);
        for (const auto& c : h.object("HintCard")->transform().children())
            if (c->activeSelf()) seen.insert(c->name());
    }
    EXPECT_EQ(seen, (std::set<std::string>{"TipA", "TipB", "TipC"}));
}

TEST(MiniTutor, ASinglePictureIsAlwaysTheOneShown) {
    HangarWorld h;
    h.openMenu();
    ASSERT_NE(makeCard(h, "HintCardOne", "1"), nullptr);
    h.run(1);
    EXPECT_TRUE(h.object("OnlyTip")->activeSelf());
}

TEST(MiniTutor, TheSceneIsRequestedInTheFirstFrameAfterTwoPointFourSeconds) {
    HangarWorld h;
    h.openMenu();
    ASSERT_NE(makeCard(h, "HintCard", "2"), nullptr);
    // Frames of 1/8 s add up exactly: 19 frames make 2.375 s, the 20th makes 2.5 s.
    h.run(19, 0.125f);
    EXPECT_EQ(h.world().sceneName(), "Menu");
    // No change may even be queued at 2.375 s; the 20th frame then both asks for the scene and
    // arrives in it.
    EXPECT_FALSE(h.world().sceneChangePending());
    h.run(1, 0.125f);
    EXPECT_EQ(h.world().sceneName(), "2");
}

TEST(MiniTutor, ExactlyTwoPointFourSecondsIsNotYetEnough) {
    HangarWorld h;
    h.openMenu();
    game::MiniTutor* card = makeCard(h, "HintCard", "3");
    ASSERT_NE(card, nullptr);
    // One frame of the whole duration puts the clock exactly on the limit, with no rounding from
    // adding small steps. The extra 0.001 s then passes it.
    h.run(1, game::MiniTutor::kShowSeconds); // the clock must pass 2.4 s, not just reach it
    EXPECT_EQ(h.world().sceneName(), "Menu");
    h.run(1, 0.001f);
    EXPECT_EQ(h.world().sceneName(), "3");
}

TEST(MiniTutor, AnUnknownSceneIsAskedForOnceAndTheCardWaits) {
    HangarWorld h;
    h.openMenu();
    ASSERT_NE(makeCard(h, "HintCardNone", "Atlantis"), nullptr); // and no pictures at all
    // Taken after the card is made, so only lines logged while it runs are counted.
    const uint64_t before = h.log().written();
    // 300 frames are 5 s, so well over a hundred frames follow the failed request, and a request
    // repeated each frame would flood the log.
    h.run(300);
    EXPECT_EQ(h.world().sceneName(), "Menu");
    EXPECT_EQ(h.log().written() - before, 1u) << "one log line, not one a frame";
    EXPECT_TRUE(h.world().find("HintCardNone"));
}

} // namespace
