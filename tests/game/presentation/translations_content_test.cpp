// The shipped scenes and templates: every caption a player reads names its entry of the text table,
// which carries all six languages, and a scene created for a language shows them (and keeps them past
// its first frames).
#include "game/presentation/translate_text.h"

#include "engine/core/text_table.h"
#include "engine/render/text_rasterizer.h"

#include "engine/core/object_node.h"
#include "engine/core/template_library.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/render/scene_visuals.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/widgets.h"
#include "game/register_types.h"
#include "tests/support/fixture_world.h"

#include <gtest/gtest.h>
#include <fmt/args.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <filesystem>
#include <memory>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr float kFrame = 1.f / 60.f; // seconds per test frame
constexpr int kSettleFrames = 3;     // enough for every behaviour's first frame to have run

struct Language {
    const char* code;  // system language, as the session passes it to the world
    const char* field; // the translateLanguages field it selects, for content that still uses them
};

const Language kLanguages[] = {{"ru", "rus"}, {"ar", "Oman"}, {"fr", "France"}, {"vi", "Vietnam"}, {"pt", "Brazil"}};

// Captions with letters that are deliberately left untranslated. Kept short: anything else a player
// can read must carry translations.
struct Untranslated {
    const char* path; // object path inside its scene or template, matched at the end of the full path
    const char* why;
};

const Untranslated kUntranslated[] = {
    {"Canvas/textLevel", "GameManager writes battle.level_n into it at the start and at every level-up"},
    {"Canvas/ButtonAuto/textAuto", "GameManager writes battle.auto_on / auto_off into it at the start of a match"},
    {"SkillPanel/Panel/Card0/Text", "SkillRandom writes the drawn skill's caption (skill.*) into it"},
    {"SkillPanel/Panel/Card1/Text", "SkillRandom writes the drawn skill's caption (skill.*) into it"},
    {"SkillPanel/Panel/Card2/Text", "SkillRandom writes the drawn skill's caption (skill.*) into it"},
    {"SkillPanel/Panel/Card0/Key", "the keyboard key and gamepad button that pick the card, as printed on them"},
    {"SkillPanel/Panel/Card1/Key", "the keyboard key and gamepad button that pick the card, as printed on them"},
    {"SkillPanel/Panel/Card2/Key", "the keyboard key and gamepad button that pick the card, as printed on them"},
    {"Canvas/MainScene/Title", "the game's name, drawn as a logo in every language"},
    {"HouseAd/Poster/Title", "the game's name, drawn as a logo in every language"},
    {"HouseAd/CloseButton/CloseCaption", "the close cross \"X\", a symbol"},
};

// Scenes no player reaches: nothing in them is read by a player.
struct OffStage {
    const char* scene;
    const char* why;
};

const OffStage kOffStage[] = {
    {"benchPlain", "the rendering benchmark's reference load; no scene of the game leads there"},
};

bool offStage(const std::string& scene) {
    return std::any_of(std::begin(kOffStage), std::end(kOffStage), [&](const OffStage& o) { return scene == o.scene; });
}

bool endsWithPath(const std::string& full, const std::string& tail) {
    if (full.size() < tail.size() || full.compare(full.size() - tail.size(), tail.size(), tail) != 0) return false;
    return full.size() == tail.size() || full[full.size() - tail.size() - 1] == '/';
}

const Untranslated* untranslated(const std::string& path) {
    for (const Untranslated& u : kUntranslated)
        if (endsWithPath(path, u.path)) return &u;
    return nullptr;
}

// Counters, prices and arrows read the same in every language; only text with letters is a caption.
bool hasLetters(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (static_cast<unsigned char>(c) >= 0x80);
    });
}

const eng::ComponentNode* componentOf(const eng::ObjectNode& node, const char* type) {
    for (const eng::ComponentNode& c : node.components)
        if (c.type && c.type->name == type) return &c;
    return nullptr;
}

const eng::Json* valueOf(const eng::ComponentNode& c, const char* field) {
    for (const eng::FieldValue& v : c.values)
        if (v.field && v.field->name == field) return &v.value;
    return nullptr;
}

std::string stringOf(const eng::ComponentNode& c, const char* field) {
    const eng::Json* v = valueOf(c, field);
    return v && v->is_string() ? v->get<std::string>() : std::string();
}

// A text as the label shows it: both line markers are line breaks.
std::string shown(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '*') {
            out += '\n';
        } else if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// One object of the compiled content that holds a label or an in-world text.
