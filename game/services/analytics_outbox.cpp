#include "game/services/analytics_outbox.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <random>

namespace game {

namespace {

// Waits this long for another process holding the file (a second game on the same profile).
constexpr int kBusyTimeoutMs = 2000;

const char* kSchema =
    "CREATE TABLE IF NOT EXISTS outbox(id INTEGER PRIMARY KEY AUTOINCREMENT, at INTEGER NOT NULL,"
    " name TEXT NOT NULL, params TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);";

std::string randomHex(size_t digits) {
    std::random_device rd;
    std::string out;
    while (out.size() < digits) out += fmt::format("{:08x}", rd());
    out.resize(digits);
    return out;
}

int exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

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

void moveAside(const std::string& path, std::string* where) {
    namespace fs = std::filesystem;
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const std::string target = fmt::format("{}.unreadable-{}", path, seconds);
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
    sqlite3_reset(s);
    sqlite3_bind_int64(s, 1, timeMs);
    sqlite3_bind_text(s, 2, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 3, paramsJson.c_str(), static_cast<int>(paramsJson.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) {
        *error = message();
        return false;
    }
    // Only the oldest are ever removed, so the waiting ids run without gaps up to the newest: keeping
    // the newest `capacity` ids keeps at most `capacity` events.
    const int64_t newest = sqlite3_last_insert_rowid(db_.get());
    if (capacity > 0 && newest > capacity) {
        sqlite3_stmt* t = trim_.get();
        sqlite3_reset(t);
        sqlite3_bind_int64(t, 1, newest - capacity);
        if (sqlite3_step(t) == SQLITE_DONE) *dropped = sqlite3_changes(db_.get());
        sqlite3_reset(t);
    }
    return true;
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
        const unsigned char* name = sqlite3_column_text(s, 2);
        const unsigned char* params = sqlite3_column_text(s, 3);
        e.name = name ? reinterpret_cast<const char*>(name) : "";
        e.params = params ? reinterpret_cast<const char*>(params) : "[]";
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
    sqlite3_bind_int64(s, 1, id);
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) {
        *error = message();
        return false;
    }
    return true;
}

int64_t AnalyticsOutbox::count() const {
    sqlite3_stmt* s = count_.get();
    sqlite3_reset(s);
    const int64_t n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : 0;
    sqlite3_reset(s);
    return n;
}

} // namespace game
