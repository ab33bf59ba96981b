#include "game/presentation/translate_languages.h"

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/render/scene_visuals.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/widgets.h"
#include "game/register_types.h"
#include "tests/support/fixture_world.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

constexpr float kFrame = 1.f / 60.f; // seconds per test frame

// The "labels" fixture scene loaded on a device set to one system language.
class LabelWorld {
public:
    explicit LabelWorld(const std::string& language)
        : fixture_(test_support::inLanguage(test_support::onFixture("presentation"), language)) {
        loaded_ = world_->loadSceneNow("labels", &error_);
    }

    bool loaded() const { return loaded_; }
    const std::string& error() const { return error_; }
    eng::World& world() { return *world_; }

    std::string label(const char* object) const {
        const eng::Label* l = world_->findComponent<eng::Label>(object);
        return l ? l->text : std::string("<no label on ") + object + ">";
    }
    std::string worldText(const char* object) const {
        const eng::TextMesh* t = world_->findComponent<eng::TextMesh>(object);
        return t ? t->text : std::string("<no text on ") + object + ">";
    }

private:
    test_support::FixtureWorld fixture_; // world, in-memory store and log
    // The name used below, on the fixture's world.
    eng::World* const world_ = &fixture_.world();
    std::string error_;    // why the scene did not load
    bool loaded_ = false;  // the scene loaded
};

struct LanguageCase {
    const char* language; // system language, two letters
    const char* title;    // text of the "Title" label once created
};

class TranslationTest : public ::testing::TestWithParam<LanguageCase> {};

// The label reads its translation from creation on (nothing waits for a frame) and keeps it.
TEST_P(TranslationTest, TitleShowsTheTextForTheSystemLanguage) {
    const LanguageCase& c = GetParam();
    LabelWorld w(c.language);
    ASSERT_TRUE(w.loaded()) << w.error();
    EXPECT_EQ(w.label("Title"), c.title);
    w.world().frame(kFrame);
    w.world().frame(kFrame);
    EXPECT_EQ(w.label("Title"), c.title);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, TranslationTest,
    ::testing::Values(LanguageCase{"ru", "ИГРАТЬ\nСЕЙЧАС"}, LanguageCase{"ar", "العب"},
                      LanguageCase{"fr", "JOUER"}, LanguageCase{"vi", "CHƠI\nNGAY"},
                      LanguageCase{"pt", "JOGAR\nAGORA"},
                      // Other languages keep the default text, its marker included.
                      LanguageCase{"de", "PLAY*NOW"}, LanguageCase{"en", "PLAY*NOW"}, LanguageCase{"", "PLAY*NOW"}),
                         [](const auto& i) { return test_support::caseName(i.param.language); });

TEST(Translation, EmptyTranslationKeepsTheDefaultText) {
    LabelWorld russian("ru");
    ASSERT_TRUE(russian.loaded()) << russian.error();
    EXPECT_EQ(russian.label("Start"), "START");
    LabelWorld portuguese("pt");
    ASSERT_TRUE(portuguese.loaded()) << portuguese.error();
    EXPECT_EQ(portuguese.label("Start"), "INICIAR");
}

TEST(Translation, InWorldTextChangesAndTheInterfaceLabelBesideItDoesNot) {
    LabelWorld w("fr");
    ASSERT_TRUE(w.loaded()) << w.error();
    EXPECT_EQ(w.worldText("ShipName"), "CAPITAINE\nDE VAISSEAU");
    EXPECT_EQ(w.label("ShipName"), "CAPTAIN");
}

} // namespace