struct Caption {
    std::string where;                                // "scenes/Menu.json: Canvas/MainScene/b_start/..."
    std::string path;                                 // object path inside its file
    const eng::ComponentNode* label = nullptr;        // its interface Label, if any
    const eng::ComponentNode* mesh = nullptr;         // its in-world TextMesh, if any
    const eng::ComponentNode* translations = nullptr; // its translateText, if any
    const eng::ComponentNode* rect = nullptr;         // its UiRect, if any: the label's box

    // The default text of the interface label (true) or of the in-world text (false).
    std::string text(bool interface) const {
        const eng::ComponentNode* c = interface ? label : mesh;
        return c ? stringOf(*c, "text") : std::string();
    }
};

void collect(const eng::ObjectNode& node, const std::string& file, const std::string& parentPath,
             std::vector<Caption>& out) {
    const std::string path = parentPath.empty() ? node.name : parentPath + "/" + node.name;
    Caption c{file + ": " + path, path, componentOf(node, "Label"), componentOf(node, "TextMesh"),
              componentOf(node, "translateText"), componentOf(node, "UiRect")};
    if (c.label || c.mesh) out.push_back(std::move(c));
    for (const eng::ObjectNode& child : node.children) collect(child, file, path, out);
}

std::vector<std::string> contentNames(const char* folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(fs::path(BROADSIDE_CONTENT) / folder))
        if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Every caption of every scene and template, compiled by the game's own content library.
class ContentCaptions {
public:
    ContentCaptions() {
        eng::registerEngineTypes(types_);
        game::registerGameTypes(types_);
        library_ = std::make_unique<eng::TemplateLibrary>(types_, BROADSIDE_CONTENT);
        for (const std::string& name : contentNames("scenes")) {
            if (offStage(name)) continue;
            std::string error;
            std::shared_ptr<const eng::ObjectNode> root = library_->loadScene(name, &error);
            if (!root) {
                errors_.push_back("scene " + name + ": " + error);
                continue;
            }
            // The scene root is a holder: its children are the scene's objects.
            for (const eng::ObjectNode& top : root->children) collect(top, "scenes/" + name + ".json", "", captions_);
            scenes_.push_back(std::move(root));
        }
        for (const std::string& name : contentNames("templates")) {
            std::string error;
            const eng::ObjectNode* root = library_->findTemplate(name, &error);
            if (!root) {
                errors_.push_back("template " + name + ": " + error);
                continue;
            }
            collect(*root, "templates/" + name + ".json", "", captions_);
        }
    }

    const std::vector<Caption>& captions() const { return captions_; }
    const std::vector<std::string>& errors() const { return errors_; }

private:
    eng::TypeRegistry types_;
    std::unique_ptr<eng::TemplateLibrary> library_;
    std::vector<std::shared_ptr<const eng::ObjectNode>> scenes_; // keeps the compiled scenes alive
    std::vector<Caption> captions_;
    std::vector<std::string> errors_; // files that did not compile
};

// The shipped text table, read as the game reads it.
const eng::TextTable& shippedTable() {
    static const eng::TextTable table = [] {
        eng::TextTable t;
        std::string error;
        EXPECT_TRUE(t.loadFile(std::string(BROADSIDE_CONTENT) + "/texts.json", &error)) << error;
        return t;
    }();
    return table;
}

// The table's own text of `key` in `language` (no English fallback), or "" when it has none.
std::string ownText(const std::string& key, const std::string& language) {
    const auto* entry = shippedTable().entry(key);
    if (!entry) return {};
    const auto it = entry->find(language);
    return it == entry->end() ? std::string() : it->second;
}

class CaptionTranslations : public ::testing::TestWithParam<Language> {};

