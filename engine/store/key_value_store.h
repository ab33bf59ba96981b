#pragma once
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/log.h"

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

// The game's only persistent data: named 32-bit integers and strings in one SQLite file.
//
// Every acknowledged write is on disk before the call returns (WAL, synchronous=FULL), so a crash or a
// SIGKILL never loses a save the game was told had landed. A file that is not a database we can use is
// never overwritten: it is moved aside and a fresh store is started, so a player's data can still be
// recovered by hand. Nothing throws; failures are logged and reported by return values.
//
// Not thread-safe: one store is used from the game thread. Several stores (or processes) may share one
// file; each read sees the latest committed state.
class KeyValueStore {
    struct OpenKey {}; // only open() may construct; make_unique needs a public constructor

public:
    // Opens (creating if needed) the database at `path`; ":memory:" gives a private in-memory store.
    // An unreadable file is renamed to "<path>.unreadable-<YYYYMMDD-HHMMSS>[-N]" (with its -wal/-shm/
    // -journal companions), the move is logged, and a fresh store starts at `path`. Returns nullptr only
    // when no store can be had at all (e.g. folder not writable, file locked), after logging why.
    // `log` must outlive the store.
    static std::unique_ptr<KeyValueStore> open(const std::string& path, Log& log);
    // Opens an existing database without ever writing to it (its folder cannot be written): every
    // read sees the saved profile, every write is kept in memory only (see unsavedCount()), and
    // saveProblem() is ReadOnly from the start. nullptr, after logging why, when it cannot be read.
    static std::unique_ptr<KeyValueStore> openReadOnly(const std::string& path, Log& log);

    KeyValueStore(OpenKey, std::string path, Log& log);
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // Missing, held as text, or unreadable reads 0. Out-of-range numbers from outside edits clamp to int32.
    int32_t getInt(std::string_view key) const;
    // True when `key` holds a value of either type (false too when it cannot be read).
    bool has(std::string_view key) const;
    // Missing, held as an integer, or unreadable reads "".
    std::string getString(std::string_view key) const;
    // Changes whenever what the reads return may have changed: at each write, transaction end or
    // retry through this store, and once another connection (another store, another program) has
    // committed to the file. A caller reading the same keys every frame may keep what it read while
    // the stamp stays. The first call in each `epoch` (a frame number, say) asks SQLite whether
    // others committed since the last ask (one small query); later calls in the same epoch do not,
    // so another connection's commit shows from the next epoch on, this store's own writes at once.
    uint64_t changeStamp(uint64_t epoch) const;
    // A key holds one type at a time: each setter replaces the other type. False (and a log line) if the
    // write did not land; inside a failed transaction every later write is refused.
    //
    // Outside a transaction, a write that could not land because of the disk or another program (disk
    // full, locked, read-only, I/O error) is kept in memory: reads see it at once, and it is written
    // at the next chance (the next write, transaction or retryUnsaved()), so a battle's result and
    // award are never lost to a moment of trouble. The call still returns false. A transaction is
    // never kept in memory: it lands, or it is refused.
    bool setInt(std::string_view key, int32_t value);
    bool setString(std::string_view key, std::string_view value);

    // Why the last write did not land, for the player; None once everything kept in memory is saved.
    enum class SaveProblem { None, DiskFull, Locked, ReadOnly, Failed };
    SaveProblem saveProblem() const { return problem_; }
    // Raised each time saveProblem() changes to a problem, so a notice is shown once per new trouble.
    uint64_t problemCount() const { return problemCount_; }
    // Writes kept in memory, not yet saved.
    size_t unsavedCount() const { return unsaved_.size(); }
    // Tries to save what is kept in memory; true when nothing is left unsaved. Never waits longer than
    // the short lock timeout per write; the caller paces the tries.
    bool retryUnsaved();

    // All writes made while a Transaction is open land together or not at all. Commit explicitly;
    // destruction without commit rolls back. Must not outlive its store.
    class Transaction {
    public:
        Transaction(Transaction&& other) noexcept;
        Transaction& operator=(Transaction&&) = delete;
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        ~Transaction();

        // True when every write made in the transaction is on disk. A joined (nested) transaction only
        // reports whether the outer one is still healthy; its writes land when the outer one commits.
        bool commit();

    private:
        friend class KeyValueStore;
        Transaction(KeyValueStore* store, bool owner) : store_(store), owner_(owner) {}

