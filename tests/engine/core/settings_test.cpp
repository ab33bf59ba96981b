// The run settings: a JSON object file, KEY=VALUE overrides, and typed reads that fall back to the
// reader's default for a missing key or a value of the wrong kind.
#include "engine/core/settings.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

namespace {

namespace fs = std::filesystem;
using eng::Settings;

// Each test starts from a fresh Settings, feeds it in-memory text, a KEY=VALUE override or a file,
// then reads back through the typed getters. The default passed to a getter differs from the value
// expected to be stored, so a fallback can't pass for a successful read. Refused input must leave
// earlier keys as they were. The file tests share a fixture that gives each test a temporary
// folder and rewrites one settings.json in it.
TEST(Settings, TypedReadsFallBackForMissingOrMismatchedValues) {
    Settings s;
    std::string error;
    ASSERT_TRUE(s.loadText(R"({"name": "kraken", "count": 12, "whole": 12.0, "half": 2.5, "flag": true,
                               "big": 3000000000, "list": [1, 2], "nothing": null})",
                           "test", &error))
        << error;
    EXPECT_EQ(s.getString("name", "x"), "kraken");
    EXPECT_EQ(s.getString("count", "x"), "12") << "a number reads as its text";
    EXPECT_EQ(s.getString("flag", "x"), "true");
    EXPECT_EQ(s.getString("list", "x"), "x");
    EXPECT_EQ(s.getString("nothing", "x"), "x");
    EXPECT_EQ(s.getString("missing", "x"), "x");
    EXPECT_EQ(s.getInt("count", -1), 12);
    // 12.0 is written with a fraction part but is whole, so it reads as 12; 2.5 below gives the
    // default instead of being rounded or cut.
    EXPECT_EQ(s.getInt("whole", -1), 12);
    EXPECT_EQ(s.getInt("half", -1), -1) << "not a whole number";
    // 3000000000 exceeds the int32_t maximum of 2147483647, so the default must come back, not a
    // wrapped number.
    EXPECT_EQ(s.getInt("big", -1), -1) << "past 32 bits";
    EXPECT_EQ(s.getInt("name", -1), -1);
    EXPECT_FLOAT_EQ(s.getFloat("half", 0.f), 2.5f);
    EXPECT_FLOAT_EQ(s.getFloat("count", 0.f), 12.f);
    EXPECT_FLOAT_EQ(s.getFloat("name", 7.f), 7.f);
}

// In refused rows key, asText and asInt go unused, because the test returns before reading them.
struct OverrideCase {
    std::string text;     // as given to --set
    bool ok;              // accepted
    std::string key;      // the key written
    std::string asText;   // getString of it
    int32_t asInt;        // getInt of it (-99 = not a whole number)
};

class SettingsOverride : public ::testing::TestWithParam<OverrideCase> {};

TEST_P(SettingsOverride, KeyEqualsValueReadsJsonElseText) {
    const OverrideCase c = GetParam();
    Settings s;
    std::string error;
    EXPECT_EQ(s.applyOverride(c.text, &error), c.ok) << error;
    if (!c.ok) {
        EXPECT_EQ(s.size(), 0u);
        EXPECT_FALSE(error.empty());
        return;
    }
    EXPECT_EQ(s.getString(c.key, "<none>"), c.asText);
    EXPECT_EQ(s.getInt(c.key, -99), c.asInt);
}

// The first '=' splits the text, so "a=b=c" stores "b=c" under a. The right side is tried as JSON:
// 42 becomes a number and "abc" in quotes loses them, while bare abc is kept as text. An empty key
// is refused, an empty value isn't.
INSTANTIATE_TEST_SUITE_P(Texts, SettingsOverride,
                         ::testing::Values(OverrideCase{"debug.codeExp=abc", true, "debug.codeExp", "abc", -99},
                                           OverrideCase{"debug.codeExp=\"abc\"", true, "debug.codeExp", "abc", -99},
                                           OverrideCase{"n=42", true, "n", "42", 42},
                                           OverrideCase{"n=-7", true, "n", "-7", -7},
                                           OverrideCase{"a=b=c", true, "a", "b=c", -99},
                                           OverrideCase{"empty=", true, "empty", "", -99},
                                           OverrideCase{"spaced=two words", true, "spaced", "two words", -99},
                                           OverrideCase{"noequals", false, "", "", 0},
                                           OverrideCase{"=value", false, "", "", 0}),
                         [](const auto& i) { return test_support::caseName(i.param.text); });

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X's in place, so it needs a writable buffer, and afterwards
        // pattern holds the real folder name.
        std::string pattern = (fs::temp_directory_path() / "cfg-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload reports a failed removal through ec instead of throwing out of
        // TearDown.
        fs::remove_all(dir_, ec);
    }
    // Each call replaces the previous settings.json. The temporary stream closes at the end of its
    // statement, so the text is on disk before the path is returned.
    std::string write(const std::string& text) {
        const std::string path = (dir_ / "settings.json").string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    fs::path dir_; // private folder
};