TEST_P(CaptionTranslations, EveryCaptionWithWordsCarriesIt) {
    const Language& lang = GetParam();
    const ContentCaptions content;
    ASSERT_TRUE(content.errors().empty()) << content.errors().front();

    int translated = 0;
    bool sawPlayButton = false;
    for (const Caption& c : content.captions()) {
        for (const bool interface : {true, false}) {
            const std::string text = c.text(interface);
            if (!hasLetters(text) || untranslated(c.path)) continue;
            ASSERT_NE(c.translations, nullptr) << c.where << " (\"" << text << "\") has no translateText";
            const std::string key = stringOf(*c.translations, "key");
            EXPECT_FALSE(ownText(key, lang.code).empty())
                << c.where << " (\"" << text << "\"): the text table has no " << lang.code << " text for '" << key << "'";
            EXPECT_EQ(shown(ownText(key, "en")), shown(text))
                << c.where << ": the scene's default text is not the table's English of '" << key << "'";
            const eng::Json* canvass = valueOf(*c.translations, "canvass");
            EXPECT_TRUE(canvass && canvass->is_boolean() && canvass->get<bool>() == interface)
                << c.where << ": canvass must be " << (interface ? "true for its interface Label" : "false for its in-world text");
            ++translated;
            sawPlayButton = sawPlayButton || endsWithPath(c.path, "b_start/b_startCaption");
        }
    }
    // The walk itself must have reached the shipped captions.
    EXPECT_TRUE(sawPlayButton);
    EXPECT_GT(translated, 50);
}

INSTANTIATE_TEST_SUITE_P(Languages, CaptionTranslations, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<Language>& i) { return std::string(i.param.code); });

TEST(CaptionTranslations, EveryUntranslatedEntryStillNamesACaption) {
    const ContentCaptions content;
    ASSERT_TRUE(content.errors().empty()) << content.errors().front();
    for (const Untranslated& u : kUntranslated) {
        const bool found = std::any_of(content.captions().begin(), content.captions().end(), [&](const Caption& c) {
            return endsWithPath(c.path, u.path) && (hasLetters(c.text(true)) || hasLetters(c.text(false)));
        });
        EXPECT_TRUE(found) << u.path << " (" << u.why << ") no longer names a caption: drop it from the list";
    }
}

// A translation with nothing of its kind to write to is lost work, or a wrong canvass.
TEST(CaptionTranslations, EveryTranslationHasItsLabel) {
    const ContentCaptions content;
    ASSERT_TRUE(content.errors().empty()) << content.errors().front();
    for (const Caption& c : content.captions()) {
        if (!c.translations) continue;
        const eng::Json* canvass = valueOf(*c.translations, "canvass");
        ASSERT_TRUE(canvass && canvass->is_boolean()) << c.where << ": canvass must be set";
        const bool interface = canvass->get<bool>();
        EXPECT_NE(interface ? c.label : c.mesh, nullptr)
            << c.where << ": no " << (interface ? "interface Label" : "in-world TextMesh") << " to translate";
        EXPECT_TRUE(hasLetters(c.text(interface))) << c.where << " translates a text without words";
    }
}

// A world on the shipped content for one system language.
class ContentWorld {
public:
    explicit ContentWorld(const std::string& language)
        : fixture_(test_support::inLanguage(test_support::onShippedContent(), language)) {}

    bool load(const std::string& scene) {
        error_.clear();
        return world_->loadSceneNow(scene, &error_);
    }
    const std::string& error() const { return error_; }
    eng::World& world() { return *world_; }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world_->frame(kFrame);
    }
    std::string label(const char* object) const {
        const eng::Label* l = world_->findComponent<eng::Label>(object);
        return l ? l->text : std::string("<no label on ") + object + ">";
    }

private:
    test_support::FixtureWorld fixture_; // world, in-memory store and log
    // The name used below, on the fixture's world.
    eng::World* const world_ = &fixture_.world();
    std::string error_; // why the last load failed
};

struct MenuCase {
    const char* language;
    const char* playButton; // "b_startCaption" once created
    const char* captains;   // "b_capitanCaption": the Vietnamese caption breaks at its marker
    const char* kills;      // the reward screen's "KillsCaption"
};

class MenuLanguage : public ::testing::TestWithParam<MenuCase> {};

TEST_P(MenuLanguage, CaptionsShowTheLanguageFromCreationOn) {
    const MenuCase& c = GetParam();
    ContentWorld w(c.language);
    ASSERT_TRUE(w.load("Menu")) << w.error();
    EXPECT_EQ(w.label("b_startCaption"), c.playButton);
    EXPECT_EQ(w.label("b_capitanCaption"), c.captains);
    w.frames(kSettleFrames);
    EXPECT_EQ(w.label("b_startCaption"), c.playButton);

    ASSERT_TRUE(w.load("Reward")) << w.error();
    EXPECT_EQ(w.label("KillsCaption"), c.kills);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, MenuLanguage,
    ::testing::Values(MenuCase{"ru", "В БОЙ!", "КАПИТАНЫ", "УБИТО"},
                      MenuCase{"ar", "إلى المعركة!", "القباطنة", "إغراقات"},
                      MenuCase{"fr", "AU COMBAT !", "CAPITAINES", "COULÉS"},
                      MenuCase{"vi", "XUẤT KÍCH!", "THUYỀN\nTRƯỞNG", "HẠ GỤC"},
                      MenuCase{"pt", "BATALHA!", "CAPITÃES", "ABATES"},
                      // Languages without translations keep the scene's own text.
                      MenuCase{"en", "BATTLE!", "CAPTAINS", "KILLS"}, MenuCase{"de", "BATTLE!", "CAPTAINS", "KILLS"}),
    [](const ::testing::TestParamInfo<MenuCase>& i) { return std::string(i.param.language); });

