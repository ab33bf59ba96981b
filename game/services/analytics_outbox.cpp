#include "game/services/analytics_outbox.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <limits>
#include <random>

namespace game {

namespace {

// Waits this long for another process holding the file (a second game on the same profile).
constexpr int kBusyTimeoutMs = 2000;

// Ids from here on are numbered again from 1: far below the 64-bit limit (where SQLite refuses every
// insert with "database or disk is full") yet never reached by a real install.
constexpr int64_t kRenumberAbove = std::numeric_limits<int64_t>::max() - (int64_t{1} << 32);
constexpr int kMaxAsideAttempts = 1000; // "-2", "-3"... suffixes tried for a moved-aside file

const char* kSchema =
    "CREATE TABLE IF NOT EXISTS outbox(id INTEGER PRIMARY KEY AUTOINCREMENT, at INTEGER NOT NULL,"
    " name TEXT NOT NULL, params TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS quarantine(id INTEGER PRIMARY KEY, at INTEGER, name BLOB, params BLOB,"
    " reason TEXT NOT NULL);";

std::string randomHex(size_t digits) {
    std::random_device rd;
    std::string out;
    while (out.size() < digits) out += fmt::format("{:08x}", rd());
    out.resize(digits);
    return out;
}

int exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// A column's bytes exactly, a NUL inside included (a row edited from outside may hold anything).
std::string columnBytes(sqlite3_stmt* s, int col) {
    const unsigned char* text = sqlite3_column_text(s, col); // before column_bytes
    const int size = sqlite3_column_bytes(s, col);
    return text && size > 0 ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(size)) : std::string();
}

// The file is there but is no database we can use: moving it aside is the only way to keep
// reporting without destroying what someone may want to look at.
bool unreadable(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Opens and prepares the schema; the SQLite result code of the first failure, SQLITE_OK on success.
int connect(const std::string& path, sqlite3** out, std::string* error) {
    *out = nullptr;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
#ifdef __EMSCRIPTEN__
        // No -shm file in a browser (see the profile store): the WAL index stays in this connection.
        rc = exec(db, "PRAGMA locking_mode=EXCLUSIVE");
        if (rc == SQLITE_OK)
#endif
        rc = exec(db, "PRAGMA journal_mode=WAL");
        if (rc == SQLITE_OK) rc = exec(db, "PRAGMA synchronous=FULL");
        if (rc == SQLITE_OK) rc = exec(db, kSchema);
    }
    if (rc != SQLITE_OK) {
        *error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        return rc;
    }
    *out = db;
    return SQLITE_OK;
}

bool nameTaken(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// Free only if its companions' names are free too, so no rename ever overwrites an earlier move.
bool asideNameFree(const std::string& candidate) {
    if (nameTaken(candidate)) return false;
    for (const char* companion : {"-wal", "-shm", "-journal"})
        if (nameTaken(candidate + companion)) return false;
    return true;
}

void moveAside(const std::string& path, std::string* where) {
    namespace fs = std::filesystem;
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const std::string base = fmt::format("{}.unreadable-{}", path, seconds);
    std::string target = base;
    for (int n = 2; n <= kMaxAsideAttempts && !asideNameFree(target); ++n) target = fmt::format("{}-{}", base, n);
    if (!asideNameFree(target)) target = fmt::format("{}-{}", base, randomHex(16));
    std::error_code ec;
    fs::rename(path, target, ec);
    for (const char* companion : {"-wal", "-shm", "-journal"})
        if (fs::exists(path + companion, ec)) fs::rename(path + companion, target + companion, ec);
    *where = target;
}

} // namespace

void AnalyticsOutbox::DbCloser::operator()(sqlite3* db) const { sqlite3_close(db); }
void AnalyticsOutbox::StmtFinalizer::operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }

std::unique_ptr<AnalyticsOutbox> AnalyticsOutbox::open(const std::string& path, std::string* error,
                                                       std::string* note) {
    sqlite3* db = nullptr;
    int rc = connect(path, &db, error);
    if (rc != SQLITE_OK && unreadable(rc) && path != ":memory:") {
        std::string where;
        moveAside(path, &where);
        *note = fmt::format("analytics: '{}' was not a readable outbox ({}); kept as '{}', a fresh one started",
                            path, *error, where);
        rc = connect(path, &db, error);
    }
    if (rc != SQLITE_OK) return nullptr;
    auto outbox = std::make_unique<AnalyticsOutbox>(OpenKey{}, db, path);
    if (!outbox->prepare(error)) return nullptr;
    return outbox;
}

