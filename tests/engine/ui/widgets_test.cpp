// Interface widgets headless: buttons call their bound operation with the argument converted, input
// fields count their limit in code points and commit through their binding, and the animator clip.
#include "tests/engine/core/test_world.h"

#include "engine/ui/widgets.h"
#include "tests/support/case_name.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using bst::OpTarget;
using bst::TestWorld;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class CoreWidgets : public ::testing::Test {
protected:
    void SetUp() override {
        menu = tw.copy("Menu");
        ASSERT_TRUE(menu);
        calls = &bst::at<OpTarget>(menu)->calls;
        play = bst::at<eng::Button>(menu, "Play");
        name = bst::at<eng::InputField>(menu, "Name");
        ASSERT_TRUE(play && name);
    }
    TestWorld tw;                              // world with the Menu template copied
    eng::ObjectRef menu;                       // the copy's root, carrying the OpTarget
    std::vector<std::string>* calls = nullptr; // what the OpTarget was asked to do
    eng::Button* play = nullptr;               // "Play": Say("42") on the menu
    eng::InputField* name = nullptr;           // "Name": four code points, commits to Say
};

TEST_F(CoreWidgets, ButtonFromContentCallsItsTargetWithTextKeptAsText) {
    std::string error;
    EXPECT_TRUE(play->press(&error)) << error;
    EXPECT_THAT(*calls, ElementsAre("Say(42)")) << "a string operation gets the text, even when it looks numeric";
    EXPECT_EQ(play->presses, 1u);
}

struct PressCase {
    const char* op;
    const char* arg;
    const char* call; // expected call, or "" when the press must fail
};

void PrintTo(const PressCase& c, std::ostream* os) { *os << c.op << "(\"" << c.arg << "\")"; }

class CoreButtonArgs : public CoreWidgets, public ::testing::WithParamInterface<PressCase> {};

TEST_P(CoreButtonArgs, ArgumentIsConvertedToWhatTheOperationTakes) {
    play->op = GetParam().op;
    play->arg = GetParam().arg;
    std::string error;
    const bool ok = play->press(&error);
    if (*GetParam().call) {
        EXPECT_TRUE(ok) << error;
        EXPECT_THAT(*calls, ElementsAre(GetParam().call));
    } else {
        EXPECT_FALSE(ok);
        EXPECT_FALSE(error.empty());
        EXPECT_THAT(*calls, IsEmpty());
        EXPECT_TRUE(tw.log().contains("Play")) << "a failed binding is logged with the button's name";
    }
}

INSTANTIATE_TEST_SUITE_P(Conversions, CoreButtonArgs,
                         ::testing::Values(PressCase{"Say", "hello", "Say(hello)"}, PressCase{"Say", "", "Say()"},
                                           PressCase{"Say", "2.5", "Say(2.5)"}, PressCase{"Count", "3", "Count(3)"},
                                           PressCase{"Count", "-12", "Count(-12)"}, PressCase{"Count", "3.0", "Count(3)"},
                                           PressCase{"Count", "3.5", ""}, PressCase{"Count", "three", ""},
                                           PressCase{"Count", "", ""}, PressCase{"Count", "99999999999", ""},
                                           PressCase{"Scale", "2.5", "Scale(2.5)"}, PressCase{"Scale", "4", "Scale(4)"},
                                           PressCase{"Scale", "x", ""}, PressCase{"Ping", "", "Ping"},
                                           PressCase{"Ping", "ignored", "Ping"}, PressCase{"Missing", "", ""}),
                         [](const auto& i) { return test_support::caseName(i.param.op, i.param.arg); });

TEST_F(CoreWidgets, ButtonThatCannotBePressedDoesNothing) {
    play->interactable = false;
    std::string error;
    EXPECT_FALSE(play->press(&error));
    EXPECT_FALSE(error.empty());
    play->interactable = true;
    play->setEnabled(false);
    EXPECT_FALSE(play->press());
    play->setEnabled(true);
    play->object().setActive(false);
    EXPECT_FALSE(play->press());
    EXPECT_THAT(*calls, IsEmpty());
    EXPECT_EQ(play->presses, 0u);
}

TEST_F(CoreWidgets, ButtonWhoseTargetWasDestroyedFailsRatherThanCallingItself) {
    // The button's own object carries the same component: a dead target must not fall back to it.
    auto* own = play->object().addComponent<OpTarget>();
    const eng::ObjectRef other = tw.world().createObject("Other");
    other->addComponent<OpTarget>();
    play->target = other;
    tw.world().destroy(other);
    std::string error;
    EXPECT_FALSE(play->press(&error));
    EXPECT_THAT(own->calls, IsEmpty());
    // With no target at all, the button's own object is the target.
    play->target.reset();
    EXPECT_TRUE(play->press(&error)) << error;
    EXPECT_THAT(own->calls, ElementsAre("Say(42)"));
}

