/*
 * Runs first-start initialisation and the debug-flag reset against a real key-value store and
 * compares whole sets of stored keys as well as values, so a stray or missing key shows up. The
 * fixture gives its tests a store in a private folder and a generator with a fixed seed, while the
 * expected keys and upgrade numbers are spelt out by hand. The last test instead forks a child per
 * round, kills it at a chosen moment and reopens its file to find a whole profile or none.
 */
#include "game/profile/profile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using eng::KeyValueStore;
namespace profile = game::profile;

// Keeps only the key names, as a set, so comparisons ignore row order and fail on extra keys as
// well as missing ones.
std::set<std::string> keysOf(const KeyValueStore& store) {
    std::set<std::string> keys;
    for (const auto& row : store.dump()) keys.insert(row.first);
    return keys;
}

// Every key a first start writes, spelled out independently of the key helpers.
std::set<std::string> firstStartKeys() {
    // Comes to 59 keys: these 6, then 7 for each of 6 hulls (the hull itself and its six stats),
    // then 11 captains numbered 0 to 10.
    std::set<std::string> keys = {"firstStart12", "level_count", "StartCounts", "Nickname", "Auto", "Gold"};
    for (int hull = 0; hull < 6; ++hull) {
        keys.insert("Ship" + std::to_string(hull));
        for (const char* stat : {"maxHp", "damage", "speed", "cannons", "cnippel", "backMine"})
            keys.insert("Ship" + std::to_string(hull) + stat);
    }
    for (int captain = 0; captain <= 10; ++captain) keys.insert("Capitan" + std::to_string(captain));
    return keys;
}

// The starting upgrade table as the hangar ships it, spelt out: six per hull in kStatNames order.
const std::vector<int32_t> kStartingUpgrades = {0,   0, 0, 1, 0, 0, 30,  4,  0, 2, 0, 0, 80,  6,  0, 2, 0, 0,
                                                130, 8, 0, 3, 0, 0, 180, 10, 0, 4, 0, 0, 250, 10, 0, 4, 0, 0};

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "profile-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        store_ = KeyValueStore::open((dir_ / "save.db").string(), log_);
        ASSERT_NE(store_, nullptr);
    }
    void TearDown() override {
        // The store is closed before its folder is deleted, so no open file is left under the
        // removal.
        store_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    fs::path dir_;                         // private folder for this test
    eng::Log log_;                         // receives the store's lines
    std::unique_ptr<KeyValueStore> store_; // a real file-backed store
    eng::Random random_{12345};            // fixed seed: nicknames repeat run to run
};

TEST(ProfileKeys, NamesFollowTheSaveFormat) {
    EXPECT_EQ(profile::shipKey(0), "Ship0");
    EXPECT_EQ(profile::shipKey(5), "Ship5");
    EXPECT_EQ(profile::capitanKey(10), "Capitan10");
    EXPECT_EQ(profile::upgradeKey(3, "cannons"), "Ship3cannons");
    // Index 5 must be backMine because the upgrade table is read by position: the sixth number of
    // a hull's group belongs to the sixth stat name.
    EXPECT_EQ(profile::upgradeKey(0, profile::kStatNames[5]), "Ship0backMine");
}

