/*
 * Checks a persistent key-value store built on SQLite, from plain integer and string round trips
 * up to a process killed in the middle of its writes. The file-based tests run in a private
 * temporary folder and often open several stores on one path, so that a value is judged by what
 * another connection, another process or a later open reads back. Plain SQLite connections play
 * the outside program that edits the same table. Steps that would disturb the test process, such
 * as resource limits, dropped privileges or SIGKILL, happen in forked children, which report
 * through an exit code or a pipe. Scope matters throughout: a store is usually closed by its block
 * or by reset() before the file is reopened, copied or deleted.
 */
#include "engine/store/key_value_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <set>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using eng::KeyValueStore;

// The two ends of the integer range the store can hold. Numbers beyond them, put in the table from
// outside, are expected to read as the nearer end.
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// Reads the whole file in binary, so bytes compare exactly. A file that can't be opened gives an
// empty string, which then fails a comparison with non-empty content.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces whatever the file held. The stream closes at the end of the function, so the bytes are
// written out before a caller opens a store on the path.
void writeBytes(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs SQL on the file with a plain connection, as an outside tool or another program would.
void rawExec(const fs::path& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    // The message is copied before sqlite3_free releases it, and the connection is closed before
    // the result is asserted, so a failing statement leaves no open handle or lock on the file.
    // sqlite3_free accepts null, which is what `error` stays on success.
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

// Runs `body` in a forked child and returns its exit code (-1 if it did not exit normally). The child
// leaves through _exit so it never runs the parent's destructors or test framework teardown.
int inChild(const std::function<int()>& body) {
    // An exit status carries only 8 bits, so the bodies return small codes, 0 for success and a
    // different number for each step that can fail. A child ended by a signal has no exit code and
    // shows as -1.
    const pid_t pid = fork();
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Gives each test its own folder, save path and log. Nothing is opened in SetUp, because several
// tests must prepare the file or fork before the first store exists.
class StoreFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the unique name over the X characters in place, so it needs a mutable
        // buffer, and the string holds the real folder name afterwards.
        std::string pattern = (fs::temp_directory_path() / "kvstore-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        path_ = (dir_ / "save.db").string();
    }
    void TearDown() override {
        std::error_code ec;
        // Write permission comes back first, since a test may have taken it from the folder and
        // its entries could not be deleted without it. The error_code overloads keep a failed
        // cleanup from throwing.
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir_, ec);
    }
    // Each call makes a separate connection to the same file. The result is null when the store
    // can't be opened, so callers check it before use.
    std::unique_ptr<KeyValueStore> openStore() { return KeyValueStore::open(path_, log_); }
    // Files in the folder other than the save and its companions: where moved-aside saves end up.
    std::vector<std::string> asideFiles() const {
        // The match is on a part of the name, so a companion moved along with a save, such as one
        // ending in "-wal", is listed as well.
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(dir_))
            if (entry.path().filename().string().find(".unreadable-") != std::string::npos)
                out.push_back(entry.path().string());
        return out;
    }

    fs::path dir_;     // private folder for this test
    std::string path_; // the save file inside it
    eng::Log log_;     // receives the store's lines
};

// ---- values ----------------------------------------------------------------------------------------

TEST_F(StoreFileTest, IntegersRoundTripInMemoryAndThroughAReopenedFile) {
    const int32_t values[] = {kMin, kMin + 1, -1, 0, 1, 32341, kMax - 1, kMax};
    auto memory = KeyValueStore::open(":memory:", log_);
    ASSERT_NE(memory, nullptr);
    {
        // The inner block closes this store before the file is opened again, so the later reads
        // come from what was saved and not from the connection that wrote it.
        auto file = openStore();
        ASSERT_NE(file, nullptr);
        for (int32_t v : values) {
            const std::string key = "int" + std::to_string(v);
            EXPECT_TRUE(memory->setInt(key, v));
            EXPECT_TRUE(file->setInt(key, v));
            EXPECT_EQ(memory->getInt(key), v);
        }
    }
    auto reopened = openStore();
    ASSERT_NE(reopened, nullptr);
    for (int32_t v : values) EXPECT_EQ(reopened->getInt("int" + std::to_string(v)), v) << v;
}

