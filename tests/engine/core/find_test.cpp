// Finding objects by name and tag on the harbour scene: creation order wins over rename order and
// over run-time additions; inactive and destroyed objects are skipped.
#include "tests/engine/core/test_world.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using bst::Recorder;
using bst::TestWorld;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::string labelOf(eng::ObjectRef o) {
    Recorder* r = bst::at<Recorder>(o);
    return r ? r->tagName() : (o ? o->name() : "<none>");
}

std::vector<std::string> labels(const std::vector<eng::ObjectRef>& objects) {
    std::vector<std::string> out;
    for (const auto& o : objects) out.push_back(labelOf(o));
    return out;
}

// What World::forEachWithTag visits, as a list, to hold against findAllWithTag.
std::vector<eng::ObjectRef> visited(const eng::World& w, std::string_view tag) {
    std::vector<eng::ObjectRef> out;
    w.forEachWithTag(tag, [&](const eng::GameObject& g) { out.push_back(g.ref()); });
    return out;
}

class CoreFind : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tw.world().loadSceneNow("harbour")); }
    TestWorld tw;               // with the harbour scene loaded
    eng::World& w = tw.world(); // its world
};

TEST_F(CoreFind, SceneObjectComesBeforeSameNamedRunTimeObject) {
    const eng::ObjectRef late = w.createObject("Buoy");
    late->addComponent<Recorder>()->label = "Late";
    EXPECT_EQ(labelOf(w.find("Buoy")), "Buoy1");

    const eng::ObjectRef first = w.find("Buoy");
    first->setActive(false);
    EXPECT_EQ(labelOf(w.find("Buoy")), "Buoy2");
    w.destroy(w.find("Buoy"));
    EXPECT_EQ(labelOf(w.find("Buoy")), "Late");
    first->setActive(true);
    EXPECT_EQ(labelOf(w.find("Buoy")), "Buoy1");
    EXPECT_FALSE(w.find("Nobody"));
}

TEST_F(CoreFind, RenamingKeepsCreationOrder) {
    const eng::ObjectRef rover = w.createObject("Rover");
    rover->addComponent<Recorder>()->label = "Rover";
    rover->setName("Buoy");
    EXPECT_EQ(labelOf(w.find("Buoy")), "Buoy1") << "a renamed newer object must not jump ahead";

    // Renaming the oldest away and back puts it back in first place, not last.
    const eng::ObjectRef first = w.find("Buoy");
    first->setName("Elsewhere");
    EXPECT_EQ(labelOf(w.find("Buoy")), "Buoy2");
    EXPECT_EQ(w.find("Elsewhere"), first);
    first->setName("Buoy");
    EXPECT_EQ(labelOf(w.find("Buoy")), "Buoy1");
    EXPECT_FALSE(w.find("Elsewhere"));
    EXPECT_FALSE(w.find("Rover"));
}

TEST_F(CoreFind, ChildOfInactiveParentIsNotFound) {
    ASSERT_TRUE(w.find("Crane"));
    w.find("Dock")->setActive(false);
    EXPECT_FALSE(w.find("Crane"));
    EXPECT_FALSE(w.find("Dock"));
    EXPECT_FALSE(w.find("Sleeper")); // inactive from the file
}

TEST_F(CoreFind, TagListsAreInCreationOrderAndFollowRetagging) {
    EXPECT_THAT(labels(w.findAllWithTag("Marker")), ElementsAre("Buoy1", "Buoy2"));
    EXPECT_THAT(labels(w.findAllWithTag("Pier")), ElementsAre("Dock", "Crane"));

    const eng::ObjectRef extra = w.createObject("Extra");
    extra->setTag("Marker");
    w.find("Lighthouse")->setTag("Marker"); // created after the buoys, before Extra
    EXPECT_THAT(labels(w.findAllWithTag("Marker")), ElementsAre("Buoy1", "Buoy2", "Lighthouse", "Extra"));

    // Retag the first buoy away and back: it returns to its creation place.
    const eng::ObjectRef buoy1 = w.findAllWithTag("Marker")[0];
    buoy1->setTag("Untagged");
    EXPECT_THAT(labels(w.findAllWithTag("Marker")), ElementsAre("Buoy2", "Lighthouse", "Extra"));
    buoy1->setTag("Marker");
    EXPECT_THAT(labels(w.findAllWithTag("Marker")), ElementsAre("Buoy1", "Buoy2", "Lighthouse", "Extra"));
    EXPECT_EQ(w.countWithTag("Marker"), 4u);

    EXPECT_EQ(visited(w, "Marker"), w.findAllWithTag("Marker"));
    EXPECT_EQ(visited(w, "Pier"), w.findAllWithTag("Pier"));
    w.find("Dock")->setActive(false); // hides the crane too
    EXPECT_THAT(w.findAllWithTag("Pier"), IsEmpty());
    EXPECT_THAT(visited(w, "Pier"), IsEmpty());
    EXPECT_THAT(visited(w, "Nobody has this tag"), IsEmpty());
    EXPECT_EQ(w.countWithTag("Pier"), 0u);
    w.destroy(extra);
    EXPECT_EQ(w.countWithTag("Marker"), 3u);
}