TEST_F(ProfileTest, FirstStartWritesTheStartingProfileAndNothingElse) {
    ASSERT_TRUE(profile::firstStartInit(*store_, random_, kStartingUpgrades));
    EXPECT_EQ(keysOf(*store_), firstStartKeys());
    // The set comparison already excludes these; naming them makes a failure say which key
    // appeared.
    for (const char* absent : {"Sounds", "CurShips", "CurCapitan", "TutorMenu", "place", "kills"})
        EXPECT_EQ(keysOf(*store_).count(absent), 0u) << absent;

    EXPECT_EQ(store_->getInt("firstStart12"), 1);
    // A missing key also reads 0, so the zeros checked from here on prove a written value only
    // together with the key comparison above.
    EXPECT_EQ(store_->getInt("Gold"), 0);
    EXPECT_EQ(store_->getInt("StartCounts"), 0);
    for (int hull = 0; hull < profile::kHullCount; ++hull)
        EXPECT_EQ(store_->getInt(profile::shipKey(hull)), hull == 0 ? 1 : 0) << hull;
    for (int captain = 0; captain < profile::kCaptainCount; ++captain)
        EXPECT_EQ(store_->getInt(profile::capitanKey(captain)), captain == 0 ? 1 : 0) << captain;

    // A value sits in the table at hull * 6 + stat: Ship3damage is 3 * 6 + 1 = 19, which holds 8,
    // and Ship4cannons is 4 * 6 + 3 = 27, which holds 4.
    const std::pair<const char*, int32_t> upgrades[] = {
        {"Ship0cannons", 1}, {"Ship0maxHp", 0}, {"Ship1maxHp", 30}, {"Ship1damage", 4}, {"Ship2maxHp", 80},
        {"Ship3cannons", 3}, {"Ship3damage", 8}, {"Ship4damage", 10}, {"Ship4cannons", 4}, {"Ship5maxHp", 250},
        {"Ship5speed", 0},   {"Ship5cnippel", 0}, {"Ship5backMine", 0},
    };
    for (const auto& [key, value] : upgrades) EXPECT_EQ(store_->getInt(key), value) << key;

    const std::string nickname = store_->getString("Nickname");
    // Six letters of "Player" plus five digits make 11. These checks are fatal so that the stoi
    // calls below only ever see digits.
    ASSERT_EQ(nickname.size(), 11u) << nickname;
    ASSERT_EQ(nickname.substr(0, 6), "Player");
    const std::string digits = nickname.substr(6);
    ASSERT_EQ(digits.find_first_not_of("0123456789"), std::string::npos) << nickname;
    EXPECT_GE(std::stoi(digits), 32341);
    // One less than the upper bound 99898 passed to range in the replay test, since that bound
    // itself is never drawn.
    EXPECT_LE(std::stoi(digits), 99897);
}

TEST_F(ProfileTest, AShortOrNegativeUpgradeTableStartsTheRestAtZero) {
    std::vector<int32_t> table(kStartingUpgrades.begin(), kStartingUpgrades.begin() + 8); // hull 0, two of hull 1
    // Index 1 is hull 0's damage, so Ship0damage must come out as 0 and not -40.
    table[1] = -40;
    ASSERT_TRUE(profile::firstStartInit(*store_, random_, table));
    EXPECT_EQ(keysOf(*store_), firstStartKeys()); // every key is still written
    EXPECT_EQ(store_->getInt("Ship0cannons"), 1);
    EXPECT_EQ(store_->getInt("Ship0damage"), 0);
    EXPECT_EQ(store_->getInt("Ship1maxHp"), 30);
    EXPECT_EQ(store_->getInt("Ship1damage"), 4);
    // Ship1cannons would be index 9, past the 8 entries given. The full table holds 2 there, so
    // reading 0 shows the value was not taken from elsewhere.
    EXPECT_EQ(store_->getInt("Ship1cannons"), 0);
    EXPECT_EQ(store_->getInt("Ship5maxHp"), 0);
}

TEST_F(ProfileTest, NicknameIsTheOneDrawFromTheGivenRandom) {
    ASSERT_TRUE(profile::firstStartInit(*store_, random_, kStartingUpgrades));
    // Seeded like random_, so its first draw matches only if initialisation takes the nickname
    // from its own first draw; any earlier draw would shift the result.
    eng::Random replay{12345};
    EXPECT_EQ(store_->getString("Nickname"), "Player" + std::to_string(replay.range(32341, 99898)));

    eng::Log log;
    auto other = KeyValueStore::open(":memory:", log);
    eng::Random sameSeed{12345};
    ASSERT_TRUE(profile::firstStartInit(*other, sameSeed, kStartingUpgrades));
    EXPECT_EQ(other->getString("Nickname"), store_->getString("Nickname"));
}

TEST_F(ProfileTest, LaterLaunchesKeepTheProfileAndOnlyClearDebugFlags) {
    ASSERT_TRUE(profile::firstStartInit(*store_, random_, kStartingUpgrades));
    // Each value set here differs from what a first start writes (Gold 0, Ship3 0, Capitan7 0,
    // Ship0cannons 1), so a second initialisation that overwrote the profile would be noticed.
    store_->setInt("Gold", 5400);
    store_->setInt("Ship3", 1);
    store_->setInt("Capitan7", 1);
    store_->setString("Nickname", "Ahab");
    store_->setInt("Ship0cannons", 3);
    store_->setInt("Sounds", 1);
    for (const char* flag : {"Exp", "BigDamage", "BigShips"}) store_->setInt(flag, 1);
    auto before = store_->dump();

    profile::resetDebugFlags(*store_);
    EXPECT_FALSE(profile::firstStartInit(*store_, random_, kStartingUpgrades));

    // dump gives values as text, hence "0". Only the three flags are altered in the snapshot, so
    // any other changed, added or lost row fails the comparison.
    for (auto& [key, value] : before)
        if (key == "Exp" || key == "BigDamage" || key == "BigShips") value = "0";
    EXPECT_EQ(store_->dump(), before);
}