// The text a translated object must show for `lang`.
std::string translationFor(const game::translateText& t, const Language& lang) {
    const std::string* text = shippedTable().find(t.key, lang.code);
    return text ? *text : "<no text '" + t.key + "' in the table>";
}

std::string textOn(const eng::GameObject& g, bool interface) {
    if (interface) {
        const eng::Label* l = g.getComponent<eng::Label>();
        return l ? l->text : "<no label>";
    }
    const eng::TextMesh* t = g.getComponent<eng::TextMesh>();
    return t ? t->text : "<no in-world text>";
}

class SceneLanguage : public ::testing::TestWithParam<Language> {};

// Every translated caption of every scene shows its translation once created, and no behaviour
// writes over it in the first frames (a code-written label would need to be on the list above).
TEST_P(SceneLanguage, TranslatedCaptionsSurviveTheFirstFrames) {
    const Language& lang = GetParam();
    size_t checked = 0;
    for (const std::string& scene : contentNames("scenes")) {
        if (offStage(scene)) continue;
        ContentWorld w(lang.code);
        ASSERT_TRUE(w.load(scene)) << scene << ": " << w.error();
        struct Shown {
            eng::ObjectRef object;
            bool interface = true;
            std::string text; // what it must show
        };
        std::vector<Shown> expected;
        for (const eng::ObjectRef& ref : w.world().allObjectsIncludingInactive()) {
            const eng::GameObject* g = ref.get();
            if (!g || !g->activeInHierarchy()) continue; // hidden objects are created when shown
            const auto* t = g->getComponent<game::translateText>();
            if (!t) continue;
            expected.push_back(Shown{ref, t->canvass, shown(translationFor(*t, lang))});
            EXPECT_EQ(textOn(*g, t->canvass), expected.back().text) << scene << ": " << g->name() << " on creation";
        }
        w.frames(kSettleFrames);
        for (const Shown& s : expected) {
            const eng::GameObject* g = s.object.get();
            if (!g) continue; // gone with a scene change (the start-up scene moves on to the hangar)
            EXPECT_EQ(textOn(*g, s.interface), s.text) << scene << ": " << g->name() << " after the first frames";
        }
        checked += expected.size();
    }
    EXPECT_GT(checked, 40u); // the shown captions of the hangar, the reward screen and the battles
}

// The pre-match hint card keeps its tips hidden and shows one: a tip is translated when it appears.
TEST_P(SceneLanguage, HintCardShowsItsTipTranslated) {
    const Language& lang = GetParam();
    ContentWorld w(lang.code);
    ASSERT_TRUE(w.load("Menu")) << w.error();
    const eng::ObjectRef card = w.world().instantiate(eng::TemplateRef{"HintCard"}, w.world().find("Canvas"));
    ASSERT_TRUE(card);
    w.frames(2);
    int shownTips = 0;
    for (const eng::ObjectRef& tip : card->transform().children()) {
        const eng::GameObject* g = tip.get();
        if (!g || g->name().rfind("Tip", 0) != 0 || !g->activeInHierarchy()) continue;
        const auto* t = g->getComponent<game::translateText>();
        ASSERT_NE(t, nullptr) << g->name();
        EXPECT_EQ(textOn(*g, true), shown(translationFor(*t, lang))) << g->name();
        ++shownTips;
    }
    EXPECT_EQ(shownTips, 1);
}

INSTANTIATE_TEST_SUITE_P(Languages, SceneLanguage, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<Language>& i) { return std::string(i.param.code); });

} // namespace