TEST_F(StoreFileTest, ArbitraryBytesRoundTripAsKeysAndValues) {
    // Covers the empty string, SQL quotes, printf and bind-parameter marks, control characters,
    // multi-byte and malformed UTF-8, and a text of 102403 bytes, longer than any single database
    // page.
    const std::string cases[] = {
        "",
        "it's \"quoted\"; DROP TABLE prefs; --",
        "%s %n ?1 :key @x $y \\ \t\r\n",
        "\xF0\x9F\x9A\xA2\xE2\x9A\x93 sail \xF0\x9F\x8F\xB4\xE2\x80\x8D\xE2\x98\xA0\xEF\xB8\x8F",
        "\xD8\xB3\xD9\x81\xD9\x8A\xD9\x86\xD8\xA9 \xD8\xAD\xD8\xB1\xD8\xA8\xD9\x8A\xD8\xA9",
        "\xFF\xFE\xC3\x28\x80\xED\xA0\x80 broken utf-8",
        std::string(100 * 1024, 'w') + "end",
    };
    {
        auto store = openStore();
        ASSERT_NE(store, nullptr);
        for (const std::string& text : cases) {
            // Each text is used once as a value and once as a key. No case starts with "v:", so
            // the two uses can't collide, and the 7 cases must leave exactly 14 rows in the
            // listing below.
            EXPECT_TRUE(store->setString("v:" + text, text));
            EXPECT_TRUE(store->setString(text, "key:" + text));
            EXPECT_EQ(store->getString("v:" + text), text);
        }
    }
    auto reopened = openStore();
    ASSERT_NE(reopened, nullptr);
    for (const std::string& text : cases) {
        EXPECT_EQ(reopened->getString("v:" + text), text) << text.substr(0, 40);
        EXPECT_EQ(reopened->getString(text), "key:" + text) << text.substr(0, 40);
    }
    // Nothing was cut at a quote or a bad byte, which would have merged keys.
    EXPECT_EQ(reopened->dump().size(), 2 * std::size(cases));
}

// Reading an absent key is not an error and doesn't create it: the listing is still empty after
// three reads, one of them of the empty key.
TEST(StoreValues, MissingKeysReadZeroAndEmpty) {
    eng::Log log;
    auto store = KeyValueStore::open(":memory:", log);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getInt("Gold"), 0);
    EXPECT_EQ(store->getString("Nickname"), "");
    EXPECT_EQ(store->getInt(""), 0);
    EXPECT_TRUE(store->dump().empty());
}

// Writing one type clears the other, so a read of the wrong type gives 0 or "" and never an older
// value left behind from before the switch.
TEST(StoreValues, AKeyHoldsOneTypeAtATime) {
    eng::Log log;
    auto store = KeyValueStore::open(":memory:", log);
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(store->setInt("k", 77));
    EXPECT_EQ(store->getString("k"), "");
    ASSERT_TRUE(store->setString("k", "123"));
    EXPECT_EQ(store->getInt("k"), 0); // text that looks numeric is still text
    EXPECT_EQ(store->getString("k"), "123");
    ASSERT_TRUE(store->setInt("k", -5));
    EXPECT_EQ(store->getInt("k"), -5);
    EXPECT_EQ(store->getString("k"), "");
    // An empty value must still replace the integer (a null pointer must not bind as SQL NULL).
    ASSERT_TRUE(store->setString("k", std::string_view{}));
    EXPECT_EQ(store->getInt("k"), 0);
    const auto rows = store->dump();
    // Four writes went to the same key, and one row must remain. A second row would mean that
    // changing the type adds an entry instead of replacing it.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], std::make_pair(std::string("k"), std::string("")));
}

TEST(StoreValues, DumpListsEveryKeySortedByBytesWithValuesAsText) {
    eng::Log log;
    auto store = KeyValueStore::open(":memory:", log);
    ASSERT_NE(store, nullptr);
    store->setInt("b", 2);
    store->setString("a", "x y");
    store->setInt("c", kMin);
    store->setString("\xFF", "high byte");
    store->setInt("B", 9);
    // Order is by unsigned byte value: "B" (0x42) comes before "a" (0x61), and 0xFF comes last,
    // where a signed comparison would put it first.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"B", "9"}, {"a", "x y"}, {"b", "2"}, {"c", "-2147483648"}, {"\xFF", "high byte"}};
    EXPECT_EQ(store->dump(), expected);
}

// The name ":memory:" gives every open its own database, so tests that use it share no state even
// within one process.
TEST(StoreValues, InMemoryStoresAreIndependent) {
    eng::Log log;
    auto first = KeyValueStore::open(":memory:", log);
    auto second = KeyValueStore::open(":memory:", log);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    first->setInt("Gold", 10);
    EXPECT_EQ(second->getInt("Gold"), 0);
}