        KeyValueStore* store_ = nullptr; // the store this belongs to; null once moved from
        bool owner_ = false;             // true for the outermost one, which began the SQL transaction
        bool finished_ = false;          // commit() already ran (a second commit is a no-op returning false)
    };
    // Nesting is a programming error: a second begin while one is open is logged and joined to the outer.
    Transaction transaction();

    // WAL checkpoint (and truncation); the game calls it at scene changes, never mid-battle.
    void checkpoint();

    const std::string& path() const { return path_; }
    // Where an unreadable file was moved at open; "" if none.
    const std::string& movedAsidePath() const { return movedAside_; }
    // Every key with its value as text (integers in decimal, as getInt reads them), sorted by key bytes.
    std::vector<std::pair<std::string, std::string>> dump() const;

private:
    struct DbCloser {
        void operator()(sqlite3* db) const;
    };
    struct StmtFinalizer {
        void operator()(sqlite3_stmt* stmt) const;
    };
    using DbHandle = std::unique_ptr<sqlite3, DbCloser>;
    using Statement = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;
    using Value = std::variant<int32_t, std::string>; // a value kept in memory
    using Clock = std::chrono::steady_clock;

    // What opening found: usable, a file to move aside, an error that says nothing about the file, or a
    // read-only connection that could not look.
    enum class OpenFailure { None, Unreadable, Fatal, ReadOnly };
    struct OpenResult {
        std::unique_ptr<KeyValueStore> store;    // set on success
        OpenFailure failure = OpenFailure::None; // why store is null
        std::string reason;                      // SQLite's message, for the log line
    };
    static OpenFailure probeExisting(const std::string& path, std::string* reason);
    static OpenResult connect(const std::string& path, Log& log);
    static OpenFailure classify(int rc, bool schemaStage);
    static OpenFailure checkContents(sqlite3* db, std::string* reason);
    static int exec(sqlite3* db, const char* sql, std::string* reason);

    // State of the SQL transaction behind Transaction objects.
    enum class TxState { None, Open, Doomed };

    OpenFailure prepareSchema(std::string* reason);
    bool write(sqlite3_stmt* stmt, std::string_view key, std::string_view what);
    bool writeNow(std::string_view key, const Value& value);
    bool writeOrKeep(std::string_view key, Value value);
    bool flushUnsaved(); // writes what is kept in memory; inside an open transaction, as part of it
    void noteProblem(int rc);
    const Value* unsaved(std::string_view key) const;
    bool endTransactionNow(bool commit);
    void abandonJoined();
    void logLine(std::string_view text) const;

    DbHandle db_;             // the connection; declared before the statements so it is closed after them
    Statement get_;           // SELECT ivalue, svalue for ?1
    Statement setInt_;        // upsert ?1 -> integer ?2, text cleared
    Statement setString_;     // upsert ?1 -> text ?2, integer cleared
    Statement dump_;          // every row, ordered by key
    Statement dataVersion_;   // PRAGMA data_version: changes when another connection has committed
    Statement begin_;         // BEGIN IMMEDIATE: takes the write lock up front so COMMIT cannot hit BUSY
    Statement commit_;        // COMMIT
    Statement rollback_;      // ROLLBACK
    std::string path_;        // as given to open()
    std::string movedAside_;  // where an unreadable file went at open; "" if none
    Log* log_ = nullptr;      // non-owning; outlives the store
    TxState tx_ = TxState::None; // whether writes are currently grouped (or refused after a failure)
    bool readOnly_ = false;      // opened by openReadOnly(): nothing is ever written
    std::map<std::string, Value, std::less<>> unsaved_; // writes not yet on disk, by key
    SaveProblem problem_ = SaveProblem::None;            // see saveProblem()
    uint64_t problemCount_ = 0;                          // see problemCount()
    Clock::time_point quietUntil_{};                     // no write is tried before this after a failure
    int lastRc_ = 0;                                     // SQLite result of the last failed step
    void noteChange() { ++ownChanges_; }                 // a write or transaction end through this store
    uint64_t ownChanges_ = 0;                            // writes, retries and transaction ends made here
    mutable uint64_t otherChanges_ = 0;                  // asks that found another connection's commit
    mutable int64_t seenDataVersion_ = -1;               // data version at the last ask; -1 = never asked
    mutable uint64_t askedEpoch_ = ~uint64_t{0};         // epoch of the last ask
};

} // namespace eng
