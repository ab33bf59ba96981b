/*
 * Checks that the named profile keys and the key-building helpers reach values stored under
 * spellings written out by hand. The fixture saves a full profile to a file in a fresh temporary
 * folder and closes it, and the tests that read values open that file again. One table of integers
 * is what gets written, what the key list is compared with and what a launch must leave alone, so
 * a new fixed integer key has to be added there too.
 */
#include "game/profile/keys.h"
#include "game/profile/profile.h"
#include "tests/support/shipped_profile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
namespace keys = game::profile::keys;
using eng::KeyValueStore;

// A profile as the game has always saved it, every key spelt out by hand: if a named key drifts from
// the stored spelling, a player's saved value would silently read 0.
const std::map<std::string, int32_t> kSavedIntegers = {
    {"firstStart12", 1}, {"Gold", 1234},      {"CurShips", 2}, {"CurCapitan", 7}, {"level_count", 41},
    {"StartCounts", 3},  {"TutorMenu", 1},    {"place", 4},    {"kills", 5},      {"Auto", 1},
    {"Sounds", 1},       {"Exp", 1},          {"BigDamage", 1}, {"BigShips", 1},
    {"Ship0", 1},        {"Ship2", 1},        {"Capitan0", 1}, {"Capitan7", 1},   {"Capitan10", 1},
    {"Ship2maxHp", 90},  {"Ship2damage", 8},  {"Ship2speed", 3}, {"Ship2cannons", 5}, {"Ship2cnippel", 2},
    {"Ship5backMine", 4},
};

class SavedProfile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "saved-profile-XXXXXX").string();
        // mkdtemp replaces the X's inside the string it is given, so the pattern must be writable
        // and dir_ can only be taken from it afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        // Written and closed first, so the reads below come from the file, as at a later launch.
        std::unique_ptr<KeyValueStore> writer = KeyValueStore::open(path(), log_);
        ASSERT_NE(writer, nullptr);
        for (const auto& [key, value] : kSavedIntegers) ASSERT_TRUE(writer->setInt(key, value)) << key;
        ASSERT_TRUE(writer->setString("Nickname", "Player40404"));
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload reports a failed removal instead of throwing, so a leftover
        // folder does not fail a test.
        fs::remove_all(dir_, ec);
    }
    std::string path() const { return (dir_ / "save.db").string(); }

    fs::path dir_;  // private folder for this test
    eng::Log log_;  // receives the store's lines
};

TEST_F(SavedProfile, EveryNamedKeyReadsTheValueSavedUnderItsSpelling) {
    std::unique_ptr<KeyValueStore> store = KeyValueStore::open(path(), log_);
    ASSERT_NE(store, nullptr);
    const struct {
        std::string_view key;
        int32_t saved;
    } cases[] = {
        {keys::kFirstStart, 1}, {keys::kGold, 1234},   {keys::kCurShips, 2}, {keys::kCurCapitan, 7},
        {keys::kLevelCount, 41}, {keys::kStartCounts, 3}, {keys::kTutorMenu, 1}, {keys::kPlace, 4},
        {keys::kKills, 5},       {keys::kAuto, 1},        {keys::kSounds, 1},    {keys::kExp, 1},
        {keys::kBigDamage, 1},   {keys::kBigShips, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(store->getInt(c.key), c.saved) << c.key;
    EXPECT_EQ(store->getString(keys::kNickname), "Player40404");

    EXPECT_EQ(store->getInt(game::profile::shipKey(0)), 1);
    EXPECT_EQ(store->getInt(game::profile::shipKey(2)), 1);
    // Ship3 is not in the saved table, so this pins that a key never written reads 0.
    EXPECT_EQ(store->getInt(game::profile::shipKey(3)), 0);
    EXPECT_EQ(store->getInt(game::profile::capitanKey(7)), 1);
    EXPECT_EQ(store->getInt(game::profile::capitanKey(10)), 1);
    const std::pair<std::string_view, int32_t> hull2[] = {{"maxHp", 90}, {"damage", 8}, {"speed", 3},
                                                          {"cannons", 5}, {"cnippel", 2}};
    // The helper joins hull and stat: upgradeKey(2, "maxHp") must give "Ship2maxHp", saved above
    // as 90.
    for (const auto& [stat, saved] : hull2) EXPECT_EQ(store->getInt(game::profile::upgradeKey(2, stat)), saved) << stat;
    EXPECT_EQ(store->getInt(game::profile::upgradeKey(5, "backMine")), 4);
}

TEST_F(SavedProfile, KeyListsCoverEveryFixedKeyOnce) {
    std::set<std::string> integers;
    // A set would silently swallow a key listed twice; emplace reports false for the second one,
    // which fails here by name.
    for (std::string_view k : keys::kIntegers) EXPECT_TRUE(integers.emplace(k).second) << k;
    // Keys built from a hull or captain number are left out by prefix: "Ship2maxHp" and "Capitan7"
    // go, while "CurShips" and "BigShips" stay because rfind at position 0 matches only the start
    // of the key.
    std::set<std::string> saved;
    for (const auto& [key, value] : kSavedIntegers)
        if (key.rfind("Ship", 0) != 0 && key.rfind("Capitan", 0) != 0) saved.insert(key);
    EXPECT_EQ(integers, saved);
    for (std::string_view k : keys::kFlags) EXPECT_EQ(integers.count(std::string(k)), 1u) << k;
    for (std::string_view k : keys::kDebugFlags) EXPECT_EQ(integers.count(std::string(k)), 1u) << k;
}

TEST_F(SavedProfile, LaunchOnASavedProfileClearsOnlyTheDebugFlags) {
    std::unique_ptr<KeyValueStore> store = KeyValueStore::open(path(), log_);
    ASSERT_NE(store, nullptr);
    eng::Random random(3);
    EXPECT_FALSE(test_support::shippedFirstStart(*store, random)); // an initialised profile is left alone
    game::profile::resetDebugFlags(*store);
    for (const auto& [key, value] : kSavedIntegers) {
        // Sounds and Auto are saved as 1 just like the debug flags, so a reset that cleared too
        // much would show: Exp must go from 1 to 0 while Sounds stays 1.
        const bool debug = key == "Exp" || key == "BigDamage" || key == "BigShips";
        EXPECT_EQ(store->getInt(key), debug ? 0 : value) << key;
    }
    EXPECT_EQ(store->getString("Nickname"), "Player40404");
}

} // namespace
