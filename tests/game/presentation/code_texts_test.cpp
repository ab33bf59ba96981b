// The texts code writes for the player: every one comes from the text table, every table key carries
// all six languages with the English placeholders, and a real game in each language shows them.
#include "app/console.h"
#include "app/session.h"
#include "engine/core/text_table.h"
#include "engine/ui/widgets.h"
#include "game/battle/info_bar.h"
#include "game/battle/skill_panel.h"
#include "game/presentation/new_line_text.h"
#include "game/profile/profile.h"
#include "tests/support/game_session.h"
#include "tests/support/shipped_profile.h"

#include <fmt/args.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

eng::TextTable shippedTable() {
    eng::TextTable t;
    std::string error;
    EXPECT_TRUE(t.loadFile(std::string(BROADSIDE_CONTENT) + "/texts.json", &error)) << error;
    return t;
}

// The fewest whole-number arguments `text` formats with (fmt refuses a placeholder with no
// argument), beside the named numbers a card's amount takes; -1 when no count up to four does.
int argumentsNeeded(const std::string& text) {
    for (int n = 0; n <= 4; ++n) {
        fmt::dynamic_format_arg_store<fmt::format_context> args;
        for (int i = 0; i < n; ++i) args.push_back(i);
        // The numbers a level-up card's amount names (game/battle/skill_panel.cpp).
        for (const char* name : {"before", "after", "change", "percent"}) args.push_back(fmt::arg(name, 1.f));
        try {
            (void)fmt::vformat(text, args);
            return n;
        } catch (const fmt::format_error&) {
        }
    }
    return -1;
}

TEST(TextTable, EveryKeyHasAllSixLanguagesWithTheEnglishPlaceholders) {
    const eng::TextTable table = shippedTable();
    ASSERT_GT(table.size(), 60u);
    const std::set<std::string> known(std::begin(eng::TextTable::kLanguages), std::end(eng::TextTable::kLanguages));
    for (const std::string& key : table.keys()) {
        const auto& texts = *table.entry(key);
        const int needed = argumentsNeeded(texts.at("en"));
        EXPECT_GE(needed, 0) << key << ": the English does not format";
        for (const char* language : eng::TextTable::kLanguages) {
            const auto it = texts.find(language);
            ASSERT_TRUE(it != texts.end() && !it->second.empty()) << key << " has no " << language << " text";
            EXPECT_EQ(argumentsNeeded(it->second), needed) << key << "." << language << " takes other arguments than the English";
        }
        for (const auto& [language, text] : texts)
            EXPECT_TRUE(known.count(language)) << key << ": '" << language << "' is not one of the game's languages";
    }
}

// ---------------------------------------------------------------- the code

