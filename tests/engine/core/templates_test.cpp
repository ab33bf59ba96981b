// Copying templates: whole trees, references that point into each copy, nested instances with "set"
// overrides, placement, and content that must be refused with a message naming file, object and field.
#include "tests/engine/core/test_world.h"
#include "tests/support/case_name.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

namespace {

using bst::Link;
using bst::Recorder;
using bst::TestWorld;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Copies the fixture templates in a fresh TestWorld per test and checks the result through Link
// references, transforms and the Recorder trace. Bad content is tested by two routes: inline text
// goes to the template compiler, which returns its message in a string, while a bad fixture file
// is copied by name and its message is read from the world's log. Many expected values, such as
// layer 3 or the mast's height, come from the Ship and Fleet fixtures and must change with them.
// Vectors are compared through near, which allows 1e-4 per component.
bool near(glm::vec3 a, glm::vec3 b) { return glm::all(glm::epsilonEqual(a, b, 1e-4f)); }

TEST(CoreTemplates, EveryCopyPointsIntoItself) {
    TestWorld tw;
    eng::World& w = tw.world();
    const eng::ObjectRef a = w.instantiate(eng::TemplateRef{"Ship"}, glm::vec3(-10, 0, 0));
    const eng::ObjectRef b = w.instantiate(eng::TemplateRef{"Ship"}, glm::vec3(10, 0, 0));
    ASSERT_TRUE(a && b);
    for (const eng::ObjectRef& ship : {a, b}) {
        // Adds the ship's x, -10 or 10, to any failure in the loop, which tells the two copies
        // apart.
        SCOPED_TRACE(ship->transform().position().x);
        const eng::ObjectRef body = ship->findPath("Body");
        const eng::ObjectRef mast = ship->findPath("Body/Mast");
        ASSERT_TRUE(body && mast);
        const Link* link = bst::at<Link>(ship);
        EXPECT_EQ(link->target, body);
        // Compares addresses: the reference must resolve to the very Recorder on this copy's Body,
        // not to an equal one elsewhere.
        EXPECT_EQ(link->recorder.get(), bst::at<Recorder>(body));
        EXPECT_THAT(link->crew, ElementsAre(body, mast));
        EXPECT_EQ(link->note, "ship");
        EXPECT_EQ(ship->tag(), "Ship");
        EXPECT_EQ(ship->layer(), 3);
        EXPECT_TRUE(near(body->transform().localPosition(), {0, 1, 0}));
        // Of the 3 units between ship and mast, Body's own offset supplies 1, so this also checks
        // that offsets add up down the tree.
        EXPECT_TRUE(near(mast->transform().position(), ship->transform().position() + glm::vec3(0, 3, 0)));
        EXPECT_TRUE(near(ship->findPath("Hull")->transform().forward(), {1, 0, 0}));
    }
    // The loop checks each ship by itself; this compares the two directly, so a target shared
    // between copies would fail here.
    EXPECT_FALSE(bst::at<Link>(a)->target == bst::at<Link>(b)->target);
}

TEST(CoreTemplates, NestedInstancesTakeTheirOverridesAndKeepTheirOwnReferences) {
    TestWorld tw;
    const eng::ObjectRef fleet = tw.copy("Fleet");
    ASSERT_TRUE(fleet);
    const eng::ObjectRef left = fleet->child("Left");
    const eng::ObjectRef right = fleet->child("Right");
    ASSERT_TRUE(left && right);

    // The fleet's own reference reaches into a nested instance, while each nested ship's Link
    // still points at its own Body.
    EXPECT_EQ(bst::at<Link>(fleet)->target, right->findPath("Body"));
    EXPECT_EQ(bst::at<Link>(left)->target, left->findPath("Body"));
    EXPECT_EQ(bst::at<Link>(right)->target, right->findPath("Body"));
    EXPECT_EQ(bst::at<Link>(left)->recorder.get(), bst::at<Recorder>(left, "Body"));
    // Each ship overrides a different field: left changes note and keeps the default count of 0,
    // right changes count to 7 and keeps the template's note. An override that leaked to the
    // sibling would break one of these four checks.
    EXPECT_EQ(bst::at<Link>(left)->note, "left");
    EXPECT_EQ(bst::at<Link>(right)->note, "ship");
    EXPECT_EQ(bst::at<Link>(left)->count, 0);
    EXPECT_EQ(bst::at<Link>(right)->count, 7);
    EXPECT_TRUE(near(left->transform().position(), {-5, 0, 0}));
    EXPECT_TRUE(near(right->findPath("Body/Mast")->transform().position(), {5, 3, 0}));
    // Creation ran over the finished tree in order; the extra component came after the template's own.
    EXPECT_THAT(tw.trace().only("create"), ElementsAre("Left:create", "LeftBody:create", "LeftMast:create",
                                                       "Right:create", "RightExtra:create", "Body:create",
                                                       "Mast:create"));
    // Overrides were applied to this instance only: a plain copy of the ship is unchanged.
    const eng::ObjectRef plain = tw.copy("Ship");
    EXPECT_EQ(bst::at<Link>(plain)->note, "ship");
    // With an empty label a Recorder traces under its object's name. That is why the right ship's
    // lines above read Body and Mast, while the left ship's overridden labels give LeftBody and
    // LeftMast.
    EXPECT_EQ(bst::at<Recorder>(plain, "Body")->label, "");
}

TEST(CoreTemplates, PositionedCopyUnderAParentKeepsItsWorldPlacementAndIsCreatedThere) {
    TestWorld tw;
    eng::World& w = tw.world();
    const eng::ObjectRef dock = w.createObject("Dock");
    dock->transform().setPosition({10, 0, 0});
    dock->transform().setEulerAngles({0, 90, 0});
    // Stays "?" if the hook never sees the ship's create callback, which differs from "<top>", the
    // result for a ship created without a parent.
    std::string parentAtCreate = "?";
    // The hook runs inside onCreate, so it sees the parent as it is at that moment. Looking after
    // instantiate returned couldn't tell a copy created under the dock from one moved there later.
    tw.trace().hook = [&](Recorder& self, const std::string& cb) {
        if (cb == "create" && self.tagName() == "Ship") {
            const eng::GameObject* p = self.transform().parent().get();
            parentAtCreate = p ? p->name() : "<top>";
        }
    };
    const eng::ObjectRef ship = w.instantiate(eng::TemplateRef{"Ship"}, glm::vec3(0, 0, 5),
                                              eng::Transform::fromEuler({0, 90, 0}), dock);
    ASSERT_TRUE(ship);
    EXPECT_EQ(parentAtCreate, "Dock");
    // World placement, as a copy made "at a point, then a child of" expects.
    EXPECT_TRUE(near(ship->transform().position(), {0, 0, 5}));
    // From the dock, the ship is at (0,0,5) - (10,0,0) = (-10,0,5) in world axes. Undoing the
    // dock's 90 degree turn about y gives (-5,0,-10) in its own axes.
    EXPECT_TRUE(near(ship->transform().localPosition(), {-5, 0, -10}));
    EXPECT_NEAR(ship->transform().eulerAngles().y, 90.f, 1e-3f);
    // The dock already supplies the 90 degrees of world rotation, so none is left for the local
    // one.
    EXPECT_NEAR(ship->transform().localEulerAngles().y, 0.f, 1e-3f);

    // Without a parent the position is a world one, and the template's rotation is kept.
    const eng::ObjectRef top = w.instantiate(eng::TemplateRef{"Ship"}, glm::vec3(1, 2, 3));
    EXPECT_TRUE(near(top->transform().position(), {1, 2, 3}));
    EXPECT_TRUE(near(top->transform().eulerAngles(), {0, 0, 0}));
}

// Copies made under an inactive parent wait for its activation, whichever overload made them.
class CoreCopyUnderInactiveParent : public ::testing::TestWithParam<int> {};

TEST_P(CoreCopyUnderInactiveParent, DefersCreationUntilActivated) {
    TestWorld tw;
    eng::World& w = tw.world();
    const eng::ObjectRef holder = w.createObject("Holder");
    // The holder must be inactive before the copy is made, or creation would run during
    // instantiate and there would be nothing to defer.
    holder->setActive(false);
    const eng::TemplateRef ship{"Ship"};
    eng::ObjectRef copy;
    switch (GetParam()) {
    case 0: copy = w.instantiate(ship, holder); break;
    case 1: copy = w.instantiate(ship, glm::vec3(1, 0, 0), holder); break;
    // glm::quat takes w first, so (1, 0, 0, 0) is the identity rotation.
    default: copy = w.instantiate(ship, glm::vec3(1, 0, 0), glm::quat(1, 0, 0, 0), holder); break;
    }
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->transform().parent(), holder);
    // Two whole frames pass to show that the waiting copy gets no callbacks at all, neither create
    // nor frame ones.
    tw.run(2);
    EXPECT_THAT(tw.trace().lines, IsEmpty());
    holder->setActive(true);
    // No frame runs between activation and this check, so setActive itself must deliver the
    // callbacks. Each object gets create and then enable before its child gets either.
    EXPECT_THAT(tw.trace().take(), ElementsAre("Ship:create", "Ship:enable", "Body:create", "Body:enable",
                                               "Mast:create", "Mast:enable"));
}