TEST_F(SettingsFile, AMissingFileIsFineAndChangesNothing) {
    Settings s;
    s.set("kept", "yes");
    std::string error;
    EXPECT_EQ(s.loadFile((dir_ / "absent.json").string(), &error), Settings::FileResult::Missing);
    EXPECT_EQ(s.getString("kept", ""), "yes");
}

TEST_F(SettingsFile, ABrokenFileChangesNothingAtAllAndSaysWhy) {
    // In order: a cut-off object, two valid JSON values that aren't objects, an empty file, and
    // bytes that aren't valid UTF-8 in front of an empty object.
    const std::string broken[] = {"{\"a\": 1, \"b\": ", "[1, 2, 3]", "\"just text\"", "", std::string("\xff\xfe{}", 4)};
    for (const std::string& bad : broken) {
        Settings s;
        // The first broken text also sets a, to 1, so still reading 5 shows that nothing parsed
        // before the error got through.
        s.set("a", 5);
        std::string error;
        EXPECT_EQ(s.loadFile(write(bad), &error), Settings::FileResult::Broken) << bad;
        EXPECT_NE(error.find("settings.json"), std::string::npos) << error;
        EXPECT_EQ(s.getInt("a", 0), 5) << "a half-read file never mixes in";
        EXPECT_EQ(s.size(), 1u);
    }
    Settings s;
    std::string error;
    EXPECT_EQ(s.loadFile(dir_.string(), &error), Settings::FileResult::Broken) << "a folder is not a file";
    // The text is well-formed JSON and 9 bytes over the limit, so only its size can get it
    // refused.
    const std::string huge = "{\"x\": \"" + std::string(Settings::kMaxFileBytes, 'a') + "\"}";
    EXPECT_EQ(s.loadFile(write(huge), &error), Settings::FileResult::Broken);
    EXPECT_FALSE(s.has("x"));
}

TEST_F(SettingsFile, AGoodFileWithCommentsReplacesOnlyItsKeys) {
    Settings s;
    s.set("a", 1);
    s.set("b", 2);
    std::string error;
    ASSERT_EQ(s.loadFile(write("// tuning\n{\"b\": 20, \"c\": \"x\"}"), &error), Settings::FileResult::Loaded) << error;
    EXPECT_EQ(s.getInt("a", 0), 1);
    EXPECT_EQ(s.getInt("b", 0), 20);
    EXPECT_EQ(s.getString("c", ""), "x");
}

// Nested as deep as a hostile file can get under the size limit (200,000 levels in 400 kB), and the
// forms that once let the depth count miss the brackets: a quote inside a comment.
TEST_F(SettingsFile, ADeeplyNestedFileIsRefusedWithoutCrashing) {
    constexpr size_t kLevels = 200'000;
    const std::string deep = std::string(kLevels, '[') + std::string(kLevels, ']');
    const std::string files[] = {
        "{\"a\": " + deep + "}",
        "{\"a\": /* \" */ " + deep + "}",
        "// \"\n{\"a\": " + deep + "}",
        deep,
    };
    for (const std::string& text : files) {
        // Staying under the size limit makes sure the refusal below comes from the depth check.
        ASSERT_LT(text.size(), Settings::kMaxFileBytes);
        Settings s;
        s.set("kept", 1);
        std::string error;
        EXPECT_EQ(s.loadFile(write(text), &error), Settings::FileResult::Broken) << text.substr(0, 20);
        // The bare array must also get the nesting message, not one about the top level not being
        // an object.
        EXPECT_NE(error.find("nested deeper"), std::string::npos) << error;
        EXPECT_EQ(s.size(), 1u);
    }
    Settings s;
    std::string error;
    EXPECT_FALSE(s.applyOverride("list=" + deep, &error));
    EXPECT_EQ(s.size(), 0u);
    // A value as deep as the limit allows is still a value.
    const std::string limit = std::string(Settings::kMaxNesting, '[') + std::string(Settings::kMaxNesting, ']');
    // The enclosing object adds one level around the kMaxNesting arrays, and the file must still
    // load.
    EXPECT_EQ(s.loadFile(write("{\"a\": " + limit + "}"), &error), Settings::FileResult::Loaded) << error;
    EXPECT_TRUE(s.applyOverride("b=" + limit, &error)) << error;
}

} // namespace