AnalyticsOutbox::AnalyticsOutbox(OpenKey, sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}

AnalyticsOutbox::~AnalyticsOutbox() = default;

std::string AnalyticsOutbox::message() const { return sqlite3_errmsg(db_.get()); }

bool AnalyticsOutbox::prepare(std::string* error) {
    auto make = [&](Statement& s, const char* sql) {
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(db_.get(), sql, -1, &raw, nullptr) != SQLITE_OK) return false;
        s.reset(raw);
        return true;
    };
    if (!make(insert_, "INSERT INTO outbox(at, name, params) VALUES(?1, ?2, ?3)") ||
        !make(select_, "SELECT id, at, name, params FROM outbox ORDER BY id LIMIT ?1") ||
        !make(remove_, "DELETE FROM outbox WHERE id <= ?1") || !make(trim_, "DELETE FROM outbox WHERE id <= ?1") ||
        !make(count_, "SELECT count(*) FROM outbox")) {
        *error = message();
        return false;
    }

    Statement getInstall;
    if (!make(getInstall, "SELECT value FROM meta WHERE key = 'install'")) {
        *error = message();
        return false;
    }
    if (sqlite3_step(getInstall.get()) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(getInstall.get(), 0);
        install_ = text ? reinterpret_cast<const char*>(text) : "";
    }
    if (install_.empty()) {
        install_ = randomHex(32);
        Statement put;
        if (!make(put, "INSERT OR REPLACE INTO meta(key, value) VALUES('install', ?1)")) {
            *error = message();
            return false;
        }
        sqlite3_bind_text(put.get(), 1, install_.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(put.get()) != SQLITE_DONE) {
            *error = message();
            return false;
        }
    }
    return true;
}

bool AnalyticsOutbox::add(const std::string& name, const std::string& paramsJson, int64_t timeMs, int64_t capacity,
                          int64_t* dropped, std::string* error) {
    *dropped = 0;
    sqlite3_stmt* s = insert_.get();
    auto insert = [&] {
        sqlite3_reset(s);
        sqlite3_bind_int64(s, 1, timeMs);
        sqlite3_bind_text(s, 2, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 3, paramsJson.c_str(), static_cast<int>(paramsJson.size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(s);
        sqlite3_reset(s);
        return rc;
    };
    int rc = insert();
    // "Full" is also what SQLite says when the ids have reached the 64-bit limit (a file from an older
    // build, or edited); that one is mended by renumbering, and the insert tried once more.
    if ((rc & 0xff) == SQLITE_FULL && sequence() >= kRenumberAbove) {
        std::string why;
        if (renumber(&why)) rc = insert();
        else note_ = "analytics: event ids are at their limit and could not be renumbered: " + why;
    }
    if (rc != SQLITE_DONE) {
        *error = message();
        return false;
    }
    int64_t newest = sqlite3_last_insert_rowid(db_.get());
    if (newest >= kRenumberAbove) {
        std::string why;
        if (renumber(&why)) newest = current(newest);
        else note_ = "analytics: event ids are near their limit and could not be renumbered: " + why;
    }
    // Only the oldest are ever removed, so the waiting ids run without gaps up to the newest: keeping
    // the newest `capacity` ids keeps at most `capacity` events.
    if (capacity > 0 && newest > capacity) {
        sqlite3_stmt* t = trim_.get();
        sqlite3_reset(t);
        sqlite3_bind_int64(t, 1, newest - capacity);
        if (sqlite3_step(t) == SQLITE_DONE) *dropped = sqlite3_changes(db_.get());
        sqlite3_reset(t);
    }
    return true;
}

int64_t AnalyticsOutbox::sequence() const {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_.get(), "SELECT seq FROM sqlite_sequence WHERE name = 'outbox'", -1, &raw, nullptr) !=
        SQLITE_OK)
        return 0;
    const Statement q(raw);
    return sqlite3_step(q.get()) == SQLITE_ROW ? sqlite3_column_int64(q.get(), 0) : 0;
}