TEST_F(StoreFileTest, OutsideEditsOutsideInt32ReadClampedNeverUndefined) {
    {
        auto store = openStore(); // creates our table
        ASSERT_NE(store, nullptr);
    }
    // The values go in by position as key, ivalue, svalue. SQLite column types are only a
    // preference, so an outside program can leave reals, text or blobs in the integer column.
    rawExec(path_, "INSERT INTO prefs VALUES('huge', 1000000000000, NULL), ('tiny', -1000000000000, NULL),"
                   "('edge', 2147483648, NULL), ('real', 3.9, NULL), ('negreal', -3.9, NULL),"
                   "('bigreal', 1e300, NULL), ('negbigreal', -1e300, NULL), ('words', 'lots', NULL),"
                   "('blob', x'0102', NULL), ('textnum', NULL, NULL),"
                   "('hugetext', '99999999999999999999999999', NULL), ('both', 5, 'five')");
    rawExec(path_, "UPDATE prefs SET ivalue = '  -12  ' WHERE key = 'textnum'");
    auto store = openStore();
    ASSERT_NE(store, nullptr);
    // Reals lose their fraction toward zero (3.9 gives 3, -3.9 gives -3), and out-of-range numbers
    // clamp: 2147483648 is one above the maximum and reads as 2147483647. Words and blobs read 0,
    // padded numeric text reads as its number, and a row with both columns filled still reads its
    // integer.
    const std::pair<const char*, int32_t> cases[] = {
        {"huge", kMax}, {"tiny", kMin}, {"edge", kMax}, {"real", 3}, {"negreal", -3}, {"bigreal", kMax},
        {"negbigreal", kMin}, {"words", 0}, {"blob", 0}, {"textnum", -12}, {"hugetext", kMax}, {"both", 5},
    };
    for (const auto& [key, expected] : cases) EXPECT_EQ(store->getInt(key), expected) << key;
    for (const auto& [key, value] : store->dump()) {
        if (key == "huge") {
            EXPECT_EQ(value, std::to_string(kMax)); // the listing shows what the game reads
        }
    }
}

// ---- sharing one file ------------------------------------------------------------------------------

TEST_F(StoreFileTest, TwoInstancesOnOneFileSeeEachOthersWrites) {
    // Both stores stay open for the whole test, so each read must pick up commits the other
    // connection made after this one was opened.
    auto first = openStore();
    auto second = openStore();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(first->setInt("Gold", 120));
    EXPECT_EQ(second->getInt("Gold"), 120);
    ASSERT_TRUE(second->setString("Nickname", "Ahab"));
    EXPECT_EQ(first->getString("Nickname"), "Ahab");
    ASSERT_TRUE(first->setInt("Gold", 121)); // a fresh read snapshot every time, never a stale one
    EXPECT_EQ(second->getInt("Gold"), 121);
}

TEST_F(StoreFileTest, AWriteByAnotherProcessIsReadBack) {
    // The child opens its own store after the fork, because a SQLite connection must not be
    // carried into a forked process. The parent holds none at this point and opens its own only
    // after the child has ended.
    const int code = inChild([this] {
        eng::Log log;
        auto store = KeyValueStore::open(path_, log);
        if (!store) return 10;
        // && binds tighter than ?:, so the result is 0 only if both writes succeeded.
        return store->setInt("Gold", 4242) && store->setString("Nickname", "Drake") ? 0 : 11;
    });
    ASSERT_EQ(code, 0);
    auto store = openStore();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getInt("Gold"), 4242);
    EXPECT_EQ(store->getString("Nickname"), "Drake");
}

// ---- change stamp ----------------------------------------------------------------------------------

// What a once-a-frame reader keeps: the values of a few keys, read again only when the stamp moved.
struct KeptReads {
    // Needed because no stamp value is set aside to mean "nothing read yet": without it, a store
    // whose first stamp is 0 would look unchanged, and the empty list would be returned.
    bool kept = false;            // values hold what was read at stamp
    uint64_t stamp = 0;           // the store's stamp then
    std::vector<int32_t> values;  // one per key
    // The stamp is asked for before the values are read. A commit landing in between then moves
    // the stamp at a later frame and causes another read, whereas the reverse order could file old
    // values under a new stamp. The keys themselves are not compared, so a reader must pass the
    // same store and list each time. The returned reference shows the newest values only until the
    // next call changes them.
    const std::vector<int32_t>& read(const KeyValueStore& store, uint64_t frame, const std::vector<std::string>& keys) {
        const uint64_t now = store.changeStamp(frame);
        if (kept && now == stamp) return values;
        values.clear();
        for (const std::string& k : keys) values.push_back(store.getInt(k));
        stamp = now;
        kept = true;
        return values;
    }
};

TEST_F(StoreFileTest, ChangeStampMovesAtEveryOwnWriteAndTransactionEndWithinAnEpoch) {
    auto store = openStore();
    ASSERT_NE(store, nullptr);
    // The frame number stays the same throughout, so a stamp that moves here moved because of this
    // store's own actions and not because a new epoch began.
    const uint64_t frame = 7;
    uint64_t last = store->changeStamp(frame);
    EXPECT_EQ(store->changeStamp(frame), last) << "nothing happened";
    // Rewriting an equal value counts as a change too. So does a dropped transaction: a reader
    // that cached the pending 99 inside it has to read again once the rollback restores 6.
    const std::vector<std::pair<std::string, std::function<void()>>> steps = {
        {"setInt", [&] { store->setInt("Gold", 5); }},
        {"setString", [&] { store->setString("Nick", "Ahab"); }},
        {"same value again", [&] { store->setInt("Gold", 5); }},
        {"committed transaction", [&] {
             auto tx = store->transaction();
             store->setInt("Gold", 6);
             tx.commit();
         }},
        {"dropped transaction", [&] {
             auto tx = store->transaction();
             store->setInt("Gold", 99);
         }},
    };
    for (const auto& [name, step] : steps) {
        step();
        const uint64_t now = store->changeStamp(frame);
        EXPECT_NE(now, last) << name;
        last = now;
    }
    EXPECT_EQ(store->getInt("Gold"), 6);
}

