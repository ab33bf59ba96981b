// The profile against a hostile environment, through the real game binary: a second game on the same
// profile, another program writing the file during a purchase, a folder that cannot be written, and
// profile paths that are no profile.
#include "tests/support/console_child.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test_support::ConsoleChild;
using test_support::TempDir;

struct GameRun {
    int status = -1;    // exit status, -1 when it did not exit normally
    std::string err;    // what it wrote on standard error
};

// The binary with `args` (headless, no console), standard error caught; `env` goes before it.
GameRun runGame(const std::vector<std::string>& args, const fs::path& dir, const std::string& env = "") {
    const fs::path err = dir / "stderr.txt";
    std::string cmd = env + " timeout 120 '" + BROADSIDE_EXE + "' --headless";
    for (const auto& a : args) cmd += " '" + a + "'";
    cmd += " > /dev/null 2> '" + err.string() + "'";
    const int raw = std::system(cmd.c_str());
    GameRun r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(err);
    std::stringstream text;
    text << in.rdbuf();
    r.err = text.str();
    return r;
}

json ask(ConsoleChild& game, const std::string& line) {
    EXPECT_TRUE(game.send(line + "\n"));
    return game.answer();
}

int32_t askInt(ConsoleChild& game, const std::string& key) {
    const json a = ask(game, "kv get " + key);
    EXPECT_TRUE(a.value("ok", false)) << a.dump();
    return a.value("value", -999999);
}

