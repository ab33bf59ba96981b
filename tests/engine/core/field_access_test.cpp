// Field reflection: every kind reads back what was written (from content and from code), and values of
// the wrong shape or out of range are refused without touching the field.
#include "tests/engine/core/test_world.h"

#include "engine/core/field_access.h"
#include "tests/support/case_name.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using bst::Kinds;
using bst::Recorder;
using bst::TestWorld;
using eng::Json;
using ::testing::HasSubstr;

// Equal as JSON, numbers within a float's rounding.
::testing::AssertionResult sameJson(const Json& got, const Json& want) {
    const auto fail = [&] { return ::testing::AssertionFailure() << "got " << got.dump() << " want " << want.dump(); };
    // The wanted value's type picks the rule, and any JSON number type may stand against another,
    // so a field that reads back 3.0 matches a wanted 3.
    if (want.is_number()) {
        if (!got.is_number()) return fail();
        const double g = got.get<double>();
        const double w = want.get<double>();
        // The allowance is 1e-6 up to a size of 1 and grows with the wanted value beyond that: 128
        // / 255.0 may be off by 1e-6, -1e10 by 1e4. A NaN read back fails, since its comparison is
        // false.
        return std::fabs(g - w) <= 1e-6 * std::max(1.0, std::fabs(w)) ? ::testing::AssertionSuccess() : fail();
    }
    if (want.is_array()) {
        if (!got.is_array() || got.size() != want.size()) return fail();
        // The sizes are equal by now, so got[i] is in range. Recursing brings the allowance to
        // numbers inside nested arrays, as in the list of colours.
        for (size_t i = 0; i < want.size(); ++i)
            if (!sameJson(got[i], want[i])) return fail();
        return ::testing::AssertionSuccess();
    }
    // Booleans, strings and null have no allowance; null matches only null.
    return got == want ? ::testing::AssertionSuccess() : fail();
}

const eng::FieldInfo& fieldOf(const TestWorld& tw, const char* name) {
    const eng::FieldInfo* f = tw.types().find("Kinds")->field(name);
    // A misspelt field name in a case list ends that test with the name in the message instead of
    // a null dereference.
    if (!f) throw std::runtime_error(std::string("no field ") + name);
    return *f;
}

// Resolves references by object name, as the console does.
eng::RefResolver byName(eng::World& w) {
    // The resolver keeps a reference to the world, so it must not outlive it. It fails for null,
    // so writeField has to settle a null reference before asking here; the round trips of null for
    // "o" and "r" rely on that.
    return [&w](const Json& v, eng::ObjectRef* out, std::string* error) {
        *out = v.is_string() ? w.find(v.get<std::string>()) : eng::ObjectRef();
        if (!*out) *error = "no object named " + v.dump();
        return static_cast<bool>(*out);
    };
}

TEST(CoreFields, ContentValuesOfEveryKindReadBack) {
    TestWorld tw;
    const eng::ObjectRef kit = tw.copy("AllKinds");
    ASSERT_TRUE(kit);
    Kinds* k = bst::at<Kinds>(kit);
    EXPECT_EQ(k->o, kit->child("Part"));
    // A component reference is written as the name of the object that carries it, and resolves to
    // the Recorder on that object.
    EXPECT_EQ(k->r.get(), bst::at<Recorder>(kit, "Part"));
    EXPECT_EQ(k->os.size(), 3u);
    // A null entry keeps its place in the list, so the indices of the later entries do not shift.
    EXPECT_FALSE(k->os[1]);
    EXPECT_EQ(k->os[2], kit);
    // References read back as object names, for components too. Each row is a pair starting with a
    // string, which makes the whole list a JSON object keyed by field name.
    const Json want = {
        {"b", true}, {"i", -2147483648LL}, {"f", 0.25}, {"s", "ünïcödé"}, {"v2", {1, 2}}, {"v3", {1, 2, 3}},
        {"c", {1, 128 / 255.0, 0, 1}}, {"o", "Part"}, {"r", "Part"}, {"t", "Ship"}, {"sp", "anchor"},
        {"bs", {true, false, true}}, {"is", {2147483647, 0, -1}}, {"fs", {0.5, -1e10}}, {"ss", {"a", ""}},
        {"v2s", {{0, 1}}}, {"v3s", {{1, 1, 1}, {2, 2, 2}}}, {"cs", {{0, 0, 0, 128 / 255.0}, {1, 0, 0, 1}}},
        {"os", {"Part", nullptr, "Kit"}}, {"ts", {"Ship", ""}}, {"sps", {"flag"}}};
    for (const auto& [name, value] : want.items()) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(sameJson(eng::readField(*k, fieldOf(tw, name.c_str())), value));
    }
    // Both sides are counted, so a field added to Kinds fails here until it gets a row above.
    EXPECT_EQ(tw.types().find("Kinds")->fields.size(), want.size()) << "a field of the fixture is not checked";
}