TEST_F(StoreFileTest, AnotherConnectionsCommitMovesTheStampFromTheNextEpoch) {
    auto mine = openStore();
    auto theirs = openStore();
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(theirs, nullptr);
    // The argument is the epoch. The store looks for commits by other connections once per epoch,
    // so a foreign change shows at the first ask with a new number, and repeated asks within a
    // frame stay cheap.
    const uint64_t before = mine->changeStamp(1);
    ASSERT_TRUE(theirs->setInt("Gold", 300));
    EXPECT_EQ(mine->changeStamp(1), before) << "within one epoch the ask is not repeated";
    const uint64_t after = mine->changeStamp(2);
    EXPECT_NE(after, before);
    EXPECT_EQ(mine->changeStamp(3), after) << "nothing new committed";
    rawExec(path_, "UPDATE prefs SET ivalue = 301 WHERE key = 'Gold'"); // an outside tool
    // Epoch 4 is the first one asked after the outside update, so the change must show here even
    // though it did not come through a KeyValueStore.
    EXPECT_NE(mine->changeStamp(4), after);
    EXPECT_EQ(mine->getInt("Gold"), 301);
}

// Seeded writes through two stores on one file and an outside connection, a few a frame: what a
// reader keeps by the stamp must be, every frame, what reading afresh gives.
TEST_F(StoreFileTest, ReadsKeptByTheStampMatchFreshReadsEveryFrame) {
    auto reader = openStore();
    auto other = openStore();
    ASSERT_NE(reader, nullptr);
    ASSERT_NE(other, nullptr);
    const std::vector<std::string> keys = {"Gold", "Ship0maxHp", "Ship0damage"};
    // The fixed seed repeats the same sequence of writes on each run with the same standard
    // library, so a failing frame can be reproduced.
    std::mt19937 rng(15);
    // Values 0 to 3 pick a kind of write, while 4 and 5 fall to the default. About a third of the
    // frames are therefore quiet, which exercises the path where the kept values are returned
    // without a read.
    std::uniform_int_distribution<int> who(0, 5);
    std::uniform_int_distribution<int> value(-5, 500);
    std::uniform_int_distribution<size_t> key(0, keys.size() - 1);
    KeptReads kept;
    for (uint64_t frame = 1; frame <= 300; ++frame) {
        // Writes between frames, as the hangar pilot, the console or another program would make them.
        switch (who(rng)) {
        case 0: reader->setInt(keys[key(rng)], value(rng)); break;
        case 1: other->setInt(keys[key(rng)], value(rng)); break;
        case 2: rawExec(path_, "INSERT OR REPLACE INTO prefs(key, ivalue, svalue) VALUES('" + keys[key(rng)] + "', " +
                                   std::to_string(value(rng)) + ", NULL)"); break;
        case 3: {
            auto tx = reader->transaction();
            reader->setInt(keys[key(rng)], value(rng));
            // An odd draw leaves the transaction to be dropped at the end of the block, so
            // rollbacks are mixed in with commits.
            if (value(rng) % 2 == 0) tx.commit();
            break;
        }
        default: break; // a quiet frame
        }
        // These reads bypass the stamp and serve as the reference. They run on the same connection
        // as the kept ones, so a difference can only come from a stamp that failed to move.
        std::vector<int32_t> fresh;
        for (const std::string& k : keys) fresh.push_back(reader->getInt(k));
        ASSERT_EQ(kept.read(*reader, frame, keys), fresh) << "frame " << frame;
        // A write through the reader itself within the frame shows at once.
        if (frame % 7 == 0) {
            // The kept values were already taken in this frame, at 7, 14 and so on. Asking again
            // with the same epoch proves that an own write isn't hidden until the next frame.
            reader->setInt("Gold", static_cast<int32_t>(frame));
            ASSERT_EQ(kept.read(*reader, frame, keys)[0], static_cast<int32_t>(frame)) << "frame " << frame;
        }
    }
}

// ---- transactions ----------------------------------------------------------------------------------

