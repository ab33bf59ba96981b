#include "engine/store/key_value_store.h"

#include <sqlite3.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <iterator>
#include <map>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>

namespace eng {

namespace {

namespace fs = std::filesystem;

constexpr int kBusyTimeoutMs = 2000;         // how long opening waits for another process's lock
// How long a write of the running game waits for another program's lock: well inside a frame (16 ms
// at 60 a second). A write that cannot wait is kept in memory and tried again later.
constexpr int kWriteBusyTimeoutMs = 6;
// After a failed write, writes go straight to memory for this long, so a locked or full disk costs
// one short wait now and then, not one per write.
constexpr std::chrono::milliseconds kQuietAfterFailure{500};
constexpr size_t kLoggedKeyBytes = 64;       // longer keys are cut in log lines
constexpr int kMaxAsideAttempts = 1000;      // "-2", "-3"... suffixes tried before giving up
constexpr char kSqliteMagic[] = "SQLite format 3"; // with its terminating NUL: a database's first 16 bytes
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"}; // files SQLite keeps beside the db

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, ivalue INTEGER, svalue TEXT)";
constexpr const char* kGetSql = "SELECT ivalue, svalue FROM prefs WHERE key = ?1";
// Upserts rather than INSERT OR REPLACE: they fail to prepare unless `key` really is unique, which is
// how a foreign `prefs` table of the wrong shape is caught at open.
constexpr const char* kSetIntSql =
    "INSERT INTO prefs(key, ivalue, svalue) VALUES(?1, ?2, NULL) "
    "ON CONFLICT(key) DO UPDATE SET ivalue = excluded.ivalue, svalue = NULL";
constexpr const char* kSetStringSql =
    "INSERT INTO prefs(key, ivalue, svalue) VALUES(?1, NULL, ?2) "
    "ON CONFLICT(key) DO UPDATE SET ivalue = NULL, svalue = excluded.svalue";
constexpr const char* kDumpSql = "SELECT key, ivalue, svalue FROM prefs ORDER BY key";
constexpr const char* kDataVersionSql = "PRAGMA data_version";

// Leaves a statement ready for its next use. A SELECT left mid-step would pin an old read snapshot
// (stale reads, and checkpoints that cannot finish), so every use goes through one of these.
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* stmt) : stmt_(stmt) {}
    ~StatementUse() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

private:
    sqlite3_stmt* stmt_ = nullptr; // the statement being used
};

// A failed step as the player should hear of it: the disk refusing to grow a file (no space, a quota,
// a size limit) can reach SQLite as an I/O error, and only the system's error, read at once, says so.
int fullDisk(sqlite3* db, int rc) {
    if ((rc & 0xff) != SQLITE_IOERR) return rc;
    const int system = sqlite3_system_errno(db);
    return system == ENOSPC || system == EFBIG || system == EDQUOT ? SQLITE_FULL : rc;
}

// Binds bytes exactly as given. An empty view may carry a null pointer, which SQLite would bind as NULL.
int bindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    const char* data = text.data() != nullptr ? text.data() : "";
    return sqlite3_bind_text64(stmt, index, data, text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

std::string columnBytes(sqlite3_stmt* stmt, int col) {
    const unsigned char* text = sqlite3_column_text(stmt, col); // must come before column_bytes
    const int size = sqlite3_column_bytes(stmt, col);
    if (text == nullptr || size <= 0) return {};
    return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(size));
}

int32_t clampToInt32(int64_t v) {
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v);
}

// Truncates toward zero like a cast would, but without the UB of casting an out-of-range double.
int32_t clampToInt32(double v) {
    if (std::isnan(v)) return 0;
    if (v <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (v >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v);
}

// Text in the integer column only appears after an outside edit: a number written as text is honoured
// (clamped), anything else reads 0.
int32_t intFromText(std::string_view text) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return 0;
    const char* end = text.data() + text.size();
    int64_t whole = 0;
    const auto [wholeEnd, wholeErr] = std::from_chars(text.data(), end, whole);
    if (wholeErr == std::errc() && wholeEnd == end) return clampToInt32(whole);
    double real = 0.0;
#ifdef __EMSCRIPTEN__
    // The browser build's C++ library (LLVM 14) has no floating-point from_chars; strtod reads the
    // same forms in the "C" locale the game runs in.
    const std::string copy(text);
    char* stop = nullptr;
    errno = 0;
    real = std::strtod(copy.c_str(), &stop);
    const char* realEnd = text.data() + (stop - copy.c_str());
    const std::errc realErr = errno == ERANGE ? std::errc::result_out_of_range : std::errc();
#else
    const auto [realEnd, realErr] = std::from_chars(text.data(), end, real);
#endif
    if (realEnd != end) return 0;
    if (realErr == std::errc()) return clampToInt32(real);
    if (realErr == std::errc::result_out_of_range) return text.front() == '-' ? std::numeric_limits<int32_t>::min()
                                                                               : std::numeric_limits<int32_t>::max();
    return 0;
}

