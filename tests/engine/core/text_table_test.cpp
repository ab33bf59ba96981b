// The text table on its own: what it accepts, how a language falls back to English, and how a
// translation whose placeholders do not fit its arguments still shows a sound text.
#include "engine/core/text_table.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// Exercises eng::TextTable against one shared fixture, whose entries cover a complete text, an
// empty one, reordered placeholders, a misfit in one language or in both, and a missing English.
// table() loads it anew for each test that starts from a filled table, so nothing carries over
// between tests. The find cases look at the raw text picked for a language, the format cases at
// the same choice once arguments go in, and the rest at loading, from memory and from disk. Adding
// or removing a key here changes the count AFileIsReadWhole expects.
constexpr const char* kTable = R"({
 // comments are allowed, as in every content file
 "battle.level_n": {"en": "LEVEL {}", "ru": "УРОВЕНЬ {}", "fr": ""},
 "hud.sunk_by": {"en": "Sunk by {0} in {1} s", "ru": "{1} с — и вас потопил {0}"},
 "broken.placeholder": {"en": "GOLD {}", "ru": "ЗОЛОТО {1}"},
 "broken.everywhere": {"en": "GOLD {1}", "ru": "ЗОЛОТО {1}"},
 "no.english": {"ru": "ТОЛЬКО"}
})";

// A failed load is recorded but does not stop the test: ASSERT_ macros return without a value, so
// they cannot be used in a function that returns the table. The load succeeds despite the broken.*
// entries, so misfitting placeholders come to light only in format().
eng::TextTable table() {
    eng::TextTable t;
    std::string error;
    EXPECT_TRUE(t.loadText(kTable, "test", &error)) << error;
    return t;
}

struct FindCase {
    const char* key;
    const char* language;
    const char* expected; // null: nothing found
};

class TextTableFind : public ::testing::TestWithParam<FindCase> {};

TEST_P(TextTableFind, ALanguageWithoutItsOwnTextReadsTheEnglish) {
    const eng::TextTable t = table();
    const FindCase& c = GetParam();
    const std::string* found = t.find(c.key, c.language);
    if (!c.expected) {
        EXPECT_EQ(found, nullptr);
        return;
    }
    // Must stop here on null, since the next line dereferences the pointer.
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(*found, c.expected);
}

// The fallback goes to English alone: no.english asked for in French gives null although a Russian
// text exists.
INSTANTIATE_TEST_SUITE_P(Cases, TextTableFind,
                         ::testing::Values(FindCase{"battle.level_n", "ru", "УРОВЕНЬ {}"},
                                           FindCase{"battle.level_n", "en", "LEVEL {}"},
                                           FindCase{"battle.level_n", "de", "LEVEL {}"},    // no German: English
                                           FindCase{"battle.level_n", "fr", "LEVEL {}"},    // empty: English
                                           FindCase{"battle.level_n", "", "LEVEL {}"},
                                           FindCase{"no.english", "ru", "ТОЛЬКО"},
                                           FindCase{"no.english", "fr", nullptr},           // nothing to fall back to
                                           FindCase{"missing.key", "en", nullptr}));

TEST(TextTableFormat, ArgumentsGoWhereEachLanguagePutsThem) {
    const eng::TextTable t = table();
    // The arguments are named variables because newer fmt takes them by lvalue reference.
    // make_format_args stays inside each call because format_args only views its temporary store.
    const int level = 2;
    EXPECT_EQ(t.format("battle.level_n", "ru", fmt::make_format_args(level)), "УРОВЕНЬ 2");
    EXPECT_EQ(t.format("battle.level_n", "de", fmt::make_format_args(level)), "LEVEL 2");
    const std::string name = "Kraken";
    const int seconds = 95;
    EXPECT_EQ(t.format("hud.sunk_by", "en", fmt::make_format_args(name, seconds)), "Sunk by Kraken in 95 s");
    // The argument order stays the same, name as 0 and seconds as 1; the Russian text asks for {1}
    // first, so 95 comes before Kraken.
    EXPECT_EQ(t.format("hud.sunk_by", "ru", fmt::make_format_args(name, seconds)), "95 с — и вас потопил Kraken");
}

TEST(TextTableFormat, AFaultyTranslationShowsTheEnglishAndAFaultyEnglishTheKey) {
    const eng::TextTable t = table();
    const int gold = 160;
    // With one argument only index 0 exists: the Russian {1} fails, and the English {} takes 160.
    EXPECT_EQ(t.format("broken.placeholder", "ru", fmt::make_format_args(gold)), "GOLD 160");
    EXPECT_EQ(t.format("broken.everywhere", "ru", fmt::make_format_args(gold)), "broken.everywhere");
    EXPECT_EQ(t.format("missing.key", "ru", fmt::make_format_args(gold)), "missing.key");
    // Too few arguments for the placeholders is the same fault as a wrong index.
    EXPECT_EQ(t.format("battle.level_n", "ru", fmt::format_args()), "battle.level_n");
}

struct BrokenCase {
    // Becomes the test's name suffix, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    const char* text;
    const char* inError; // part of the message
};

class TextTableBroken : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(TextTableBroken, IsRefusedWholeWithAMessageAndKeepsWhatWasLoaded) {
    // Starts from a filled table, so the last check can show that the refused load left the
    // earlier entries in place.
    eng::TextTable t = table();
    std::string error;
    EXPECT_FALSE(t.loadText(GetParam().text, "texts.json", &error));
    EXPECT_NE(error.find(GetParam().inError), std::string::npos) << error;
    EXPECT_NE(error.find("texts.json"), std::string::npos) << error;
    ASSERT_NE(t.find("battle.level_n", "ru"), nullptr) << "a broken file changes nothing";
}

// HalfGood puts a valid entry before the bad one, so the load must fail even after a good start.
// Deep also has a non-string en, yet the nesting message is the one expected.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextTableBroken,
    ::testing::Values(BrokenCase{"NotJson", "{\"a\": ", "not valid JSON"},
                      BrokenCase{"NotAnObject", "[1, 2]", "must be a JSON object"},
                      BrokenCase{"EntryNotAnObject", "{\"a.b\": \"text\"}", "'a.b' must be an object"},
                      BrokenCase{"TextNotAString", "{\"a.b\": {\"en\": 3}}", "'a.b'.en must be a string"},
                      BrokenCase{"HalfGood", "{\"a.b\": {\"en\": \"ok\"}, \"c.d\": {\"ru\": null}}", "'c.d'.ru"},
                      BrokenCase{"Deep", "{\"a\": {\"en\": [[[[[[[[[[1]]]]]]]]]]}}", "nested deeper"}),
    [](const ::testing::TestParamInfo<BrokenCase>& i) { return std::string(i.param.name); });

TEST(TextTableFile, AMissingFileIsSaidToBeMissing) {
    eng::TextTable t;
    std::string error;
    EXPECT_FALSE(t.loadFile("/nonexistent/texts.json", &error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
    EXPECT_TRUE(t.empty());
}

TEST(TextTableFile, AFileIsReadWhole) {
    test_support::TempDir dir;
    const std::string path = (dir.path() / "texts.json").string();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before loadFile opens it.
    std::ofstream(path) << kTable;
    eng::TextTable t;
    std::string error;
    ASSERT_TRUE(t.loadFile(path, &error)) << error;
    EXPECT_EQ(t.size(), 5u);
    // This key is first both in the file and alphabetically, so the check does not tell which
    // order keys() follows.
    EXPECT_EQ(t.keys().front(), "battle.level_n");
}

} // namespace