TEST_F(StoreFileTest, CommittedTransactionLandsAndDroppedOneLeavesNothing) {
    auto store = openStore();
    auto other = openStore();
    ASSERT_NE(store, nullptr);
    ASSERT_NE(other, nullptr);
    store->setInt("Gold", 100);
    {
        // The transaction belongs to the store it came from: setInt and setString calls on that
        // store join it while `tx` lives, and the end of the block rolls back whatever was not
        // committed.
        auto tx = store->transaction();
        store->setInt("Gold", 40);
        store->setInt("Ship3", 1);
        store->setString("Nickname", "Buyer");
        EXPECT_EQ(store->getInt("Gold"), 40);   // the writer sees its own pending writes
        EXPECT_EQ(other->getInt("Gold"), 100);  // nobody else does until commit
        EXPECT_TRUE(tx.commit());
    }
    EXPECT_EQ(other->getInt("Gold"), 40);
    EXPECT_EQ(other->getInt("Ship3"), 1);
    {
        auto tx = store->transaction();
        store->setInt("Gold", 0);
        store->setInt("Ship4", 1);
        store->setString("Nickname", "Thief");
    } // dropped without commit
    // Both connections are checked, since the writer could see the dropped values while they were
    // pending and must be back at the committed ones. The three rows are Gold, Ship3 and Nickname.
    for (KeyValueStore* s : {store.get(), other.get()}) {
        EXPECT_EQ(s->getInt("Gold"), 40);
        EXPECT_EQ(s->getString("Nickname"), "Buyer");
        EXPECT_EQ(s->dump().size(), 3u); // "Ship4" never appeared
    }
    EXPECT_TRUE(store->setInt("after", 1)); // the store is usable outside transactions again
    EXPECT_EQ(other->getInt("after"), 1);
}

TEST_F(StoreFileTest, MovedTransactionStillCommitsOnce) {
    auto store = openStore();
    ASSERT_NE(store, nullptr);
    auto tx = store->transaction();
    store->setInt("Gold", 5);
    // The move hands over the duty to commit or roll back. The emptied `tx` is destroyed at the
    // end of the test and must do nothing then.
    KeyValueStore::Transaction moved = std::move(tx);
    EXPECT_TRUE(moved.commit());
    EXPECT_FALSE(moved.commit()); // a second commit is not another save
    // Both transaction objects are still alive here, so a new connection reading 5 shows that the
    // data landed at commit() and not when a destructor ran.
    EXPECT_EQ(openStore()->getInt("Gold"), 5);
}

TEST(StoreTransactions, ANestedBeginIsLoggedAndJoinsTheOuterOne) {
    eng::Log log;
    auto store = KeyValueStore::open(":memory:", log);
    ASSERT_NE(store, nullptr);
    {
        auto outer = store->transaction();
        store->setInt("a", 1);
        {
            auto inner = store->transaction();
            store->setInt("b", 2);
            EXPECT_TRUE(inner.commit()); // healthy so far, but lands only with the outer one
        }
        EXPECT_TRUE(log.contains("transaction was begun while another is open"));
    } // outer dropped: the inner "commit" must not have saved anything on its own
    // Both "a" and "b" are gone. The inner commit returned true, yet the outer rollback took its
    // write along.
    EXPECT_TRUE(store->dump().empty());
    {
        // The opposite case: an inner transaction dropped without commit spoils the outer one.
        // Later writes are refused and the outer commit returns false, so "a" isn't saved without
        // the part that was given up.
        auto outer = store->transaction();
        store->setInt("a", 1);
        { auto inner = store->transaction(); store->setInt("b", 2); } // inner dropped
        EXPECT_FALSE(store->setInt("c", 3));
        EXPECT_FALSE(outer.commit());
    }
    EXPECT_TRUE(store->dump().empty());
    auto tx = store->transaction(); // and a fresh transaction works after all that
    store->setInt("a", 1);
    EXPECT_TRUE(tx.commit());
    EXPECT_EQ(store->getInt("a"), 1);
}

// ---- errors ----------------------------------------------------------------------------------------