int32_t intFromColumn(sqlite3_stmt* stmt, int col) {
    switch (sqlite3_column_type(stmt, col)) {
    case SQLITE_INTEGER: return clampToInt32(static_cast<int64_t>(sqlite3_column_int64(stmt, col)));
    case SQLITE_FLOAT: return clampToInt32(sqlite3_column_double(stmt, col));
    case SQLITE_TEXT: return intFromText(columnBytes(stmt, col));
    default: return 0; // NULL (the key holds text) or a blob
    }
}

std::string quotedKey(std::string_view key) {
    if (key.size() <= kLoggedKeyBytes) return "\"" + std::string(key) + "\"";
    return "\"" + std::string(key.substr(0, kLoggedKeyBytes)) + "...\" (" + std::to_string(key.size()) + " bytes)";
}

std::string localTimestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    char text[32] = {};
    if (std::strftime(text, sizeof(text), "%Y%m%d-%H%M%S", &parts) == 0) return "unknown-time";
    return text;
}

// The first 16 bytes of every SQLite database. Checking them ourselves keeps SQLite from ever opening
// (and touching the companions of) a file that is plainly something else.
bool hasSqliteHeader(const std::string& path) {
    char header[sizeof(kSqliteMagic)] = {};
    std::ifstream in(path, std::ios::binary);
    in.read(header, sizeof(header));
    return in.gcount() == static_cast<std::streamsize>(sizeof(header)) &&
           std::memcmp(header, kSqliteMagic, sizeof(kSqliteMagic)) == 0;
}

bool pathTaken(const std::string& path) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    return !ec && fs::exists(status);
}

// A destination is free only if no companion name is taken either, so a rename never overwrites.
bool asideNameFree(const std::string& candidate) {
    if (pathTaken(candidate)) return false;
    for (const char* suffix : kCompanions)
        if (pathTaken(candidate + suffix)) return false;
    return true;
}

struct MoveResult {
    std::string newPath; // where the file now is; "" on failure
    std::string error;   // why the move failed
};

// Renames the unreadable file and every companion. If a companion cannot follow, the caller must not
// start a fresh database: SQLite would replay a stale -wal into it.
MoveResult moveAside(const std::string& path) {
    const std::string base = path + ".unreadable-" + localTimestamp();
    std::string target;
    for (int n = 1; n <= kMaxAsideAttempts && target.empty(); ++n) {
        const std::string candidate = n == 1 ? base : base + "-" + std::to_string(n);
        if (asideNameFree(candidate)) target = candidate;
    }
    if (target.empty()) return {"", "no free name beside it"};
    std::error_code ec;
    fs::rename(path, target, ec);
    if (ec) return {"", ec.message()};
    for (const char* suffix : kCompanions) {
        if (!pathTaken(path + suffix)) continue;
        fs::rename(path + suffix, target + suffix, ec);
        if (ec) return {"", "moved it to " + target + " but not its " + suffix + " file: " + ec.message()};
    }
    return {target, ""};
}

} // namespace

void KeyValueStore::DbCloser::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}

void KeyValueStore::StmtFinalizer::operator()(sqlite3_stmt* stmt) const {
    sqlite3_finalize(stmt);
}

KeyValueStore::KeyValueStore(OpenKey, std::string path, Log& log) : path_(std::move(path)), log_(&log) {}

KeyValueStore::~KeyValueStore() {
    // A Transaction outliving its store is a caller bug; still never leave a half-written group behind.
    if (db_ && sqlite3_get_autocommit(db_.get()) == 0) sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
}