TEST_F(ProfileTest, DebugFlagsAreWrittenEvenOnAFreshStore) {
    profile::resetDebugFlags(*store_);
    EXPECT_EQ(keysOf(*store_), (std::set<std::string>{"BigDamage", "BigShips", "Exp"}));
    // The flags are not the first-start marker: initialisation still runs.
    EXPECT_TRUE(profile::firstStartInit(*store_, random_, kStartingUpgrades));
    EXPECT_EQ(store_->getInt("Ship0"), 1);
}

// Any failed write dooms the store's transaction; a doomed one stands in here for a full disk.
TEST_F(ProfileTest, AnUnsavedInitialisationReportsFalseAndIsRetriedNextLaunch) {
    auto tx = store_->transaction();
    { auto abandoned = store_->transaction(); } // dooms the outer transaction
    EXPECT_FALSE(profile::firstStartInit(*store_, random_, kStartingUpgrades)); // every write it makes is refused
    // Has to come before the retry: it ends the doomed transaction, which would otherwise still be
    // open around the second call and refuse its writes too.
    EXPECT_FALSE(tx.commit());
    // The marker must be absent as well, because a stored 1 would make the next launch skip
    // initialisation.
    EXPECT_EQ(store_->getInt("firstStart12"), 0);
    EXPECT_TRUE(keysOf(*store_).empty());
    EXPECT_TRUE(profile::firstStartInit(*store_, random_, kStartingUpgrades));
    EXPECT_EQ(store_->getInt("Ship0"), 1);
}

// A kill anywhere in initialisation must never leave the first-start marker without the starting hull:
// the profile is either untouched or complete. Kills land at spread-out moments after the store opened,
// from before the first write to after the commit (a save's sync takes a few hundred microseconds).
TEST_F(ProfileTest, KilledInitialisationIsAllOrNothing) {
    // Closed before the first fork, so no child inherits the fixture's open store.
    store_.reset();
    const int pauseMicros[] = {0, 20, 50, 100, 150, 200, 250, 300, 400, 500, 650, 800, 1000, 1500, 3000};
    for (size_t round = 0; round < std::size(pauseMicros); ++round) {
        SCOPED_TRACE(pauseMicros[round]);
        const std::string path = (dir_ / ("init" + std::to_string(round) + ".db")).string();
        // The child sends one byte once its store is open, so the pause is measured from that
        // moment and not from the fork, whose cost varies.
        int fds[2] = {-1, -1};
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            eng::Log log;
            auto store = KeyValueStore::open(path, log);
            const char opened = 1;
            // _exit skips the exit handlers and buffered output copied from the test process.
            // Codes 3 and 4 tell a failed open or signal from a failed initialisation.
            if (!store || write(fds[1], &opened, 1) != 1) _exit(3);
            eng::Random random(round);
            if (!profile::firstStartInit(*store, random, kStartingUpgrades)) _exit(4);
            for (;;) pause(); // wait for the kill, so every round ends the same way
        }
        // Without this the parent's own write end would keep the pipe open, and read would block
        // forever if the child died before sending its byte; now it returns 0 and ready is false.
        close(fds[1]);
        char opened = 0;
        const bool ready = read(fds[0], &opened, 1) == 1;
        if (ready) usleep(static_cast<useconds_t>(pauseMicros[round]));
        // SIGKILL cannot be caught, so the child gets no chance to commit, roll back or close. The
        // pid stays valid until waitpid reaps it, even if the child has already exited.
        kill(pid, SIGKILL);
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(ready && WIFSIGNALED(status)) << "the child failed on its own";

        eng::Log log;
        auto store = KeyValueStore::open(path, log);
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->movedAsidePath(), "");
        const std::set<std::string> keys = keysOf(*store);
        // A marker with fewer than the full key set fails the first branch, and keys without a
        // marker fail the second, so no half-written state can pass.
        if (store->getInt("firstStart12") == 1) {
            EXPECT_EQ(store->getInt("Ship0"), 1);
            EXPECT_EQ(keys, firstStartKeys());
        } else {
            EXPECT_TRUE(keys.empty());
            eng::Random random(1);
            EXPECT_TRUE(profile::firstStartInit(*store, random, kStartingUpgrades)); // the next launch completes it
        }
    }
}

} // namespace