// The file-size limit makes the disk "full" for this process only; the write then fails inside SQLite
// exactly as on a full disk.
TEST_F(StoreFileTest, AFailedWriteIsReportedAndDoomsItsTransaction) {
    {
        auto store = openStore();
        ASSERT_NE(store, nullptr);
        ASSERT_TRUE(store->setInt("Gold", 300));
    }
    const int code = inChild([this] {
        eng::Log log;
        auto store = KeyValueStore::open(path_, log);
        if (!store) return 10;
        // Going past the file-size limit raises SIGXFSZ, which ends the process by default. With
        // the signal ignored, the write call returns an error instead, and SQLite can report it.
        std::signal(SIGXFSZ, SIG_IGN);
        // The current size of the WAL becomes the limit, so the next write that has to extend that
        // file fails. The limit applies to the whole process and is therefore set only in the
        // child.
        const rlimit limit{static_cast<rlim_t>(fs::file_size(path_ + "-wal")), RLIM_INFINITY};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 11;
        // A write outside a transaction must save at once, so this one hits the limit immediately
        // and has to return false and log the key.
        if (store->setString("alone", std::string(64 * 1024, 'x'))) return 12;
        if (!log.contains("could not save \"alone\"")) return 13;
        auto tx = store->transaction();
        if (!store->setInt("Gold", 0) || !store->setInt("Ship5", 1)) return 14; // small: still in the cache
        // Bigger than the page cache, so SQLite must spill to the file mid-transaction, and fails.
        if (store->setString("big", std::string(8 * 1024 * 1024, 'x'))) return 15;
        if (store->setInt("Ship4", 1)) return 16; // refused: must not autocommit on its own
        if (tx.commit()) return 17;
        // The pending Gold of 0 must be gone after the failed commit, leaving the 300 saved before
        // the child began. Each code from 10 to 18 names the step that went wrong.
        return store->getInt("Gold") == 300 ? 0 : 18;
    });
    ASSERT_EQ(code, 0);
    auto store = openStore();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getInt("Gold"), 300);
    // Only Gold remains. None of "alone", "Ship5", "big" or "Ship4" may have slipped into the
    // file.
    EXPECT_EQ(store->dump().size(), 1u);
}

TEST_F(StoreFileTest, NoStoreWhenTheFolderCannotHoldOne) {
    // A path that runs through a plain file can't be created or opened. The store must then return
    // null and log the path, leaving the file in the way as it was.
    writeBytes(dir_ / "plainfile", "not a folder");
    const std::string inside = (dir_ / "plainfile" / "save.db").string();
    EXPECT_EQ(KeyValueStore::open(inside, log_), nullptr);
    EXPECT_TRUE(log_.contains("cannot open " + inside));
    EXPECT_EQ(readBytes(dir_ / "plainfile"), "not a folder");
}

// A valid save we may not write is an error to report, never a reason to move it aside.
TEST_F(StoreFileTest, AReadOnlySaveIsLeftUntouched) {
    {
        auto store = openStore();
        ASSERT_NE(store, nullptr);
        ASSERT_TRUE(store->setInt("Gold", 9));
        // Moves the saved row from the WAL into the main file, so the bytes compared before and
        // after contain the actual save.
        store->checkpoint();
    }
    const std::string before = readBytes(path_);
    fs::permissions(path_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Without write permission on the folder, SQLite can't create its companion files there, and a
    // rename of the save would fail too.
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const int code = inChild([this] {
        if (geteuid() == 0 && setuid(65534) != 0) return 10; // root ignores permissions; drop to nobody
        eng::Log log;
        auto store = KeyValueStore::open(path_, log);
        if (store) return store->setInt("Gold", 1) ? 11 : 0; // if it opens at all, writes must fail
        return log.contains("readonly") || log.contains("read-only") ? 0 : 12;
    });
    EXPECT_EQ(code, 0);
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    EXPECT_EQ(readBytes(path_), before);
    EXPECT_TRUE(asideFiles().empty());
}

// ---- unreadable files ------------------------------------------------------------------------------

std::string realDatabaseBytes(const fs::path& scratch) {
    // 300 values of 200 bytes take at least 60000 bytes, so a cut at half the size removes real
    // table pages. One transaction saves 300 separate commits. The plain connection uses SQLite's
    // default rollback journal, so after the commit the main file holds everything.
    std::string sql = "BEGIN; CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, ivalue INTEGER, svalue TEXT);";
    for (int i = 0; i < 300; ++i)
        sql += "INSERT INTO prefs VALUES('key" + std::to_string(i) + "', NULL, '" + std::string(200, 'v') + "');";
    rawExec(scratch, sql + "COMMIT;");
    return readBytes(scratch);
}

TEST_F(StoreFileTest, UnreadableFilesAreMovedAsideIntactAndAFreshStoreStarts) {
    std::string noise(8192, '\0');
    // Computed from the index, so the noise is the same on each run. Byte 0 comes out as 0, which
    // already differs from the "S" that starts a SQLite header.
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 2654435761u) >> 13);
    const std::string database = realDatabaseBytes(dir_ / "scratch.db");
    ASSERT_GT(database.size(), 40000u);
    // The truncated cases begin with genuine SQLite header bytes, so damage can't be recognized
    // from the start of the file alone.
    const std::pair<const char*, std::string> cases[] = {
        {"random bytes", noise},
        {"text file", "Gold=100\nNickname=Player1\n"},
        {"database truncated mid-way", database.substr(0, database.size() / 2)},
        {"database truncated to its header", database.substr(0, 60)},
        {"database truncated to one page", database.substr(0, 4096)},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        writeBytes(path_, bytes);
        writeBytes(path_ + "-wal", "stale wal"); // companions follow the file
        // A new log for each case, so the "moved it to" check can't be met by a line from an
        // earlier one.
        eng::Log log;
        auto store = KeyValueStore::open(path_, log);
        ASSERT_NE(store, nullptr);
        const std::string aside = store->movedAsidePath();
        ASSERT_FALSE(aside.empty());
        EXPECT_NE(aside.find("save.db.unreadable-"), std::string::npos);
        EXPECT_TRUE(log.contains("moved it to " + aside));
        EXPECT_EQ(readBytes(aside), bytes);
        EXPECT_EQ(readBytes(aside + "-wal"), "stale wal");
        EXPECT_TRUE(store->dump().empty());
        EXPECT_TRUE(store->setInt("Gold", 7));
        // Closing first makes the second open start from the file alone. It must find a healthy
        // store, move nothing and report an empty aside path, which describes that open only.
        store.reset();
        auto again = KeyValueStore::open(path_, log);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->movedAsidePath(), "");
        EXPECT_EQ(again->getInt("Gold"), 7);
        again.reset();
        // Clears the name for the next case, as a leftover WAL would otherwise sit beside the new
        // bytes. fs::remove returns false for a file that doesn't exist, so companions already
        // gone cause no error.
        fs::remove(path_);
        fs::remove(path_ + "-wal");
        fs::remove(path_ + "-shm");
        for (const std::string& file : asideFiles()) fs::remove(file);
    }
}