std::unique_ptr<KeyValueStore> KeyValueStore::open(const std::string& path, Log& log) {
    std::string reason;
    OpenFailure failure = probeExisting(path, &reason);
    if (failure == OpenFailure::None) {
        OpenResult first = connect(path, log);
        if (first.store) return std::move(first.store);
        failure = first.failure;
        reason = first.reason;
    }
    if (failure != OpenFailure::Unreadable || !pathTaken(path)) {
        log.line("store: cannot open " + path + ": " + reason);
        return nullptr;
    }
    const MoveResult moved = moveAside(path);
    if (moved.newPath.empty()) {
        log.line("store: " + path + " is not a readable save (" + reason + ") and could not be moved aside (" +
                 moved.error + "); left it untouched and opened no store");
        return nullptr;
    }
    log.line("store: " + path + " is not a readable save (" + reason + "); moved it to " + moved.newPath +
             " and started a fresh empty store");
    OpenResult fresh = connect(path, log);
    if (!fresh.store) {
        log.line("store: cannot create a fresh store at " + path + ": " + fresh.reason);
        return nullptr;
    }
    fresh.store->movedAside_ = moved.newPath;
    return std::move(fresh.store);
}

std::unique_ptr<KeyValueStore> KeyValueStore::openReadOnly(const std::string& path, Log& log) {
    std::string reason;
    for (const bool immutable : {false, true}) {
        // Without a writable folder SQLite cannot make the shared-memory file a write-ahead log needs
        // when none is there; "immutable" then reads the database file alone, without the saves
        // still in a leftover log.
        const std::string uri = (immutable ? "file:" : "") + path + (immutable ? "?immutable=1" : "");
        sqlite3* raw = nullptr;
        const int flags = SQLITE_OPEN_READONLY | (immutable ? SQLITE_OPEN_URI : 0);
        int rc = sqlite3_open_v2(immutable ? uri.c_str() : path.c_str(), &raw, flags, nullptr);
        DbHandle db(raw);
        if (rc != SQLITE_OK) {
            reason = raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
            continue;
        }
        sqlite3_extended_result_codes(db.get(), 1);
        sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
        if (checkContents(db.get(), &reason) != OpenFailure::None) continue;
        auto store = std::make_unique<KeyValueStore>(OpenKey{}, path, log);
        store->db_ = std::move(db);
        store->readOnly_ = true;
        bool prepared = true;
        const std::pair<Statement*, const char*> statements[] = {
            {&store->get_, kGetSql}, {&store->dump_, kDumpSql}, {&store->dataVersion_, kDataVersionSql}};
        for (const auto& [target, sql] : statements) {
            sqlite3_stmt* stmt = nullptr;
            rc = sqlite3_prepare_v3(store->db_.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
            target->reset(stmt);
            if (rc != SQLITE_OK) {
                reason = sqlite3_errmsg(store->db_.get());
                prepared = false;
                break;
            }
        }
        if (!prepared) continue;
        store->problem_ = SaveProblem::ReadOnly;
        store->problemCount_ = 1;
        log.line("store: " + path + " is opened read-only" +
                 (immutable ? " (without its write-ahead log, whose latest saves may be missing)" : "") +
                 ": progress of this session is kept in memory only");
        return store;
    }
    log.line("store: cannot open " + path + " read-only: " + reason);
    return nullptr;
}

// Judges an existing file before any read-write connection touches it. A read-write open would replay
// or delete a -wal beside the file and convert it to WAL mode; none of that may happen to a file that
// is about to be moved aside for someone to recover by hand.
KeyValueStore::OpenFailure KeyValueStore::probeExisting(const std::string& path, std::string* reason) {
    if (path.empty() || path == ":memory:") return OpenFailure::None;
    std::error_code ec;
    const uintmax_t size = fs::file_size(path, ec);
    if (ec || size == 0) return OpenFailure::None; // absent or empty: a fresh database; odd paths fail later
    if (!hasSqliteHeader(path)) {
        *reason = "it does not start with an SQLite database header";
        return OpenFailure::Unreadable;
    }
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    const DbHandle db(raw);
    if (rc != SQLITE_OK) return OpenFailure::None; // let the real open report it
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    const OpenFailure verdict = checkContents(db.get(), reason);
    // Read-only means this connection could not look (a hot journal to roll back, say): the read-write
    // open below checks again once SQLite has recovered the file.
    return verdict == OpenFailure::ReadOnly ? OpenFailure::None : verdict;
}

KeyValueStore::OpenResult KeyValueStore::connect(const std::string& path, Log& log) {
    OpenResult result;
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    DbHandle db(raw);
    if (rc != SQLITE_OK) {
        result.failure = OpenFailure::Fatal;
        result.reason = raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
        return result;
    }
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    auto store = std::make_unique<KeyValueStore>(OpenKey{}, path, log);
    store->db_ = std::move(db);
    result.failure = store->prepareSchema(&result.reason);
    sqlite3_busy_timeout(store->db_.get(), kWriteBusyTimeoutMs);
    if (result.failure == OpenFailure::ReadOnly) result.failure = OpenFailure::Fatal;
    if (result.failure == OpenFailure::None) result.store = std::move(store);
    return result;
}

// NOTADB / CORRUPT mean the bytes are not a database we can read; a plain SQL error while checking or
// creating our table means a foreign schema we cannot use. Anything else (locked, I/O, permissions)
// says nothing about the file, which must then be left alone.
KeyValueStore::OpenFailure KeyValueStore::classify(int rc, bool schemaStage) {
    const int code = rc & 0xff;
    if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT) return OpenFailure::Unreadable;
    if (schemaStage && code == SQLITE_ERROR) return OpenFailure::Unreadable;
    if (code == SQLITE_READONLY) return OpenFailure::ReadOnly;
    return OpenFailure::Fatal;
}