// Removal blanks an entry in place and squeezes the blanks out later, so a long list goes through
// both; a plain model of who carries the tag, in creation order, must match after every step.
TEST_F(CoreFind, LongTagAndNameListsFollowEveryRemovalRenameAndReturn) {
    std::vector<eng::ObjectRef> made;
    for (int i = 0; i < 300; ++i) {
        made.push_back(w.createObject("Crowd"));
        made.back()->setTag("Crowd");
    }
    std::vector<bool> tagged(made.size(), true); // the model: carries tag and name "Crowd"
    const auto expected = [&] {
        std::vector<eng::ObjectRef> out;
        for (size_t i = 0; i < made.size(); ++i)
            if (tagged[i] && made[i]) out.push_back(made[i]);
        return out;
    };
    uint32_t state = 12345u; // a fixed walk over the list: destroy, leave, come back
    for (int step = 0; step < 900; ++step) {
        state = state * 1664525u + 1013904223u;
        const size_t i = (state >> 8) % made.size();
        if (!made[i]) continue;
        switch ((state >> 4) % 3) {
        case 0: w.destroy(made[i]); break;
        case 1:
            made[i]->setTag("Elsewhere");
            made[i]->setName("Elsewhere");
            tagged[i] = false;
            break;
        default:
            made[i]->setTag("Crowd");
            made[i]->setName("Crowd");
            tagged[i] = true;
            break;
        }
        const std::vector<eng::ObjectRef> want = expected();
        ASSERT_EQ(w.findAllWithTag("Crowd"), want) << "step " << step;
        ASSERT_EQ(visited(w, "Crowd"), want) << "step " << step;
        ASSERT_EQ(w.countWithTag("Crowd"), want.size()) << "step " << step;
        ASSERT_EQ(w.find("Crowd"), want.empty() ? eng::ObjectRef() : want.front()) << "step " << step;
    }
    for (size_t i = 0; i < made.size(); ++i) { // down to the last one, each still found
        w.destroy(made[i]);
        ASSERT_EQ(w.findAllWithTag("Crowd"), expected()) << "destroying " << i;
    }
    EXPECT_THAT(w.findAllWithTag("Crowd"), IsEmpty());
    EXPECT_FALSE(w.find("Elsewhere"));
    const eng::ObjectRef again = w.createObject("Crowd"); // a key emptied and made anew
    again->setTag("Crowd");
    EXPECT_THAT(w.findAllWithTag("Crowd"), ElementsAre(again));
}

TEST_F(CoreFind, LayerStaysWithin0To31) {
    const eng::ObjectRef o = w.createObject("Layered");
    for (const auto& [asked, kept] : std::vector<std::pair<int, int>>{{5, 5}, {31, 31}, {32, 31}, {-1, 0}, {1 << 30, 31}}) {
        o->setLayer(asked);
        EXPECT_EQ(o->layer(), kept) << asked;
    }
}

TEST_F(CoreFind, AllObjectsListsActiveLiveObjectsInCreationOrder) {
    const std::vector<std::string> names = [&] {
        std::vector<std::string> out;
        for (const auto& o : w.allObjects()) out.push_back(o->name());
        return out;
    }();
    EXPECT_THAT(names, ElementsAre("Main Camera", "Dock", "Crane", "Bell", "Buoy", "Buoy", "Lighthouse", "Flagship",
                                   "Body", "Mast", "Hull"));
    EXPECT_EQ(w.allObjectsIncludingInactive().size(), names.size() + 1); // the sleeper
}

} // namespace