TEST_F(StoreFileTest, RepeatedMovesAsideNeverOverwriteAnEarlierOne) {
    // A set drops duplicates, so a size of 3 proves three different names, even though the moves
    // follow each other almost at once. The contents are compared as well, to show that each name
    // kept its own round's bytes.
    std::set<std::string> asides;
    for (int round = 0; round < 3; ++round) {
        writeBytes(path_, "garbage " + std::to_string(round));
        auto store = openStore();
        ASSERT_NE(store, nullptr);
        asides.insert(store->movedAsidePath());
    }
    ASSERT_EQ(asides.size(), 3u);
    std::set<std::string> contents;
    for (const std::string& aside : asides) contents.insert(readBytes(aside));
    EXPECT_EQ(contents, (std::set<std::string>{"garbage 0", "garbage 1", "garbage 2"}));
}

TEST_F(StoreFileTest, AnotherProgramsDatabaseGainsOurTableAndKeepsItsOwn) {
    rawExec(path_, "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('x', 5);");
    {
        auto store = openStore();
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->movedAsidePath(), "");
        EXPECT_TRUE(store->setInt("Gold", 3));
    }
    EXPECT_TRUE(asideFiles().empty());
    // The new row is added only if the store's Gold row is visible as 3 to this connection. The
    // original row with 5 points then yields a second one with 6, while a missing or different
    // Gold selects nothing and the count below stays 1.
    rawExec(path_, "INSERT INTO scores SELECT name, points + 1 FROM scores WHERE points = 5 AND "
                   "(SELECT ivalue FROM prefs WHERE key = 'Gold') = 3");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM scores", -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(stmt, 0), 2); // its row survived, and our key sat beside it
    // The statement must be finalized before the close, because sqlite3_close refuses with
    // SQLITE_BUSY while one is still outstanding.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

TEST_F(StoreFileTest, AForeignPrefsTableOfTheWrongShapeIsMovedAside) {
    // The first table lacks the expected columns. The second has them but doesn't make the key
    // unique, so one key could hold several rows and a read would have no single answer.
    const char* schemas[] = {"CREATE TABLE prefs(a, b)",
                             "CREATE TABLE prefs(key TEXT, ivalue INTEGER, svalue TEXT)"}; // key not unique
    for (const char* schema : schemas) {
        SCOPED_TRACE(schema);
        rawExec(path_, schema);
        const std::string before = readBytes(path_);
        auto store = openStore();
        ASSERT_NE(store, nullptr);
        ASSERT_FALSE(store->movedAsidePath().empty());
        EXPECT_EQ(readBytes(store->movedAsidePath()), before);
        EXPECT_TRUE(store->setInt("Gold", 1));
        // The store must let go of the file before its save and companions are deleted. The empty
        // suffix in the loop below stands for the save itself.
        store.reset();
        for (const std::string& file : asideFiles()) fs::remove(file);
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path_ + suffix);
    }
}

// SQLite treats a file of zero bytes as a new, empty database, so it counts as a first start and
// not as an unreadable save.
TEST_F(StoreFileTest, AnEmptyFileIsAFreshDatabase) {
    writeBytes(path_, "");
    auto store = openStore();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->movedAsidePath(), "");
    EXPECT_TRUE(store->setInt("Gold", 1));
    EXPECT_TRUE(asideFiles().empty());
}

// ---- durability ------------------------------------------------------------------------------------