// Runs one statement to the end; returns SQLITE_DONE or the failing result code.
int KeyValueStore::exec(sqlite3* db, const char* sql, std::string* reason) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    const Statement stmt(raw);
    while (rc == SQLITE_OK || rc == SQLITE_ROW) rc = sqlite3_step(stmt.get());
    if (rc != SQLITE_DONE) *reason = sqlite3_errmsg(db);
    return rc;
}

// Reads every page and checks that an existing `prefs` accepts our statements. Writes nothing.
KeyValueStore::OpenFailure KeyValueStore::checkContents(sqlite3* db, std::string* reason) {
    // A truncated or scribbled file often opens fine and only fails on the page that is gone; find out
    // now rather than mid-game. The save is a few pages, so this is cheap.
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &raw, nullptr);
    Statement check(raw);
    if (rc == SQLITE_OK) rc = sqlite3_step(check.get());
    if (rc != SQLITE_ROW) {
        *reason = sqlite3_errmsg(db);
        return classify(rc, false);
    }
    const std::string verdict = columnBytes(check.get(), 0);
    if (verdict != "ok") {
        *reason = "integrity check: " + verdict;
        return OpenFailure::Unreadable;
    }
    check.reset();

    rc = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_schema WHERE name = 'prefs' COLLATE NOCASE", -1, &raw,
                            nullptr);
    check.reset(raw);
    if (rc == SQLITE_OK) rc = sqlite3_step(check.get());
    if (rc != SQLITE_ROW) {
        *reason = sqlite3_errmsg(db);
        return classify(rc, false);
    }
    if (sqlite3_column_int(check.get(), 0) == 0) return OpenFailure::None; // ours to create
    for (const char* sql : {kGetSql, kSetIntSql, kSetStringSql, kDumpSql}) {
        rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
        check.reset(raw);
        if (rc != SQLITE_OK) {
            *reason = "its prefs table is not ours: " + std::string(sqlite3_errmsg(db));
            return classify(rc, true);
        }
    }
    return OpenFailure::None;
}

KeyValueStore::OpenFailure KeyValueStore::prepareSchema(std::string* reason) {
    sqlite3* db = db_.get();
#ifdef __EMSCRIPTEN__
    // A browser tab has no shared memory between processes: with the lock held for good, the WAL's
    // index lives in this connection's heap, not in a -shm file whose copy on IndexedDB could go
    // stale beside the WAL. Set before the first read, as SQLite requires.
    if (const int rc = exec(db, "PRAGMA locking_mode=EXCLUSIVE", reason); rc != SQLITE_DONE)
        return classify(rc, true);
#endif
    if (const OpenFailure failure = checkContents(db, reason); failure != OpenFailure::None) return failure;
    if (const int rc = exec(db, kCreateTable, reason); rc != SQLITE_DONE) return classify(rc, true);

    const std::pair<Statement*, const char*> statements[] = {
        {&get_, kGetSql},           {&setInt_, kSetIntSql}, {&setString_, kSetStringSql}, {&dump_, kDumpSql},
        {&begin_, "BEGIN IMMEDIATE"}, {&commit_, "COMMIT"},   {&rollback_, "ROLLBACK"},
        {&dataVersion_, kDataVersionSql},
    };
    for (const auto& [target, sql] : statements) {
        sqlite3_stmt* raw = nullptr;
        const int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
        target->reset(raw);
        if (rc != SQLITE_OK) {
            *reason = sqlite3_errmsg(db);
            return classify(rc, true);
        }
    }

    // Only now, with the file known to be usable, switch it to WAL (which rewrites its header). Every
    // acknowledged write must survive a crash: a sync at each commit. Checkpoints are the game's call
    // (scene changes), so a battle never stalls on one.
    for (const char* pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", "PRAGMA wal_autocheckpoint=0"}) {
        if (const int rc = exec(db, pragma, reason); rc != SQLITE_DONE) return classify(rc, false);
    }
    return OpenFailure::None;
}