// Reads one integer key straight from the file, as any other program would.
int64_t fileInt(const fs::path& db, const std::string& key) {
    sqlite3* raw = nullptr;
    int64_t value = -999999;
    if (sqlite3_open_v2(db.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(raw, "SELECT ivalue FROM prefs WHERE key = ?1", -1, &s, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            value = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : 0;
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(raw);
    return value;
}

// A game in console mode on `profile`, through its start-up into the hangar.
void startInHangar(ConsoleChild& game) {
    ASSERT_TRUE(game.started());
    const json a = ask(game, "wait Menu 600");
    ASSERT_TRUE(a.value("ok", false)) << a.dump();
    ask(game, "frames 2"); // the shop grids fill on the hangar's first frames
}

// ---------------------------------------------------------------- one game per profile

TEST(ProfileLock, ASecondGameOnTheSameProfileIsRefusedUntilTheFirstDies) {
    TempDir dir;
    const std::string profile = (dir.path() / "profile.db").string();
    {
        ConsoleChild first({"--profile", profile, "--seed", "1"});
        startInHangar(first);

        const GameRun second = runGame({"--frames", "2", "--profile", profile}, dir.path());
        EXPECT_NE(second.status, 0);
        EXPECT_NE(second.err.find("in use by another Broadside"), std::string::npos) << second.err;
        // A profile in memory shares nothing, so a headless test run beside a game is fine.
        EXPECT_EQ(runGame({"--frames", "2", "--profile", ":memory:"}, dir.path()).status, 0);
        EXPECT_TRUE(first.killHard()) << "the lock must go with the process, however it ends";
    }
    const GameRun after = runGame({"--frames", "2", "--profile", profile}, dir.path());
    EXPECT_EQ(after.status, 0) << after.err;
}

// Another program holding the profile's write lock while the hangar buys: the purchase's checks and
// writes are one immediate transaction, so gold can never go negative nor an item be paid twice,
// whatever the other writer does meanwhile.
TEST(ProfileLock, APurchaseWhileAnotherProgramWritesNeverOverspends) {
    TempDir dir;
    const fs::path profile = dir.path() / "profile.db";
    {
        ConsoleChild game({"--profile", profile.string(), "--seed", "2"});
        startInHangar(game);
        ASSERT_TRUE(ask(game, "kv set Gold 600").value("ok", false));
        ASSERT_TRUE(ask(game, "press b_ships").value("ok", false));
        ASSERT_TRUE(ask(game, "press Ship1").value("ok", false)); // 600 gold: just affordable

        // The other program: takes the write lock, spends the gold, and commits a moment after the
        // game was asked to buy, well inside the time the game used to wait for the lock.
        int go[2] = {-1, -1};
        int ready[2] = {-1, -1};
        ASSERT_EQ(::pipe(go), 0);
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t other = ::fork();
        if (other == 0) {
            sqlite3* db = nullptr;
            if (sqlite3_open(profile.c_str(), &db) != SQLITE_OK) ::_exit(2);
            sqlite3_busy_timeout(db, 5000);
            if (sqlite3_exec(db, "BEGIN IMMEDIATE; UPDATE prefs SET ivalue = 0 WHERE key = 'Gold';", nullptr, nullptr,
                             nullptr) != SQLITE_OK)
                ::_exit(3);
            char c = 'r';
            if (::write(ready[1], &c, 1) != 1) ::_exit(4);
            if (::read(go[0], &c, 1) != 1) ::_exit(5);
            ::usleep(300'000);
            ::_exit(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK ? 0 : 6);
        }
        char c = 0;
        ASSERT_EQ(::read(ready[0], &c, 1), 1);
        ASSERT_TRUE(game.send("press ButtonBuy\n"));
        ASSERT_EQ(::write(go[1], &c, 1), 1);
        const json bought = game.answer();
        int status = 0;
        ASSERT_EQ(::waitpid(other, &status, 0), other);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other writer failed: " << status;
        EXPECT_TRUE(bought.value("ok", false)) << bought.dump();
        ask(game, "frames 2");
        EXPECT_GE(askInt(game, "Gold"), 0);
        ASSERT_TRUE(ask(game, "quit").value("ok", false));
        EXPECT_EQ(game.waitExit(), 0);
    }
    const int64_t gold = fileInt(profile, "Gold");
    const int64_t owned = fileInt(profile, "Ship1");
    EXPECT_GE(gold, 0);
    EXPECT_FALSE(owned == 1 && gold != 0) << "bought with gold the other program had spent: " << gold;
    EXPECT_EQ(owned, 0) << "the other program spent the gold first";
}

// ---------------------------------------------------------------- a locked or full disk

// Another program holds the profile's write lock for a while: the game's writes do not wait for it
// (a frame's budget at most), they are kept in memory, seen by the game at once, named on screen, and
// written once the lock is gone.
// Another program holding the profile's write lock, in a process of its own, from when it is told
// to take it until it is told to let go; the lock is gone with the object at the latest.
class WriteLockHolder {
public:
    explicit WriteLockHolder(const fs::path& profile) {
        int release[2] = {-1, -1};
        int locked[2] = {-1, -1};
        if (::pipe(release) != 0 || ::pipe(locked) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            sqlite3* db = nullptr;
            if (sqlite3_open(profile.c_str(), &db) != SQLITE_OK) ::_exit(2);
            sqlite3_busy_timeout(db, 5000);
            if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) ::_exit(3);
            char c = 'l';
            if (::write(locked[1], &c, 1) != 1) ::_exit(4);
            (void)::read(release[0], &c, 1); // a byte, or the test's end closing the pipe
            ::_exit(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK ? 0 : 6);
        }
        ::close(release[0]);
        ::close(locked[1]);
        release_ = release[1];
        char c = 0;
        holding_ = pid_ > 0 && ::read(locked[0], &c, 1) == 1;
        ::close(locked[0]);
    }
    ~WriteLockHolder() { (void)release(); }
    WriteLockHolder(const WriteLockHolder&) = delete;
    WriteLockHolder& operator=(const WriteLockHolder&) = delete;

    bool holding() const { return holding_; }
    // Lets go of the lock and waits for the process; true when it committed and ended cleanly.
    bool release() {
        if (pid_ <= 0) return false;
        const char c = 'r';
        const bool told = ::write(release_, &c, 1) == 1;
        ::close(release_);
        int status = 0;
        const bool reaped = ::waitpid(pid_, &status, 0) == pid_;
        pid_ = -1;
        return told && reaped && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    pid_t pid_ = -1;       // the other program's process
    int release_ = -1;     // a byte written here lets it go
    bool holding_ = false; // it reported the lock taken
};

TEST(SaveTrouble, WritesDuringAnotherProgramsLockAreKeptAndSavedAfterwards) {
    TempDir dir;
    const fs::path profile = dir.path() / "profile.db";
    ConsoleChild game({"--profile", profile.string(), "--seed", "5"});
    startInHangar(game);
    ASSERT_TRUE(ask(game, "kv set Gold 100").value("ok", false));

    WriteLockHolder other(profile);
    ASSERT_TRUE(other.holding());
    const json refused = ask(game, "kv set Gold 260"); // a battle's award, say
    EXPECT_FALSE(refused.value("ok", true)) << "the write did not land, and the console says so";
    EXPECT_EQ(askInt(game, "Gold"), 260) << "kept in memory: the player sees the award";
    ask(game, "frames 2");
    const json notice = ask(game, "get SaveNoticeText.Label.text");
    EXPECT_NE(notice.value("value", "").find("Could not save"), std::string::npos) << notice.dump();
    EXPECT_EQ(fileInt(profile, "Gold"), 100);

    ASSERT_TRUE(other.release()) << "the other program's commit failed";
    ask(game, "frames 150"); // the notice retries each second
    EXPECT_EQ(fileInt(profile, "Gold"), 260) << "written at the next chance";
    ASSERT_TRUE(ask(game, "quit").value("ok", false));
    EXPECT_EQ(game.waitExit(), 0);
}

// A real battle ends while another program holds the write lock for the whole of its end: the
// match's result and the result screen's award cannot reach the file. The game does not wait for the
// lock (it would hang here, the lock is only let go at the end), the player sees the award, the
// notice names the trouble, and once the lock is gone the result and the award are in the file.
TEST(SaveTrouble, ABattlesResultAndAwardDuringAnotherProgramsLockAreWrittenAfterwards) {
    TempDir dir;
    const fs::path profile = dir.path() / "profile.db";
    ConsoleChild game({"--profile", profile.string(), "--seed", "7"});
    startInHangar(game);
    ASSERT_TRUE(ask(game, "kv set Gold 100").value("ok", false));
    ASSERT_TRUE(ask(game, "kv set place 5").value("ok", false)); // a lost match before this one
    ASSERT_EQ(ask(game, "load 1").value("value", ""), "1");
    ask(game, "frames 5");
    const std::string me = ask(game, "get GameManager.GameManager.Character").value("value", "");
    const json ships = ask(game, "list Player").value("value", json::array());
    ASSERT_FALSE(me.empty());
    ASSERT_GT(ships.size(), 1U);
    const int32_t battles = askInt(game, "level_count");
    EXPECT_EQ(fileInt(profile, "level_count"), battles) << "the battle's start was saved before the lock";

    WriteLockHolder other(profile);
    ASSERT_TRUE(other.holding());
    // Every rival sunk: the match is won, its result saved, the result screen loads and pays.
    for (const json& ship : ships) {
        if (ship.is_string() && ship != me) {
            EXPECT_TRUE(ask(game, "call " + ship.dump() + ".Controll.DoDamage 100000").value("ok", false));
        }
    }
    ask(game, "frames 2");
    const json reward = ask(game, "wait Reward 600");
    ASSERT_TRUE(reward.value("ok", false)) << reward.dump();
    ask(game, "frames 3");
    const int32_t gold = askInt(game, "Gold");
    const int32_t kills = askInt(game, "kills");
    EXPECT_EQ(askInt(game, "place"), 1) << "the win, kept in memory";
    EXPECT_GT(gold, 100) << "the award, kept in memory: the player sees it";
    const json notice = ask(game, "get SaveNoticeText.Label.text");
    EXPECT_NE(notice.value("value", "").find("Could not save"), std::string::npos) << notice.dump();
    EXPECT_EQ(fileInt(profile, "Gold"), 100) << "nothing reached the file while the lock was held";
    EXPECT_EQ(fileInt(profile, "place"), 5);

    ASSERT_TRUE(other.release()) << "the other program's commit failed";
    ask(game, "frames 150"); // the notice retries each second of game time
    EXPECT_EQ(fileInt(profile, "place"), 1) << "the result, written at the next chance";
    EXPECT_EQ(fileInt(profile, "kills"), kills);
    EXPECT_EQ(fileInt(profile, "Gold"), gold) << "the award, written at the next chance";
    ASSERT_TRUE(ask(game, "press b_menu").value("ok", false));
    ASSERT_TRUE(ask(game, "wait Menu 60").value("ok", false));
    EXPECT_EQ(askInt(game, "Gold"), gold) << "paid once, whatever the retries";
    ASSERT_TRUE(ask(game, "quit").value("ok", false));
    EXPECT_EQ(game.waitExit(), 0);
    EXPECT_EQ(fileInt(profile, "Gold"), gold);
}

// A small filesystem of its own (tmpfs of 1 MiB), mounted for the test and gone after it; only root
// may mount one.
class SmallDisk {
public:
    explicit SmallDisk(const fs::path& at) : at_(at) {
        fs::create_directory(at_);
        mounted_ = ::geteuid() == 0 &&
                   std::system(("mount -t tmpfs -o size=1m tmpfs '" + at_.string() + "' 2>/dev/null").c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) (void)std::system(("umount '" + at_.string() + "'").c_str());
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return mounted_; }

private:
    fs::path at_;          // the mount point
    bool mounted_ = false; // the filesystem is there
};

// A disk that fills up, for real: writes that cannot land are kept, the notice says "disk full", and
// nothing already saved is lost.
TEST(SaveTrouble, AFullDiskIsNamedOnScreenAndKeepsWhatTheGameHolds) {
    TempDir dir;
    const SmallDisk disk(dir.path() / "disk");
    if (!disk.mounted()) GTEST_SKIP() << "needs root to mount a small filesystem";
    const fs::path profile = dir.path() / "disk" / "profile.db";
    ConsoleChild game({"--profile", profile.string(), "--seed", "6"});
    startInHangar(game);
    ASSERT_TRUE(ask(game, "kv set Gold 321").value("ok", false));
    const std::string text(8000, 'x');
    bool refused = false;
    for (int k = 0; k < 400 && !refused; ++k)
        refused = !ask(game, "kv sets Filler" + std::to_string(k) + " " + text).value("ok", false);
    ASSERT_TRUE(refused) << "the disk never filled";
    ask(game, "frames 2");
    const json notice = ask(game, "get SaveNoticeText.Label.text");
    EXPECT_EQ(notice.value("value", ""), "Could not save: disk full") << notice.dump();
    EXPECT_EQ(askInt(game, "Gold"), 321);
    ask(game, "kv set Gold 400");
    EXPECT_EQ(askInt(game, "Gold"), 400) << "kept in memory while the disk is full";
    EXPECT_TRUE(game.killHard());
    EXPECT_EQ(fileInt(profile, "Gold"), 321) << "what was saved stays saved";
}

// ---------------------------------------------------------------- a folder that cannot be written

// Makes a folder unwritable for everyone, root included: the immutable attribute (chattr +i) as root,
// plain permission bits otherwise. Undone when the object goes, so the folder can be removed.
class UnwritableFolder {
public:
    explicit UnwritableFolder(fs::path dir) : dir_(std::move(dir)) {
        if (::geteuid() == 0) {
            ok_ = std::system(("chattr +i '" + dir_.string() + "' 2>/dev/null").c_str()) == 0;
            immutable_ = ok_;
        } else {
            fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
            ok_ = true;
        }
        // The check that matters: can a file be made there now?
        if (ok_) ok_ = !std::ofstream(dir_ / "probe.tmp").is_open();
    }
    ~UnwritableFolder() {
        if (immutable_) (void)std::system(("chattr -i '" + dir_.string() + "'").c_str());
        else fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::replace);
    }
    UnwritableFolder(const UnwritableFolder&) = delete;
    UnwritableFolder& operator=(const UnwritableFolder&) = delete;
    bool ok() const { return ok_; }

private:
    fs::path dir_;           // the folder
    bool immutable_ = false; // chattr +i was used
    bool ok_ = false;        // the folder really cannot be written
};

struct ReadOnlyCase {
    const char* name; // for the test's name
    bool killed;      // the last game was killed, leaving its write-ahead log beside the profile
};

class ReadOnlyProfile : public ::testing::TestWithParam<ReadOnlyCase> {};

TEST_P(ReadOnlyProfile, ProgressStaysVisibleTheNoticeSaysWhyAndNoPurchaseLooksSaved) {
    TempDir dir;
    const fs::path profile = dir.path() / "profile.db";
    {
        ConsoleChild game({"--profile", profile.string(), "--seed", "3"});
        startInHangar(game);
        ASSERT_TRUE(ask(game, "kv set Gold 700").value("ok", false));
        if (GetParam().killed) {
            ASSERT_TRUE(game.killHard());
        } else {
            ASSERT_TRUE(ask(game, "quit").value("ok", false));
            ASSERT_EQ(game.waitExit(), 0);
        }
    }
    ASSERT_EQ(fs::exists(profile.string() + "-wal") && fs::file_size(profile.string() + "-wal") > 0,
              GetParam().killed);
    {
        UnwritableFolder frozen(dir.path());
        if (!frozen.ok()) GTEST_SKIP() << "cannot make a folder unwritable here (no chattr, or not supported)";
        ConsoleChild game({"--profile", profile.string(), "--seed", "4"});
        startInHangar(game);
        EXPECT_EQ(askInt(game, "Gold"), 700) << "the saved progress, not a blank profile";
        const json notice = ask(game, "get SaveNoticeText.Label.text");
        EXPECT_NE(notice.value("value", "").find("read-only"), std::string::npos) << notice.dump();

        ASSERT_TRUE(ask(game, "press b_capitan").value("ok", false));
        ASSERT_TRUE(ask(game, "press Capitan1").value("ok", false));
        ASSERT_TRUE(ask(game, "press ButtonBuy").value("ok", false));
        ask(game, "frames 2");
        EXPECT_EQ(askInt(game, "Capitan1"), 0) << "a purchase that cannot be saved is refused";
        EXPECT_EQ(askInt(game, "Gold"), 700);
        ASSERT_TRUE(ask(game, "quit").value("ok", false));
        EXPECT_EQ(game.waitExit(), 0);
    }
    EXPECT_EQ(fileInt(profile, "Gold"), 700);
    EXPECT_EQ(fileInt(profile, "Capitan1"), 0);
}

INSTANTIATE_TEST_SUITE_P(Folders, ReadOnlyProfile,
                         ::testing::Values(ReadOnlyCase{"ClosedCleanly", false}, ReadOnlyCase{"LeftoverLog", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- profile paths

struct PathCase {
    const char* name;    // for the test's name
    std::string path;    // as given to --profile ("DIR" stands for the test's folder)
    std::string message; // part of what the game says
};

class ProfilePath : public ::testing::TestWithParam<PathCase> {};

TEST_P(ProfilePath, APathThatCannotBeAProfileIsRefusedWithAClearMessage) {
    TempDir dir;
    fs::create_directory(dir.path() / "folder");
    std::string path = GetParam().path;
    if (const size_t at = path.find("DIR"); at != std::string::npos) path.replace(at, 3, dir.path().string());
    const bool devAnalyticsBefore = fs::exists("/dev/analytics.db");
    const GameRun r = runGame({"--frames", "1", "--profile", path}, dir.path());
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    EXPECT_EQ(fs::exists("/dev/analytics.db"), devAnalyticsBefore) << "nothing made beside a device";
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ProfilePath,
    ::testing::Values(PathCase{"Device", "/dev/null", "is not a regular file"},
                      PathCase{"Folder", "DIR/folder", "is not a regular file (it is a folder)"},
                      PathCase{"MissingFolder", "DIR/none/profile.db", "does not exist"}),
    [](const auto& info) { return std::string(info.param.name); });

// Without HOME the profile must still go somewhere said out loud. Run as an account without a home
// folder ("nobody", through setpriv), from a folder of the test's own, so nothing lands in a real home.
TEST(ProfilePath, WithoutHomeTheGameSaysWhereTheProfileGoes) {
    if (::geteuid() != 0 || std::system("command -v setpriv > /dev/null") != 0)
        GTEST_SKIP() << "needs root and setpriv to run as an account without a home folder";
    TempDir dir;
    fs::permissions(dir.path(), fs::perms::all, fs::perm_options::replace);
    const std::string env = "cd '" + dir.path().string() +
                            "' && env -u HOME -u XDG_DATA_HOME setpriv --reuid=65534 --regid=65534 --clear-groups";
    const GameRun r = runGame({"--frames", "1"}, dir.path(), env);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("HOME is not set, so the profile is kept in"), std::string::npos) << r.err;
}

} // namespace