struct Typing {
    int32_t limit;
    std::vector<std::string> typed;
    const char* text; // what the field holds afterwards
};

void PrintTo(const Typing& c, std::ostream* os) { *os << c.limit << " -> " << c.text; }

class CoreFieldTyping : public CoreWidgets, public ::testing::WithParamInterface<Typing> {};

TEST_P(CoreFieldTyping, LimitCountsCodePointsAndNeverSplitsOne) {
    name->characterLimit = GetParam().limit;
    for (const auto& t : GetParam().typed) name->type(t);
    EXPECT_EQ(name->text, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, CoreFieldTyping,
    ::testing::Values(Typing{4, {"ab", "cdef"}, "abcd"}, Typing{4, {"ça", "va", "!"}, "çava"},
                      Typing{3, {"a\xF0\x9F\x99\x82\xF0\x9F\x99\x82\xF0\x9F\x99\x82"}, "a\xF0\x9F\x99\x82\xF0\x9F\x99\x82"},
                      Typing{2, {"\xD0\xBA\xD0\xBE\xD1\x82"}, "\xD0\xBA\xD0\xBE"}, // "кот" -> "ко"
                      Typing{0, {"unlimited ", "text"}, "unlimited text"},
                      Typing{-1, {"also", " unlimited"}, "also unlimited"}, Typing{1, {"", "x", "y"}, "x"}),
                         [](const auto& i) { return test_support::caseName("Limit", i.param.limit, i.param.text); });

TEST_F(CoreWidgets, InputFieldEditsAndCommitsThroughItsBinding) {
    name->type("Ré");
    name->backspace(); // the whole two-byte letter goes
    EXPECT_EQ(name->text, "R");
    name->backspace();
    name->backspace();
    EXPECT_EQ(name->text, "");
    name->type("Nelson"); // limit 4 from the template
    EXPECT_EQ(name->text, "Nels");

    name->focused = true;
    std::string error;
    EXPECT_TRUE(name->commit(&error)) << error;
    EXPECT_FALSE(name->focused);
    EXPECT_THAT(*calls, ElementsAre("Say(Nels)")) << "a string operation gets the field's text";

    name->op = "Ping";
    EXPECT_TRUE(name->commit(&error)) << error;
    name->op = "Missing";
    EXPECT_FALSE(name->commit(&error));
    EXPECT_THAT(error, HasSubstr("Missing"));
    name->op = "";
    EXPECT_TRUE(name->commit()) << "a field without a binding just keeps its text";
    EXPECT_THAT(*calls, ElementsAre("Say(Nels)", "Ping"));

    name->interactable = false;
    name->type("more");
    EXPECT_EQ(name->text, "Nels");
}

TEST(CoreAnimator, ClipMovesAndTurnsOverItsDurationThenLetsGo) {
    TestWorld tw;
    const eng::ObjectRef sinker = tw.copy("Sinker");
    auto* anim = bst::at<eng::Animator>(sinker);
    ASSERT_TRUE(anim);
    tw.run(2, 0.5f);
    EXPECT_FALSE(anim->playing());
    EXPECT_NEAR(sinker->transform().position().y, 0.f, 1e-5f);
    anim->SetBool("other", true); // not the clip's parameter
    tw.run(1, 0.5f);
    EXPECT_FALSE(anim->playing());
    EXPECT_TRUE(anim->GetBool("other"));

    anim->SetBool("death", true);
    EXPECT_TRUE(anim->GetBool("death"));
    tw.run(2, 0.5f); // half the clip
    EXPECT_NEAR(anim->clipTime(), 1.f, 1e-5f);
    EXPECT_NEAR(sinker->transform().position().y, -2.f, 1e-4f);
    EXPECT_NEAR(sinker->transform().position().x, 1.f, 1e-4f);
    EXPECT_NEAR(sinker->transform().eulerAngles().z, 45.f, 1e-2f);
    tw.run(4, 0.5f); // past the end: holds the final pose
    EXPECT_NEAR(anim->clipTime(), 2.f, 1e-5f);
    EXPECT_NEAR(sinker->transform().position().y, -4.f, 1e-4f);
    EXPECT_NEAR(sinker->transform().eulerAngles().z, 90.f, 1e-2f);
    EXPECT_FALSE(anim->playing()) << "the clip is over";

    // Once over, the clip no longer holds the object in place, and setting the parameter again does
    // not replay it; turning it off and on does.
    sinker->transform().setPosition({0, 5, 0});
    anim->SetBool("death", true);
    tw.run(2, 0.5f);
    EXPECT_NEAR(sinker->transform().position().y, 5.f, 1e-4f);
    anim->SetBool("death", false);
    anim->SetBool("death", true);
    tw.run(4, 0.5f);
    EXPECT_NEAR(sinker->transform().position().y, 1.f, 1e-4f);
}

} // namespace
