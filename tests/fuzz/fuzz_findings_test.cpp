// Faults the fuzz targets (fuzz/) found, each pinned by a direct test beside the replay of its crash
// input (fuzz/regressions/).
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/store/key_value_store.h"
#include "game/battle/game_manager.h"
#include "game/register_types.h"
#include "tests/support/fixture_world.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

namespace {

// A headless world with every engine and game type on `content`.
class GameWorld {
public:
    explicit GameWorld(std::string content) : fixture_(test_support::onContent(std::move(content), 1)) {}
    eng::World& world() { return fixture_.world(); }
    eng::Log& log() { return fixture_.log(); }

private:
    test_support::FixtureWorld fixture_; // engine and game types, an in-memory profile, the log tests read
};

// content/template-copies-itself.json: a ship whose hull catalogue names its own template copied a
// new ship under its body at every creation until the stack ran out.
TEST(FuzzFindings, ATemplateThatCopiesItselfStopsAtTheCopyNestingLimit) {
    GameWorld g(std::string(BROADSIDE_FIXTURES) + "/fuzz");
    std::string error;
    ASSERT_TRUE(g.world().loadSceneNow("SelfCopy", &error)) << error;
    size_t copies = 0;
    for (const eng::ObjectRef& r : g.world().allObjectsIncludingInactive()) copies += r->name() == "GameManager";
    // The scene's own object (built with the scene, not copied) and the copies nested under it.
    EXPECT_EQ(copies, static_cast<size_t>(eng::World::kMaxCopyNesting) + 1);
    EXPECT_TRUE(g.log().contains("refused (does a template copy itself?)"));
    for (int i = 0; i < 5; ++i) g.world().frame(1.f / 60.f);
    // The limit counts copies under way, not copies ever made: later copies are made normally.
    EXPECT_TRUE(g.world().instantiate(eng::TemplateRef{"SelfCopy"}, glm::vec3(0.f)));
}

// content/number-too-big-for-a-double.json: a number past the range of a double ("1e380") made the
// second, message-finding parse throw an exception nobody caught, which ended the game.
TEST(FuzzFindings, ANumberTooBigForADoubleRejectsTheFileWithAMessage) {
    GameWorld g(BROADSIDE_CONTENT);
    for (const char* text : {R"({"objects": [{"name": "A", "position": [1e380, 0, 0]}]})",
                             R"({"objects": [{"name": "A", "position": [-1e99999, 0, 0]}]})"}) {
        std::string error;
        EXPECT_FALSE(g.world().templates().compileSceneText(text, "scenes/Huge.json", &error)) << text;
        EXPECT_NE(error.find("scenes/Huge.json: not valid JSON"), std::string::npos) << error;
        EXPECT_NE(error.find("number overflow"), std::string::npos) << error;
        error.clear();
        EXPECT_FALSE(g.world().templates().compileTemplateText(R"({"name": "B", "scale": [1, 1e400, 1]})",
                                                               "templates/Huge.json", &error));
        EXPECT_NE(error.find("templates/Huge.json: not valid JSON"), std::string::npos) << error;
    }
}

// console/game-manager-counter-overflow.txt: `call GameManager.GameManager.SetKills 2147483647`
// twice overflowed the kill counter (undefined behaviour); the counters now stop at the 32-bit ends.
TEST(FuzzFindings, MatchCountersSaturateInsteadOfOverflowing) {
    GameWorld g(BROADSIDE_CONTENT);
    eng::ObjectRef o = g.world().createObject("GameManager");
    auto* gm = o->addComponent<game::GameManager>();
    ASSERT_TRUE(gm);
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    gm->SetKills(kMax);
    gm->SetKills(kMax);
    EXPECT_EQ(gm->numerKills, kMax);
    gm->SetKills(-1);
    EXPECT_EQ(gm->numerKills, kMax - 1);
    gm->SetPlayers(kMin);
    gm->SetPlayers(kMin);
    EXPECT_EQ(gm->numerPlayers, kMin);
    gm->SetPlayers(3);
    EXPECT_EQ(gm->numerPlayers, kMin + 3);
}

} // namespace