// The number selects both the switch case in the test and the printed name, so another overload
// needs a new value, a case and a name.
INSTANTIATE_TEST_SUITE_P(Overloads, CoreCopyUnderInactiveParent, ::testing::Values(0, 1, 2),
                         [](const auto& i) { return std::string(i.param == 0 ? "UnderParent" : i.param == 1 ? "AtPositionUnderParent" : "AtPoseUnderParent"); });

struct BadText {
    const char* what;                      // the fault
    const char* text;                      // template file contents
    std::vector<const char*> mustMention;  // in the message, besides the file
};

// GoogleTest finds this overload by argument type and prints the short name in place of the
// struct's raw bytes.
void PrintTo(const BadText& c, std::ostream* os) { *os << c.what; }

class CoreRejectedTemplate : public ::testing::TestWithParam<BadText> {};

TEST_P(CoreRejectedTemplate, NamesFileObjectAndField) {
    TestWorld tw;
    std::string error;
    // The text is only compiled, never copied into the world. The path passed here is the one the
    // message has to name.
    const auto node = tw.world().templates().compileTemplateText(GetParam().text, "templates/Case.json", &error);
    EXPECT_FALSE(node.has_value());
    EXPECT_THAT(error, HasSubstr("templates/Case.json"));
    for (const char* m : GetParam().mustMention) EXPECT_THAT(error, HasSubstr(m));
}