// The waiting events keep their order and get ids from 1; a new install identifier keeps every
// (install, id) pair a receiver has seen unique. All of it lands together or not at all.
bool AnalyticsOutbox::renumber(std::string* error) {
    sqlite3* db = db_.get();
    const int64_t oldest = [&] {
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT min(id) FROM outbox", -1, &raw, nullptr) != SQLITE_OK) return int64_t{0};
        const Statement q(raw);
        return sqlite3_step(q.get()) == SQLITE_ROW ? static_cast<int64_t>(sqlite3_column_int64(q.get(), 0)) : int64_t{0};
    }();
    const int64_t shift = oldest > 0 ? oldest - 1 : 0;
    const int64_t reached = sequence();
    const std::string fresh = randomHex(32);
    // Through negative ids, so no row ever lands on an id another row still holds.
    const std::string sql = fmt::format(
        "SAVEPOINT renumber;"
        "UPDATE outbox SET id = -(id - {0});"
        "UPDATE outbox SET id = -id;"
        "UPDATE sqlite_sequence SET seq = coalesce((SELECT max(id) FROM outbox), 0) WHERE name = 'outbox';"
        "INSERT OR REPLACE INTO meta(key, value) VALUES('install', '{1}');"
        "RELEASE renumber;",
        shift, fresh);
    if (exec(db, sql.c_str()) != SQLITE_OK) {
        *error = message();
        exec(db, "ROLLBACK TO renumber; RELEASE renumber;");
        return false;
    }
    note_ = fmt::format("analytics: event ids reached {}; the {} waiting events are numbered from 1 again under a "
                        "new install identifier ({} after {})",
                        reached, count(), fresh, install_);
    install_ = fresh;
    renumberedFrom_ = oldest > 0 ? oldest : 0;
    renumberShift_ = shift;
    return true;
}

int64_t AnalyticsOutbox::current(int64_t id) const {
    return renumberedFrom_ > 0 && id >= renumberedFrom_ ? id - renumberShift_ : id;
}

std::string AnalyticsOutbox::takeNote() {
    std::string out;
    out.swap(note_);
    return out;
}

bool AnalyticsOutbox::oldest(size_t limit, std::vector<OutboxEvent>* out, std::string* error) {
    out->clear();
    sqlite3_stmt* s = select_.get();
    sqlite3_reset(s);
    sqlite3_bind_int64(s, 1, static_cast<int64_t>(limit));
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        OutboxEvent e;
        e.id = sqlite3_column_int64(s, 0);
        e.timeMs = sqlite3_column_int64(s, 1);
        e.name = columnBytes(s, 2);
        e.params = sqlite3_column_type(s, 3) == SQLITE_NULL ? "[]" : columnBytes(s, 3);
        out->push_back(std::move(e));
    }
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) {
        *error = message();
        return false;
    }
    return true;
}

bool AnalyticsOutbox::removeUpTo(int64_t id, std::string* error) {
    sqlite3_stmt* s = remove_.get();
    sqlite3_reset(s);
    sqlite3_bind_int64(s, 1, current(id));
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) {
        *error = message();
        return false;
    }
    return true;
}

bool AnalyticsOutbox::quarantine(int64_t id, const std::string& reason, std::string* error) {
    sqlite3* db = db_.get();
    if (exec(db, "SAVEPOINT quarantine") != SQLITE_OK) {
        *error = message();
        return false;
    }
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db,
                                "INSERT OR REPLACE INTO quarantine(id, at, name, params, reason)"
                                " SELECT id, at, CAST(name AS BLOB), CAST(params AS BLOB), ?2 FROM outbox WHERE id = ?1",
                                -1, &raw, nullptr);
    Statement move(raw);
    if (rc == SQLITE_OK) {
        sqlite3_bind_int64(move.get(), 1, current(id));
        sqlite3_bind_text(move.get(), 2, reason.c_str(), static_cast<int>(reason.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(move.get()) == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
    }
    move.reset();
    if (rc == SQLITE_OK) {
        rc = sqlite3_prepare_v2(db, "DELETE FROM outbox WHERE id = ?1", -1, &raw, nullptr);
        Statement remove(raw);
        if (rc == SQLITE_OK) {
            sqlite3_bind_int64(remove.get(), 1, current(id));
            rc = sqlite3_step(remove.get()) == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
        }
    }
    if (rc != SQLITE_OK) {
        *error = message();
        exec(db, "ROLLBACK TO quarantine; RELEASE quarantine;");
        return false;
    }
    if (exec(db, "RELEASE quarantine") != SQLITE_OK) {
        *error = message();
        return false;
    }
    return true;
}

int64_t AnalyticsOutbox::quarantined() const {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_.get(), "SELECT count(*) FROM quarantine", -1, &raw, nullptr) != SQLITE_OK) return 0;
    const Statement q(raw);
    return sqlite3_step(q.get()) == SQLITE_ROW ? sqlite3_column_int64(q.get(), 0) : 0;
}

int64_t AnalyticsOutbox::count() const {
    sqlite3_stmt* s = count_.get();
    sqlite3_reset(s);
    const int64_t n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : 0;
    sqlite3_reset(s);
    return n;
}

} // namespace game