void KeyValueStore::logLine(std::string_view text) const {
    log_->line(text);
}

const KeyValueStore::Value* KeyValueStore::unsaved(std::string_view key) const {
    // Inside an open transaction what was kept has been written into it already.
    if (unsaved_.empty() || tx_ == TxState::Open) return nullptr;
    const auto it = unsaved_.find(key);
    return it == unsaved_.end() ? nullptr : &it->second;
}

int32_t KeyValueStore::getInt(std::string_view key) const {
    if (const Value* v = unsaved(key)) return std::holds_alternative<int32_t>(*v) ? std::get<int32_t>(*v) : 0;
    sqlite3_stmt* stmt = get_.get();
    StatementUse use(stmt);
    int rc = bindText(stmt, 1, key);
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) return intFromColumn(stmt, 0);
    if (rc != SQLITE_DONE) logLine("store: could not read " + quotedKey(key) + ": " + sqlite3_errmsg(db_.get()));
    return 0;
}

bool KeyValueStore::has(std::string_view key) const {
    sqlite3_stmt* stmt = get_.get();
    StatementUse use(stmt);
    int rc = bindText(stmt, 1, key);
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) logLine("store: could not read " + quotedKey(key) + ": " + sqlite3_errmsg(db_.get()));
    return false;
}

std::string KeyValueStore::getString(std::string_view key) const {
    if (const Value* v = unsaved(key)) return std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v) : "";
    sqlite3_stmt* stmt = get_.get();
    StatementUse use(stmt);
    int rc = bindText(stmt, 1, key);
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) return sqlite3_column_type(stmt, 1) == SQLITE_NULL ? std::string() : columnBytes(stmt, 1);
    if (rc != SQLITE_DONE) logLine("store: could not read " + quotedKey(key) + ": " + sqlite3_errmsg(db_.get()));
    return {};
}

uint64_t KeyValueStore::changeStamp(uint64_t epoch) const {
    if (epoch == askedEpoch_) return ownChanges_ + otherChanges_;
    askedEpoch_ = epoch;
    sqlite3_stmt* stmt = dataVersion_.get();
    StatementUse use(stmt);
    // A failed ask counts as a change: the caller reads again rather than trust what it kept.
    const int64_t version = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
    if (version < 0 || version != seenDataVersion_) ++otherChanges_;
    seenDataVersion_ = version;
    return ownChanges_ + otherChanges_;
}

bool KeyValueStore::setInt(std::string_view key, int32_t value) { return writeOrKeep(key, value); }

bool KeyValueStore::setString(std::string_view key, std::string_view value) {
    return writeOrKeep(key, std::string(value));
}

// One write to the database now: the upsert bound and stepped.
bool KeyValueStore::writeNow(std::string_view key, const Value& value) {
    if (readOnly_) {
        lastRc_ = SQLITE_READONLY;
        return false;
    }
    if (const int32_t* i = std::get_if<int32_t>(&value)) {
        sqlite3_stmt* stmt = setInt_.get();
        StatementUse use(stmt);
        return sqlite3_bind_int64(stmt, 2, *i) == SQLITE_OK && write(stmt, key, "integer");
    }
    const std::string& text = std::get<std::string>(value);
    sqlite3_stmt* stmt = setString_.get();
    StatementUse use(stmt);
    const int rc = bindText(stmt, 2, text);
    if (rc != SQLITE_OK) {
        logLine("store: could not save " + quotedKey(key) + " (" + std::to_string(text.size()) +
                " bytes of text): " + sqlite3_errstr(rc));
        return false;
    }
    return write(stmt, key, "text");
}

