// The player's language from --lang and from the environment: one parser, so a value works the same
// in either place.
#include "app/session.h"
#include "tests/support/game_session.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

struct LocaleCase {
    const char* given;    // a locale name or language tag as a user or a system writes it
    const char* language; // what the game uses
};

const LocaleCase kLocales[] = {
    {"ru", "ru"},          {"RU", "ru"},          {"ru_RU", "ru"},      {"ru_RU.UTF-8", "ru"}, {"ru-RU", "ru"},
    {"pt-BR", "pt"},       {"pt_BR.utf8", "pt"},  {"ar_OM.UTF-8", "ar"}, {"fr_FR@euro", "fr"}, {"vi_VN", "vi"},
    {"en_GB.UTF-8", "en"}, {"de_DE", "de"},       {"sr@latin", "sr"},   {"fil_PH", "fil"},
    // Not a language: the game's own English.
    {"C", "en"},           {"POSIX", "en"},       {"C.UTF-8", "en"},    {"", "en"},            {"12", "en"},
    {"ru1", "en"},         {"toolong_XX", "en"},  {"_RU", "en"},        {"../../etc", "en"},
};

class LocaleName : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleName, GivesTheLanguageItNames) { EXPECT_EQ(app::languageOf(GetParam().given), GetParam().language); }

// The same value in LANG and in --lang gives the same language to the world.
TEST_P(LocaleName, TheFlagAndTheEnvironmentAgree) {
    const LocaleCase& c = GetParam();
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    ::setenv("LANG", c.given, 1);
    const std::string fromEnvironment = app::systemLanguage();
    app::Options o;
    o.lang = c.given;
    auto session = test_support::headlessGame(1, o);
    ASSERT_TRUE(session);
    const std::string fromFlag = session->world().language();
    if (*c.given) { // an empty LANG is "not set": the next source decides
        EXPECT_EQ(fromEnvironment, c.language);
    }
    EXPECT_EQ(fromFlag, c.language);
}

INSTANTIATE_TEST_SUITE_P(Locales, LocaleName, ::testing::ValuesIn(kLocales),
                         [](const ::testing::TestParamInfo<LocaleCase>& i) { return "Case" + std::to_string(i.index); });

TEST(SystemLanguage, TheFirstVariableSetWins) {
    ::setenv("LC_ALL", "", 1); // set but empty: skipped
    ::setenv("LC_MESSAGES", "vi_VN.UTF-8", 1);
    ::setenv("LANG", "ru_RU.UTF-8", 1);
    EXPECT_EQ(app::systemLanguage(), "vi");
    ::setenv("LC_ALL", "fr_FR.UTF-8", 1);
    EXPECT_EQ(app::systemLanguage(), "fr");
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    ::unsetenv("LANG");
    EXPECT_EQ(app::systemLanguage(), "en");
}

} // namespace