// Object paths in messages start at the root and join names with '/', as in 'A/B'. An instance
// without a name goes by its template's, hence 'A/Nowhere' and 'Ship', while "name":"S" gives
// 'S/Body'. For a duplicate id the message names the second holder, 'A/Q'. A "$path" object is
// refused when written by hand, both as a single reference and inside an array.
INSTANTIATE_TEST_SUITE_P(
    Faults, CoreRejectedTemplate,
    ::testing::Values(
        BadText{"UnknownType", R"({"name":"A","children":[{"name":"B","components":[{"type":"Nope"}]}]})",
                {"object 'A/B'", "unknown component type 'Nope'"}},
        BadText{"UnknownField", R"({"name":"A","components":[{"type":"Link","bogus":1}]})",
                {"object 'A'", "component 'Link'", "unknown field 'bogus'"}},
        BadText{"UnknownReference", R"({"name":"A","components":[{"type":"Link","target":"Nobody"}]})",
                {"object 'A'", "field 'target'", "'Nobody'"}},
        BadText{"MissingChild", R"({"name":"A","components":[{"type":"Link","crew":[{"ref":"A/Nope"}]}]})",
                {"field 'crew'", "no child 'Nope'"}},
        BadText{"WrongShapeInt", R"({"name":"A","components":[{"type":"Link","count":"many"}]})",
                {"object 'A'", "field 'count'", "whole number"}},
        BadText{"WrongShapeVector", R"({"name":"A","children":[{"name":"B","position":[1,2]}]})",
                {"object 'A/B'", "'position'"}},
        BadText{"AmbiguousName",
                R"({"name":"A","components":[{"type":"Link","target":"Twin"}],
                    "children":[{"name":"Twin"},{"name":"Twin"}]})",
                {"field 'target'", "ambiguous"}},
        BadText{"AmbiguousId",
                R"({"name":"A","components":[{"type":"Link","target":"x"}],
                    "children":[{"name":"P","id":"x"},{"name":"Q","id":"x"}]})",
                {"object 'A/Q'", "'x'"}},
        BadText{"IdNotAString", R"({"name":"A","children":[{"name":"P","id":5}]})", {"object 'A/P'", "'id'"}},
        BadText{"MissingComponent", R"({"name":"A","components":[{"type":"Link","recorder":"A"}]})",
                {"field 'recorder'", "carries no Recorder"}},
        BadText{"RefNotAString", R"({"name":"A","components":[{"type":"Link","target":{"ref":5}}]})",
                {"field 'target'", "'ref' must be a string"}},
        BadText{"HandWrittenPath", R"({"name":"A","components":[{"type":"Link","target":{"$path":["x"]}}]})",
                {"object 'A'", "field 'target'"}},
        BadText{"HandWrittenPathInArray",
                R"({"name":"A","components":[{"type":"Link","crew":[{"$path":7}]}]})", {"field 'crew'"}},
        BadText{"UnknownKey", R"({"name":"A","children":[{"name":"B","colour":1}]})",
                {"object 'A/B'", "unknown key 'colour'"}},
        BadText{"LayerOutOfRange", R"({"name":"A","layer":32})", {"object 'A'", "'layer'"}},
        BadText{"SetWithoutTemplate", R"({"name":"A","set":{"Link.note":"x"}})", {"object 'A'", "'set'"}},
        BadText{"SetMissingChild", R"({"template":"Ship","set":{"Nope/Recorder.label":"x"}})",
                {"object 'Ship'", "no child 'Nope'"}},
        BadText{"SetUnknownField", R"({"template":"Ship","name":"S","set":{"Body/Recorder.volume":1}})",
                {"object 'S/Body'", "unknown field 'volume'"}},
        BadText{"SetWrongShape", R"({"template":"Ship","set":{"Link.count":[1]}})", {"field 'count'"}},
        BadText{"UnknownTemplate", R"({"name":"A","children":[{"template":"Nowhere"}]})",
                {"object 'A/Nowhere'", "template 'Nowhere'"}},
        BadText{"UnknownTemplateInField", R"({"name":"A","components":[{"type":"Link","spawn":"Nowhere"}]})",
                {"field 'spawn'", "'Nowhere'"}},
        BadText{"NotAnObject", R"([1, 2, 3])", {"JSON object"}},
        BadText{"InvalidJson", R"({"name": "A", "components": [})", {"not valid JSON"}}),
    [](const auto& info) { return std::string(info.param.what); });