bool KeyValueStore::writeOrKeep(std::string_view key, Value value) {
    noteChange();
    if (tx_ != TxState::None) return writeNow(key, value); // lands with its transaction or not at all
    // Older kept writes first. Within the quiet time after a failure nothing is tried: the write
    // goes straight to memory.
    const bool tryNow = !readOnly_ && Clock::now() >= quietUntil_ && flushUnsaved();
    if (tryNow && writeNow(key, value)) {
        if (problem_ != SaveProblem::ReadOnly) problem_ = SaveProblem::None;
        return true;
    }
    if (tryNow) noteProblem(lastRc_);
    const auto it = unsaved_.find(key);
    if (it != unsaved_.end()) it->second = std::move(value);
    else unsaved_.emplace(std::string(key), std::move(value));
    return false;
}

bool KeyValueStore::flushUnsaved() {
    if (readOnly_) return unsaved_.empty();
    for (auto it = unsaved_.begin(); it != unsaved_.end();) {
        if (!writeNow(it->first, it->second)) {
            noteProblem(lastRc_);
            return false;
        }
        // Inside a transaction they stay kept until it commits; a rollback must not lose them.
        it = tx_ == TxState::None ? unsaved_.erase(it) : std::next(it);
    }
    return true;
}

bool KeyValueStore::retryUnsaved() {
    if (unsaved_.empty()) return true;
    noteChange();
    // Paced by the caller (once a second), so the quiet time after a failure does not apply.
    if (readOnly_ || tx_ != TxState::None) return false;
    if (!flushUnsaved()) return false;
    logLine("store: the writes kept in memory are saved to " + path_ + " now");
    if (problem_ != SaveProblem::ReadOnly) problem_ = SaveProblem::None;
    return true;
}

void KeyValueStore::noteProblem(int rc) {
    quietUntil_ = Clock::now() + kQuietAfterFailure;
    SaveProblem kind = SaveProblem::Failed;
    switch (rc & 0xff) {
    case SQLITE_FULL: kind = SaveProblem::DiskFull; break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: kind = SaveProblem::Locked; break;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN: kind = SaveProblem::ReadOnly; break;
    default: break;
    }
    if (kind != problem_) {
        problem_ = kind;
        ++problemCount_;
    }
}

// Steps a bound upsert. A failure inside a transaction dooms the whole group: SQLite may already have
// rolled part of it back, and letting later writes autocommit on their own would break all-or-nothing.
bool KeyValueStore::write(sqlite3_stmt* stmt, std::string_view key, std::string_view what) {
    if (tx_ == TxState::Doomed) {
        logLine("store: not saving " + quotedKey(key) + ": a write earlier in this transaction failed");
        return false;
    }
    int rc = bindText(stmt, 1, key);
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) return true;
    lastRc_ = fullDisk(db_.get(), rc);
    std::string line = "store: could not save " + quotedKey(key) + " as " + std::string(what) + " in " + path_ +
                       ": " + sqlite3_errmsg(db_.get());
    if (tx_ == TxState::Open) {
        line += "; the open transaction is rolled back";
        if (sqlite3_get_autocommit(db_.get()) == 0) {
            StatementUse rollback(rollback_.get());
            sqlite3_step(rollback_.get());
        }
        tx_ = TxState::Doomed;
    }
    logLine(line);
    return false;
}

KeyValueStore::Transaction KeyValueStore::transaction() {
    if (tx_ != TxState::None) {
        logLine("store: programming error: a transaction was begun while another is open; joined to the outer one");
        return Transaction(this, false);
    }
    if (readOnly_) {
        // Nothing can land, and a purchase must never look saved.
        noteProblem(SQLITE_READONLY);
        tx_ = TxState::Doomed;
        return Transaction(this, true);
    }
    StatementUse use(begin_.get());
    const int rc = sqlite3_step(begin_.get());
    if (rc == SQLITE_DONE) {
        tx_ = TxState::Open;
        // What was kept in memory lands with this transaction (its reads already counted on it).
        if (!unsaved_.empty()) flushUnsaved();
    } else {
        logLine("store: could not begin a transaction on " + path_ + ": " + sqlite3_errmsg(db_.get()) +
                "; its writes will be refused");
        noteProblem(rc);
        tx_ = TxState::Doomed;
    }
    return Transaction(this, true);
}