namespace {

// ---------------------------------------------------------------- every text inside its box

// The box of a label, canvas units: its UiRect's size (the widget's default when it has none).
glm::vec2 boxOf(const Caption& c) {
    glm::vec2 size{100.f, 100.f};
    if (const eng::Json* v = c.rect ? valueOf(*c.rect, "size") : nullptr; v && v->is_array() && v->size() == 2)
        size = {v->at(0).get<float>(), v->at(1).get<float>()};
    return size;
}

struct LabelStyle {
    int pixels = 36;  // glyph height, canvas units (the renderer scales text and box alike)
    bool bold = false;
    eng::TextAlign align = eng::TextAlign::Center;
};

LabelStyle styleOf(const Caption& c) {
    LabelStyle s;
    if (const eng::Json* v = valueOf(*c.label, "fontSize"); v && v->is_number()) s.pixels = static_cast<int>(std::lround(v->get<float>()));
    if (const eng::Json* v = valueOf(*c.label, "bold"); v && v->is_boolean()) s.bold = v->get<bool>();
    return s;
}

// Texts code writes, with the widest arguments they get, and the label they go to (an object path
// of the shipped content, matched at its end).
struct CodeText {
    const char* key;
    std::vector<std::string> args; // formatted as strings: the widest value the game shows
    const char* label;
    std::vector<std::pair<const char*, float>> named{}; // named numbers, for the texts that take them
};

// The widest numbers a card's amount shows: a triple shot, a stat doubled or lost, a spread of ten
// degrees gone.
const std::vector<std::pair<const char*, float>> kWidestAmounts = {
    {"before", -100.f}, {"after", 3.f}, {"change", -10.f}, {"percent", -100.f}};

const std::vector<CodeText>& codeTexts() {
    static const std::vector<CodeText> texts = {
        {"battle.level_n", {"99"}, "Canvas/textLevel"},
        {"battle.auto_on", {}, "Canvas/ButtonAuto/textAuto"},
        {"battle.auto_off", {}, "Canvas/ButtonAuto/textAuto"},
        {"reward.you_lose", {}, "t_status"},
        {"reward.left_early", {"14:59", "9999"}, "t_payNote"},
        {"overlay.skip_tutorial", {}, "OverlayMenu/ButtonExit/ButtonExitCaption"},
        {"hangar.not_enough_money", {}, "t_info"},
        {"menu.max_cannons", {"10"}, "CannonPanel/MaxCannon"},
        {"skill.double_attack", {}, "SkillPanel/Panel/Card0/Text"},
        {"skill.triple_attack", {}, "SkillPanel/Panel/Card0/Text"},
        {"skill.speed_recharge", {}, "SkillPanel/Panel/Card0/Text"},
        {"skill.bullet_speed", {}, "SkillPanel/Panel/Card0/Text"},
        {"skill.accuracy", {}, "SkillPanel/Panel/Card0/Text"},
        {"skill.attack_range", {}, "SkillPanel/Panel/Card0/Text"},
        {"skill.movement_speed", {}, "SkillPanel/Panel/Card0/Text"},
        {"skill.mobility", {}, "SkillPanel/Panel/Card0/Text"},
        {"skill.increased_damage", {}, "SkillPanel/Panel/Card0/Text"},
        // The longest names a bot or a captain sails under.
        {"hud.you_sank", {"Swashbuckler"}, "KillBanner/Panel/Text"},
        {"hud.you_sank", {"Player#983408"}, "KillBanner/Panel/Text"},
        {"hud.sunk_by", {"Swashbuckler"}, "SunkCard/Panel/Text"},
        {"hud.sunk_by", {"ShadowHunter"}, "SunkCard/Panel/Text"},
        {"hud.sunk_by_zone", {}, "SunkCard/Panel/Text"},
        {"skill.amount.double_attack", {}, "SkillPanel/Panel/Card0/Amount", kWidestAmounts},
        {"skill.amount.triple_attack", {}, "SkillPanel/Panel/Card0/Amount", kWidestAmounts},
        {"skill.amount.speed_recharge", {}, "SkillPanel/Panel/Card0/Amount", kWidestAmounts},
        {"skill.amount.bullet_speed", {}, "SkillPanel/Panel/Card0/Amount", kWidestAmounts},
        {"skill.amount.accuracy", {}, "SkillPanel/Panel/Card0/Amount", kWidestAmounts},
        {"skill.amount.attack_range", {}, "SkillPanel/Panel/Card0/Amount", kWidestAmounts},
        {"skill.amount.movement_speed", {}, "SkillPanel/Panel/Card0/Amount", kWidestAmounts},
        {"skill.amount.mobility", {}, "SkillPanel/Panel/Card0/Amount", kWidestAmounts},
        {"skill.amount.increased_damage", {}, "SkillPanel/Panel/Card0/Amount", kWidestAmounts},
    };
    return texts;
}

// Keys shown where there is no box to measure against.
const Untranslated kUnboxed[] = {
    {"bar.bot_handle", "a bot's name on its ship bar: in-world text that stands free over the ship"},
};

std::string formatted(const std::string& text, const std::vector<std::string>& args,
                      const std::vector<std::pair<const char*, float>>& named = {}) {
    fmt::dynamic_format_arg_store<fmt::format_context> store;
    for (const std::string& a : args) store.push_back(a);
    for (const auto& [name, value] : named) store.push_back(fmt::arg(name, value));
    try {
        return fmt::vformat(text, store);
    } catch (const fmt::format_error&) {
        return "<does not format: " + text + ">";
    }
}

class TextBoxes : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        text_ = eng::TextRasterizer::create(&error);
        ASSERT_TRUE(text_) << error;
        ASSERT_TRUE(content_.errors().empty()) << content_.errors().front();
    }
    // Fails, with the measure, when `shownText` at `style` overflows `box`.
    void expectFits(const std::string& where, const std::string& shownText, const LabelStyle& style, glm::vec2 box) {
        eng::TextImage image;
        ASSERT_TRUE(text_->render(shownText, style.pixels, style.bold, style.align, image)) << where;
        ++measured_;
        EXPECT_LE(image.width, box.x) << where << ": \"" << shownText << "\" is " << image.width << " wide in a box of " << box.x;
        // Height by the glyph height of each line: a font's line box (Arabic's is near twice its em)
        // is mostly air, and the renderer centres it on the box.
        const int lines = 1 + static_cast<int>(std::count(shownText.begin(), shownText.end(), '\n'));
        EXPECT_LE(lines * style.pixels, box.y) << where << ": " << lines << " lines of " << style.pixels
                                               << " in a box " << box.y << " tall";
    }
    const Caption* captionAt(const char* path) const {
        for (const Caption& c : content_.captions())
            if (c.label && endsWithPath(c.path, path)) return &c;
        return nullptr;
    }

    std::unique_ptr<eng::TextRasterizer> text_;
    const ContentCaptions content_;
    int measured_ = 0;
};