// Unlike BadText, this holds no content: templ goes to copy as a template name, and the text comes
// from the fixture folder.
struct BadFile {
    const char* templ;                     // fixture template name
    std::vector<const char*> mustMention;  // in the logged message
};

void PrintTo(const BadFile& c, std::ostream* os) { *os << c.templ; }

class CoreRejectedFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(CoreRejectedFile, CopyIsAbsentAndTheLogSaysWhy) {
    TestWorld tw;
    eng::World& w = tw.world();
    // Remembers how far the log has been written, so that since returns only what the copy adds,
    // not lines from building the world.
    uint64_t cursor = tw.log().written();
    EXPECT_FALSE(tw.copy(GetParam().templ));
    EXPECT_EQ(w.liveObjectCount(), 0u) << "a refused copy leaves nothing behind";
    const std::vector<std::string> lines = tw.log().since(cursor, &cursor);
    // One refused copy logs exactly one line, even when the fault lies in a nested template, so
    // that line has to carry the whole chain.
    ASSERT_EQ(lines.size(), 1u);
    for (const char* m : GetParam().mustMention) EXPECT_THAT(lines[0], HasSubstr(m));
    // No Recorder reported anything, so the refusal came before any callback could run on a partly
    // built tree.
    EXPECT_THAT(tw.trace().lines, IsEmpty());
}

// UsesBad must name its own file, the nested object and the file with the faulty field. Loop
// contains itself directly, and LoopA does so by way of LoopB. Nowhere is a well-formed name with
// no template behind it, while the last row is refused because of the name itself.
INSTANTIATE_TEST_SUITE_P(
    Files, CoreRejectedFile,
    ::testing::Values(
        BadFile{"BadField", {"templates/BadField.json", "object 'Wreck/Hull'", "SphereCollider", "'radiuss'"}},
        BadFile{"UsesBad", {"templates/UsesBad.json", "object 'Salvage/BadField'", "templates/BadField.json",
                            "'radiuss'"}},
        BadFile{"Loop", {"templates/Loop.json", "object 'Loop/Inner/Loop'", "contains itself"}},
        BadFile{"LoopA", {"templates/LoopA.json", "templates/LoopB.json", "contains itself"}},
        BadFile{"BadJson", {"templates/BadJson.json", "not valid JSON"}},
        BadFile{"Nowhere", {"'Nowhere'"}},
        BadFile{"../scenes/harbour", {"not a template name"}}),
    [](const auto& info) {
        std::string n = info.param.templ;
        // Test names can't hold dots or slashes, so "../scenes/harbour" becomes "scenesharbour".
        // The cast is needed because isalnum is undefined for negative char values.
        std::erase_if(n, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
        return n;
    });

// All four copies use the same world, so anything a failed load left behind, such as a template
// still marked as being expanded, would make Ship or Fleet fail too. Fleet also checks that nested
// instances still work after a refused loop.
TEST(CoreTemplates, RefusedFileDoesNotSpoilLaterGoodCopies) {
    TestWorld tw;
    EXPECT_FALSE(tw.copy("UsesBad"));
    EXPECT_FALSE(tw.copy("LoopA"));
    EXPECT_TRUE(tw.copy("Ship"));
    EXPECT_TRUE(tw.copy("Fleet"));
}

} // namespace