// A JSON value as a case-name part: strings marked as text (the number 3 and the text "3" are
// different cases), floats as numbers, so NaN and infinity keep their names (JSON writes null).
std::string valueCase(const Json& v) {
    if (v.is_string()) return "Text " + v.get<std::string>();
    if (v.is_number_float()) return fmt::format("{}", v.get<double>());
    // Test names must be unique within a suite. Inside an array NaN and infinity still come out as
    // null: the list of 1 and infinity gives [1,null].
    return v.dump();
}

// The two values differ where writing converts: "#336699" reads back as 0.2, 0.4, 0.6 and alpha 1,
// because 0x33 is 51 and 51 / 255 is 0.2.
struct RoundTrip {
    const char* field;
    Json in;   // written
    Json out;  // read back
};

void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.field << " = " << c.in.dump(); }

class CoreFieldRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(CoreFieldRoundTrip, WrittenValueReadsBack) {
    TestWorld tw;
    eng::World& w = tw.world();
    const eng::ObjectRef part = w.createObject("Part");
    // The "r" case needs this: a component reference is refused when the named object lacks the
    // component.
    part->addComponent<Recorder>();
    Kinds* k = w.createObject("Holder")->addComponent<Kinds>();
    const eng::FieldInfo& f = fieldOf(tw, GetParam().field);
    std::string error;
    ASSERT_TRUE(eng::writeField(*k, f, GetParam().in, byName(w), &error)) << error;
    EXPECT_TRUE(sameJson(eng::readField(*k, f), GetParam().out));
    // Reading and writing again changes nothing.
    ASSERT_TRUE(eng::writeField(*k, f, eng::readField(*k, f), byName(w), &error)) << error;
    // What readField gives must be accepted by writeField too. A template written as null reads
    // back as "", and that "" is then written in its turn.
    EXPECT_TRUE(sameJson(eng::readField(*k, f), GetParam().out));
}

// The edge cases here are a float with a whole value for an int (3.0), the largest int, a float
// near the lowest limit, and colours with and without alpha, where a missing alpha becomes 1.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CoreFieldRoundTrip,
    ::testing::Values(RoundTrip{"b", true, true}, RoundTrip{"i", 7, 7}, RoundTrip{"i", 3.0, 3},
                      RoundTrip{"i", 2147483647, 2147483647}, RoundTrip{"f", 1.5, 1.5}, RoundTrip{"f", 3, 3.0},
                      RoundTrip{"f", -3.4e38, -3.4e38}, RoundTrip{"s", "ship \"one\"", "ship \"one\""},
                      RoundTrip{"v2", {0.5, -1}, {0.5, -1}}, RoundTrip{"v3", {1, 2, 3}, {1, 2, 3}},
                      RoundTrip{"c", "#336699", {0.2, 0.4, 0.6, 1}}, RoundTrip{"c", "#FF000080", {1, 0, 0, 128 / 255.0}},
                      RoundTrip{"c", {1, 0, 0}, {1, 0, 0, 1}}, RoundTrip{"c", {0, 1, 0, 0.5}, {0, 1, 0, 0.5}},
                      RoundTrip{"o", "Part", "Part"}, RoundTrip{"o", nullptr, nullptr},
                      RoundTrip{"r", "Part", "Part"}, RoundTrip{"r", nullptr, nullptr},
                      RoundTrip{"t", "Ship", "Ship"}, RoundTrip{"t", nullptr, ""},
                      RoundTrip{"sp", "anchor", "anchor"}, RoundTrip{"bs", {false, true}, {false, true}},
                      RoundTrip{"is", Json::array(), Json::array()}, RoundTrip{"fs", {1, 2.5}, {1, 2.5}},
                      RoundTrip{"ss", {"x", "y"}, {"x", "y"}}, RoundTrip{"v2s", {{1, 2}}, {{1, 2}}},
                      RoundTrip{"v3s", {{1, 2, 3}}, {{1, 2, 3}}}, RoundTrip{"cs", {"#ffffff"}, {{1, 1, 1, 1}}},
                      RoundTrip{"os", {"Part", nullptr}, {"Part", nullptr}},
                      RoundTrip{"ts", {"Ship"}, {"Ship"}}, RoundTrip{"sps", {"a", "b"}, {"a", "b"}}),
                         [](const auto& i) { return test_support::caseName(i.param.field, valueCase(i.param.in)); });

struct Refusal {
    const char* field;
    Json value;
    const char* says; // part of the error
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << c.field << " = " << c.value.dump(); }

class CoreFieldRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(CoreFieldRefusal, WrongValueIsRefusedAndTheFieldKept) {
    TestWorld tw;
    eng::World& w = tw.world();
    // It has no Recorder, so for "r" the name resolves and the refusal comes from the missing
    // component.
    w.createObject("Lonely");
    Kinds* k = w.createObject("Holder")->addComponent<Kinds>();
    const eng::FieldInfo& f = fieldOf(tw, GetParam().field);
    const Json before = eng::readField(*k, f);
    std::string error;
    EXPECT_FALSE(eng::writeField(*k, f, GetParam().value, byName(w), &error));
    EXPECT_THAT(error, HasSubstr(GetParam().says));
    // Compared exactly, since nothing may have been written. For lists this covers a good entry
    // before the bad one: with true and then 1 for "bs", the first entry must not get in either.
    EXPECT_EQ(eng::readField(*k, f), before);

    // Content compilation judges the value the same way.
    Json normalised;
    std::string checkError;
    // checkFieldValue gets no resolver, so it cannot look up the object a reference names; these
    // two kinds are judged only by writeField above.
    if (f.kind != eng::FieldKind::Object && f.kind != eng::FieldKind::Component) {
        EXPECT_FALSE(eng::checkFieldValue(f, GetParam().value, &normalised, &checkError));
    }
}

// JSON text has no way to write NaN or infinity, so these values can reach a field only from code.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Several values sit just past a limit: 2147483648 is one more than the largest 32-bit int, and
// 1e39 is beyond a float's maximum of about 3.4e38. 18446744073709551615 would turn into -1 if it
// were narrowed unchecked. Entry numbers in the messages count from 0.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CoreFieldRefusal,
    ::testing::Values(Refusal{"b", 1, "true or false"}, Refusal{"b", "true", "true or false"},
                      Refusal{"i", 2147483648LL, "32-bit"}, Refusal{"i", -2147483649LL, "32-bit"},
                      Refusal{"i", 18446744073709551615ULL, "32-bit"}, Refusal{"i", 1.5, "whole number"},
                      Refusal{"i", 1e20, "whole number"}, Refusal{"i", "3", "whole number"},
                      Refusal{"i", kNaN, "whole number"}, Refusal{"f", "1", "expected a number"},
                      Refusal{"f", 1e39, "out of range"}, Refusal{"f", kNaN, "out of range"},
                      Refusal{"f", kInf, "out of range"}, Refusal{"s", 5, "string"},
                      Refusal{"v2", {1}, "2 numbers"}, Refusal{"v2", {1, "a"}, "2 numbers"},
                      Refusal{"v3", {1, 2, 3, 4}, "3 numbers"}, Refusal{"v3", {1, 2, 1e39}, "out of range"},
                      Refusal{"v3", {1, 2, kNaN}, "out of range"}, Refusal{"v3", {{"x", 1}}, "3 numbers"},
                      Refusal{"c", "#12345", "colour"}, Refusal{"c", "#gg0000", "colour"},
                      Refusal{"c", "red", "colour"}, Refusal{"c", {1, 2}, "colour"},
                      Refusal{"c", {1, 2, 3, 4, 5}, "colour"}, Refusal{"o", 5, "reference"},
                      Refusal{"o", "Nobody", "no object named"}, Refusal{"r", "Lonely", "has no Recorder"},
                      Refusal{"t", 5, "template name"}, Refusal{"sp", Json::array(), "sprite name"},
                      Refusal{"bs", {true, 1}, "entry 1"}, Refusal{"is", "x", "expected an array"},
                      Refusal{"fs", {1, kInf}, "entry 1"}, Refusal{"os", {5}, "entry 0"},
                      Refusal{"cs", {"#zzzzzz"}, "entry 0"}, Refusal{"v2s", {{1, 2, 3}}, "entry 0"}),
                         [](const auto& i) { return test_support::caseName(i.param.field, valueCase(i.param.value)); });

TEST(CoreFields, HexColourIsNormalisedWhenChecked) {
    TestWorld tw;
    Json normalised;
    std::string error;
    ASSERT_TRUE(eng::checkFieldValue(fieldOf(tw, "c"), "#0080ff", &normalised, &error)) << error;
    EXPECT_TRUE(sameJson(normalised, {0, 128 / 255.0, 1, 1}));
    // Each entry is normalised by itself, so hex text and a three-number colour may share a list,
    // and both come out as four numbers with alpha 1.
    ASSERT_TRUE(eng::checkFieldValue(fieldOf(tw, "cs"), {"#000000", {0.5, 0.5, 0.5}}, &normalised, &error));
    EXPECT_TRUE(sameJson(normalised, {{0, 0, 0, 1}, {0.5, 0.5, 0.5, 1}}));
}

} // namespace