TEST_F(TextBoxes, EverySceneLabelFitsItsBoxInEveryLanguage) {
    for (const Caption& c : content_.captions()) {
        if (!c.translations || !c.label) continue;
        const std::string key = stringOf(*c.translations, "key");
        for (const char* language : eng::TextTable::kLanguages) {
            const std::string* t = shippedTable().find(key, language);
            ASSERT_NE(t, nullptr) << c.where << ": no '" << key << "'";
            expectFits(c.where + " [" + language + "]", shown(*t), styleOf(c), boxOf(c));
        }
    }
    EXPECT_GT(measured_, 300);
}

TEST_F(TextBoxes, EveryCodeTextFitsItsLabelInEveryLanguage) {
    for (const CodeText& ct : codeTexts()) {
        const Caption* c = captionAt(ct.label);
        ASSERT_NE(c, nullptr) << ct.key << ": no label at " << ct.label;
        for (const char* language : eng::TextTable::kLanguages) {
            const std::string* t = shippedTable().find(ct.key, language);
            ASSERT_NE(t, nullptr) << ct.key;
            expectFits(std::string(ct.key) + " in " + c->where + " [" + language + "]", shown(formatted(*t, ct.args, ct.named)),
                       styleOf(*c), boxOf(*c));
        }
    }
}

// A key nobody measures could overflow unseen: each one is a scene label's, a code text's above, or
// explained in kUnboxed.
TEST_F(TextBoxes, EveryKeyOfTheTableIsMeasured) {
    std::set<std::string> placed;
    for (const Caption& c : content_.captions())
        if (c.translations) placed.insert(stringOf(*c.translations, "key"));
    for (const CodeText& ct : codeTexts()) placed.insert(ct.key);
    for (const Untranslated& u : kUnboxed) placed.insert(u.path);
    for (const std::string& key : shippedTable().keys())
        EXPECT_TRUE(placed.count(key)) << key << " is measured against no box: name its label in codeTexts()";
}

} // namespace