// Ends the SQL transaction: commits when asked and still healthy, otherwise rolls back. True only when
// the commit landed.
bool KeyValueStore::endTransactionNow(bool commit) {
    noteChange(); // committed or rolled back, what reads return may differ
    const TxState state = tx_;
    tx_ = TxState::None;
    if (commit && state == TxState::Open) {
        StatementUse use(commit_.get());
        const int rc = fullDisk(db_.get(), sqlite3_step(commit_.get()));
        if (rc == SQLITE_DONE) {
            unsaved_.clear(); // written inside it
            if (problem_ != SaveProblem::ReadOnly) problem_ = SaveProblem::None;
            return true;
        }
        noteProblem(rc);
        logLine("store: could not commit a transaction on " + path_ + ": " + sqlite3_errmsg(db_.get()) +
                "; none of its writes were saved");
    } else if (commit) {
        logLine("store: a transaction on " + path_ + " was not saved because a write in it failed");
    }
    if (readOnly_) return false;
    if (sqlite3_get_autocommit(db_.get()) == 0) {
        StatementUse use(rollback_.get());
        if (sqlite3_step(rollback_.get()) != SQLITE_DONE)
            logLine("store: could not roll back a transaction on " + path_ + ": " + sqlite3_errmsg(db_.get()));
    }
    return false;
}

// An inner (joined) transaction dropped without commit: its writes cannot be told apart from the outer
// one's, so the only way to honour "not at all" is to roll the whole group back.
void KeyValueStore::abandonJoined() {
    if (tx_ != TxState::Open) return;
    noteChange();
    logLine("store: a joined transaction ended without commit; the outer one is rolled back too");
    if (sqlite3_get_autocommit(db_.get()) == 0) {
        StatementUse use(rollback_.get());
        sqlite3_step(rollback_.get());
    }
    tx_ = TxState::Doomed;
}

KeyValueStore::Transaction::Transaction(Transaction&& other) noexcept
    : store_(other.store_), owner_(other.owner_), finished_(other.finished_) {
    other.store_ = nullptr;
}

KeyValueStore::Transaction::~Transaction() {
    if (store_ == nullptr || finished_) return;
    if (owner_)
        store_->endTransactionNow(false);
    else
        store_->abandonJoined();
}

bool KeyValueStore::Transaction::commit() {
    if (store_ == nullptr || finished_) return false;
    finished_ = true;
    if (!owner_) return store_->tx_ == TxState::Open;
    return store_->endTransactionNow(true);
}

void KeyValueStore::checkpoint() {
    if (readOnly_) return;
    if (tx_ != TxState::None) {
        logLine("store: checkpoint of " + path_ + " skipped: a transaction is open");
        return;
    }
    int walFrames = 0;   // frames in the WAL before the checkpoint
    int copiedFrames = 0; // frames copied into the database
    const int rc = sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, &walFrames, &copiedFrames);
    if (rc != SQLITE_OK)
        logLine("store: checkpoint of " + path_ + " failed: " + sqlite3_errmsg(db_.get()) + " (" +
                std::to_string(copiedFrames) + " of " + std::to_string(walFrames) + " frames copied)");
}

std::vector<std::pair<std::string, std::string>> KeyValueStore::dump() const {
    std::vector<std::pair<std::string, std::string>> rows;
    sqlite3_stmt* stmt = dump_.get();
    StatementUse use(stmt);
    int rc = sqlite3_step(stmt);
    for (; rc == SQLITE_ROW; rc = sqlite3_step(stmt)) {
        std::string value = sqlite3_column_type(stmt, 1) != SQLITE_NULL ? std::to_string(intFromColumn(stmt, 1))
                            : sqlite3_column_type(stmt, 2) != SQLITE_NULL ? columnBytes(stmt, 2)
                                                                          : std::string();
        rows.emplace_back(columnBytes(stmt, 0), std::move(value));
    }
    if (rc != SQLITE_DONE) logLine("store: could not list " + path_ + ": " + sqlite3_errmsg(db_.get()));
    if (unsaved_.empty()) return rows;
    // What is kept in memory is what the game sees.
    std::map<std::string, std::string> merged(rows.begin(), rows.end());
    for (const auto& [key, value] : unsaved_)
        merged[key] = std::holds_alternative<int32_t>(value) ? std::to_string(std::get<int32_t>(value))
                                                             : std::get<std::string>(value);
    return {merged.begin(), merged.end()};
}

} // namespace eng