TEST_F(StoreFileTest, CheckpointsHappenOnlyWhenAskedAndEmptyTheWal) {
    auto store = openStore();
    ASSERT_NE(store, nullptr);
    // One value is 102400 bytes, so 45 of them come to 4608000 bytes, or about 1170 pages at 26
    // pages a write.
    const std::string big(100 * 1024, 'c');
    for (int i = 0; i < 45; ++i) ASSERT_TRUE(store->setString("blob" + std::to_string(i), big));
    // ~26 pages per write: well past SQLite's default 1000-page automatic checkpoint, which must be off,
    // so nothing has reached the database file itself yet.
    EXPECT_GT(fs::file_size(path_ + "-wal"), 45u * 100u * 1024u);
    EXPECT_LT(fs::file_size(path_), 64u * 1024u);
    store->checkpoint();
    // The checkpoint cuts the WAL to zero length but leaves the file in place, which is why its
    // size can still be asked for.
    EXPECT_EQ(fs::file_size(path_ + "-wal"), 0u);
    EXPECT_GT(fs::file_size(path_), 45u * 100u * 1024u);
    store.reset();
    EXPECT_EQ(openStore()->getString("blob44"), big);
}

// The child commits in a loop and reports each acknowledged write through a pipe; a SIGKILL at an
// arbitrary moment must lose none of them, and no transaction may land partly.
TEST_F(StoreFileTest, EveryAcknowledgedWriteSurvivesSigkill) {
    // The counts set how many acknowledgements the parent waits for before the kill, from almost
    // at once to well into the run. Rounds share one file, so later ones also start from a save
    // left by a killed process, and the round number in each key keeps them apart.
    const int stopAfter[] = {1, 7, 40, 3, 120};
    for (int round = 0; round < static_cast<int>(std::size(stopAfter)); ++round) {
        SCOPED_TRACE(round);
        int fds[2] = {-1, -1};
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            eng::Log log;
            auto store = KeyValueStore::open(path_, log);
            for (int32_t i = 0; store; ++i) {
                const std::string key = "r" + std::to_string(round) + "-" + std::to_string(i);
                // Each step makes one write that commits by itself, followed by a transaction of
                // three, so both ways of saving are under test when the kill comes.
                bool ok = store->setInt(key, i);
                auto tx = store->transaction();
                store->setInt(key + "a", i);
                store->setInt(key + "b", i);
                store->setString(key + "c", std::to_string(i));
                ok = tx.commit() && ok;
                // The index is sent only after both commits reported success, which makes its
                // arrival the parent's proof that the data should last. Sending it earlier would
                // count writes that were still unsaved.
                if (ok && write(fds[1], &i, sizeof(i)) != static_cast<ssize_t>(sizeof(i))) break;
            }
            // Reached only if the store didn't open or the pipe write failed. A normal exit makes
            // WIFSIGNALED false in the parent, which then fails the round.
            _exit(3);
        }
        // The parent must close its copy of the write end. Otherwise the pipe would still have a
        // writer after the child's death, and the draining loop would wait forever instead of
        // reaching end of file.
        close(fds[1]);
        std::vector<int32_t> acknowledged;
        int32_t i = 0;
        while (static_cast<int>(acknowledged.size()) < stopAfter[round] && read(fds[0], &i, sizeof(i)) == sizeof(i))
            acknowledged.push_back(i);
        kill(pid, SIGKILL);
        while (read(fds[0], &i, sizeof(i)) == sizeof(i)) acknowledged.push_back(i); // sent before it died
        close(fds[0]);
        int status = 0;
        // Waiting makes sure the child is gone, and its file locks with it, before the parent
        // opens the same save.
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped on its own: the store failed in it";

        auto store = openStore();
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->movedAsidePath(), "");
        const std::string prefix = "r" + std::to_string(round) + "-";
        for (int32_t n : acknowledged) {
            const std::string key = prefix + std::to_string(n);
            ASSERT_EQ(store->getInt(key), n) << key;
            ASSERT_EQ(store->getInt(key + "b"), n) << key;
            ASSERT_EQ(store->getString(key + "c"), std::to_string(n)) << key;
        }
        // The group in flight when the child died is all there or all absent.
        std::set<std::string> keys;
        for (const auto& row : store->dump()) keys.insert(row.first);
        // Indexes are acknowledged in order from 0, so the count is the first one not reported:
        // after 0 to 6 it is 7. Its group may have landed without an acknowledgement if the kill
        // came between commit and pipe write, so the check asks only that "a", "b" and "c" agree.
        // The plain key is left out because it commits separately, ahead of the group.
        const std::string next = prefix + std::to_string(acknowledged.size());
        const bool landed = keys.count(next + "a") == 1;
        EXPECT_EQ(keys.count(next + "b") == 1, landed);
        EXPECT_EQ(keys.count(next + "c") == 1, landed);
    }
}

} // namespace