fs::path gameSources() { return fs::path(BROADSIDE_CONTENT).parent_path() / "game"; }

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// `source` with its comments blanked out (string literals kept), so a comment quoting a text is not
// taken for code.
std::string withoutComments(const std::string& source) {
    std::string out;
    out.reserve(source.size());
    for (size_t i = 0; i < source.size(); ++i) {
        const char c = source[i];
        if (c == '"' || c == '\'') {
            const size_t start = i;
            for (++i; i < source.size() && source[i] != c; ++i)
                if (source[i] == '\\') ++i;
            out.append(source, start, i - start + 1);
        } else if (c == '/' && i + 1 < source.size() && source[i + 1] == '/') {
            while (i < source.size() && source[i] != '\n') ++i;
            out.push_back('\n');
        } else if (c == '/' && i + 1 < source.size() && source[i + 1] == '*') {
            const size_t end = source.find("*/", i + 2);
            i = end == std::string::npos ? source.size() : end + 1;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

struct SourceFile {
    std::string name; // path under game/
    std::string code; // comments blanked
};

std::vector<SourceFile> gameCode() {
    std::vector<SourceFile> files;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(gameSources()))
        if (e.path().extension() == ".cpp" || e.path().extension() == ".h")
            files.push_back({fs::relative(e.path(), gameSources()).string(), withoutComments(readAll(e.path()))});
    EXPECT_GT(files.size(), 50u);
    return files;
}

// Statements that put text in front of the player, up to the end of the statement: an assignment to
// a label's (or in-world text's) `text`, the hangar's floating message, the ship bar's name and the
// label helpers of the match manager and the reward screen.
const std::regex kTextWrite(R"re((?:(?:->|\.)text\s*=[^=]|ShowText\s*\(|InfoText\s*\(|setNick\s*\(|showText\s*\(|setLabel\s*\()[^;]*;)re");
// A literal holding a letter, or a table key handed to tr().
const std::regex kWordLiteral(R"re("(?:[^"\\]|\\.)*[A-Za-z\x80-\xff](?:[^"\\]|\\.)*")re");
const std::regex kTrCall(R"re(\btr\s*\((?:[^,()]|\(\))*,\s*"[^"]*")re");
// Objects looked up by name on the way to a label.
const std::regex kLookup(R"re(find(?:Component<[^>]*>)?\s*\(\s*"[^"]*")re");
// Profile keys read to fill a field (the nickname, the gold) are names, not texts.
const std::regex kStoreRead(R"re(get(?:String|Int|Float)\s*\(\s*"[^"]*")re");
// Upper-case words in a literal, the way the game's captions are written ("YOU LOSE", "ON").
const std::regex kCaptionLiteral(R"re("[A-Z][A-Z*!?' ]+")re");
// A table key written in code: one of the table's groups, a dot, a name.
const std::regex kKeyLiteral(R"re("((?:battle|bar|skill|reward|hangar|menu|hud|tutorial|hint|ad|overlay|upgrade)\.[a-z0-9_.]+)")re");

// Upper-case literals that are names the code looks up, never shown.
const std::set<std::string> kNamesNotTexts = {
    "\"STEP1\"", "\"STEP2\"", "\"STEP3\"", // tutorial step objects
    "\"MM\"",                             // the tutorial's field naming the hangar manager
    "\"AI\"",                             // the bot behaviour's type name
    "\"URL\"",                            // the analytics option's name
};

TEST(CodeTexts, NoTextWrittenForThePlayerBypassesTheTable) {
    int writes = 0;
    for (const SourceFile& f : gameCode()) {
        for (std::sregex_iterator m(f.code.begin(), f.code.end(), kTextWrite), end; m != end; ++m) {
            ++writes;
            std::string statement = std::regex_replace(m->str(), kTrCall, "tr(");
            statement = std::regex_replace(statement, kStoreRead, "get(");
            statement = std::regex_replace(statement, kLookup, "find(");
            statement = std::regex_replace(statement, kKeyLiteral, "key"); // keys chosen in place for tr()
            // Object names passed to the label helpers come first and are names, not texts.
            std::string shownPart = statement;
            if (statement.rfind("showText", 0) == 0 || statement.rfind("setLabel", 0) == 0)
                shownPart = statement.substr(std::min(statement.find(','), statement.size()));
            std::smatch literal;
            EXPECT_FALSE(std::regex_search(shownPart, literal, kWordLiteral))
                << f.name << ": " << statement << " writes " << literal.str() << " around the text table";
        }
        for (std::sregex_iterator m(f.code.begin(), f.code.end(), kCaptionLiteral), end; m != end; ++m)
            EXPECT_TRUE(kNamesNotTexts.count(m->str()))
                << f.name << ": " << m->str() << " reads like a caption: put it in the text table (or, if it is a "
                << "name the code looks up, in kNamesNotTexts)";
    }
    EXPECT_GT(writes, 10) << "the scan must reach the code that writes labels";
}

TEST(CodeTexts, EveryKeyTheCodeNamesIsInTheTable) {
    const eng::TextTable table = shippedTable();
    std::set<std::string> used;
    for (const SourceFile& f : gameCode())
        for (std::sregex_iterator m(f.code.begin(), f.code.end(), kKeyLiteral), end; m != end; ++m) {
            used.insert((*m)[1]);
            EXPECT_NE(table.entry((*m)[1].str()), nullptr) << f.name << " names '" << (*m)[1] << "', which the table lacks";
        }
    for (const char* key : {"battle.level_n", "battle.auto_on", "battle.auto_off", "reward.you_lose",
                            "hangar.not_enough_money", "skill.double_attack", "skill.increased_damage", "bar.bot_handle"})
        EXPECT_TRUE(used.count(key)) << key << " is not found in the code: the scan has gone blind";
}

// ---------------------------------------------------------------- a real game in each language

struct LanguageCase {
    const char* flag;      // --lang as a player types it
    const char* language;  // the table column it selects
    const char* levelOne;  // textLevel after the first level-up
    const char* lost;      // t_status after a lost battle
};

class CodeTextsInLanguage : public ::testing::TestWithParam<LanguageCase> {
protected:
    void SetUp() override {
        app::Options o;
        o.lang = GetParam().flag;
        session_ = test_support::headlessGame(3, o);
        ASSERT_TRUE(session_);
        game::profile::firstStartInit(session_->store(), session_->world().random(), test_support::shippedCatalogue(),
                                       {}); // upgrades start at 0
        console_ = std::make_unique<app::Console>(session_->world());
    }
    json ask(const std::string& line) {
        const json answer = json::parse(console_->execute(line));
        EXPECT_TRUE(answer.value("ok", false)) << line << " -> " << answer.dump();
        return answer.value("value", json());
    }
    // The table's text for this case's language, formatted as code formats it.
    template <class... A>
    std::string text(const char* key, const A&... args) {
        return table_.format(key, GetParam().language, fmt::make_format_args(args...));
    }

    eng::TextTable table_ = shippedTable();
    std::unique_ptr<app::Session> session_;
    std::unique_ptr<app::Console> console_;
};

TEST_P(CodeTextsInLanguage, TheBattleShowsLevelAutoFireAndSkillCaptionsInIt) {
    ASSERT_EQ(session_->world().language(), GetParam().language);
    ask("load 1");
    ask("frames 5");
    EXPECT_EQ(ask("get textLevel.Label.text"), text("battle.level_n", 0));
    EXPECT_EQ(ask("get textAuto.Label.text"), text("battle.auto_off"));
    ask("call GameManager.GameManager.ButtonAutoAttack");
    EXPECT_EQ(ask("get textAuto.Label.text"), text("battle.auto_on"));

    ask("call GameManager.GameManager.GetExp 100000");
    EXPECT_EQ(ask("get textLevel.Label.text"), GetParam().levelOne);
    ask("frames 2");
    int cards = 0;
    for (const char* card : {"Card0", "Card1", "Card2"}) {
        const eng::GameObject* c = session_->world().find(card).get();
        ASSERT_NE(c, nullptr) << card;
        const eng::Label* caption = nullptr;
        for (const eng::ObjectRef& child : c->transform().children())
            if (child && child->name() == "Text") caption = child->getComponent<eng::Label>();
        ASSERT_NE(caption, nullptr) << card;
        bool matched = false;
        for (const char* key : {"skill.double_attack", "skill.triple_attack", "skill.speed_recharge", "skill.bullet_speed",
                                "skill.accuracy", "skill.attack_range", "skill.movement_speed", "skill.mobility",
                                "skill.increased_damage"})
            matched = matched || caption->text == game::breakLines(text(key));
        EXPECT_TRUE(matched) << card << " shows \"" << caption->text << "\"";
        cards += matched;
    }
    EXPECT_EQ(cards, 3);

    // Each card's amount is its skill's amount text in this language: its longest run of words
    // (what lies between the number placeholders) is on the card.
    const auto* panel = session_->world().findComponent<game::SkillPanel>("Panel");
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->SkillAmount.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const eng::GameObject* amount = panel->SkillAmount[i].get();
        ASSERT_NE(amount, nullptr);
        const auto* label = amount->getComponent<eng::Label>();
        ASSERT_NE(label, nullptr);
        const std::string& key = panel->amountText.at(static_cast<size_t>(panel->SkillNum.at(i)));
        const std::string* pattern = table_.find(key, GetParam().language);
        ASSERT_NE(pattern, nullptr) << key;
        std::string words;
        std::stringstream runs(std::regex_replace(*pattern, std::regex("\\{[^}]*\\}"), "\n"));
        for (std::string run; std::getline(runs, run);)
            if (run.size() > words.size()) words = run;
        EXPECT_NE(label->text.find(words), std::string::npos) << "card " << i << " shows \"" << label->text << "\", not \"" << words << "\"";
    }
}

TEST_P(CodeTextsInLanguage, TheRewardScreenSaysALossInIt) {
    ask("kv set place 3");
    ask("load Reward");
    ask("frames 2");
    EXPECT_EQ(ask("get t_status.Label.text"), GetParam().lost);
}

TEST_P(CodeTextsInLanguage, TheHangarRefusesAPurchaseInIt) {
    ask("load Menu");
    ask("frames 40");
    ask("press b_ships");
    ask("frames 40");
    ask("press Ship1");
    ask("press ButtonBuy");
    EXPECT_EQ(ask("get t_info.Label.text"), text("hangar.not_enough_money"));
}

TEST_P(CodeTextsInLanguage, BotHandlesAreWrittenInIt) {
    ask("load 1");
    ask("frames 2");
    game::InfoBar* bar = nullptr;
    for (const eng::ObjectRef& o : session_->world().allObjects())
        if (!bar && o) bar = o->getComponent<game::InfoBar>();
    ASSERT_NE(bar, nullptr);
    const std::string prefix = text("bar.bot_handle", 0).substr(0, text("bar.bot_handle", 0).size() - 1);
    int handles = 0;
    for (int i = 0; i < 200; ++i) {
        const std::string name = bar->RandomNickname();
        handles += name.rfind(prefix, 0) == 0 && name.size() == prefix.size() + 6;
    }
    EXPECT_GT(handles, 10) << "about one draw in five is a handle of six digits";
}

INSTANTIATE_TEST_SUITE_P(
    Languages, CodeTextsInLanguage,
    ::testing::Values(LanguageCase{"ru_RU.UTF-8", "ru", "УРОВЕНЬ 1", "ВЫ ПРОИГРАЛИ"},
                      LanguageCase{"AR", "ar", "المستوى 1", "لقد خسرت"},
                      LanguageCase{"fr-FR", "fr", "NIVEAU 1", "DÉFAITE"},
                      LanguageCase{"vi", "vi", "CẤP 1", "BẠN ĐÃ THUA"},
                      LanguageCase{"pt-BR", "pt", "NÍVEL 1", "VOCÊ PERDEU"},
                      LanguageCase{"en_US.UTF-8", "en", "LEVEL 1", "YOU LOSE"},
                      // A language the game does not carry shows the English.
                      LanguageCase{"de_DE.UTF-8", "de", "LEVEL 1", "YOU LOSE"}),
    [](const ::testing::TestParamInfo<LanguageCase>& i) { return std::string(i.param.language); });

} // namespace
