#pragma once
// The analytics outbox: every reported event, in order, in its own SQLite file beside the profile,
// until a delivery has handed it over. An insert is on disk before it returns (WAL,
// synchronous=FULL), so closing the game, a crash or a missing network loses nothing.
//
// Not thread-safe: the service that owns it serialises every call.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace game {

struct OutboxEvent {
    int64_t id = 0;       // increasing, never reused in one outbox file: receivers may drop repeats by it
    int64_t timeMs = 0;   // when it was reported, milliseconds since 1970 (UTC)
    std::string name;     // event name
    std::string params;   // JSON array of [key, value] pairs, in their order
};

class AnalyticsOutbox {
    struct OpenKey {}; // only open() constructs

public:
    // Opens (creating if needed) the outbox at `path`; ":memory:" keeps it in memory. A file that is
    // not a database is moved aside to "<path>.unreadable-<seconds since 1970>" ("-2", "-3"... when
    // that name is taken, so no moved file is ever overwritten) and a fresh one begun (`note` says
    // so). nullptr, with `error`, when no outbox can be had there.
    static std::unique_ptr<AnalyticsOutbox> open(const std::string& path, std::string* error, std::string* note);

    AnalyticsOutbox(OpenKey, sqlite3* db, std::string path);
    ~AnalyticsOutbox();
    AnalyticsOutbox(const AnalyticsOutbox&) = delete;
    AnalyticsOutbox& operator=(const AnalyticsOutbox&) = delete;

    // Appends one event. With more than `capacity` events waiting, the oldest are dropped (returned in
    // `dropped`) so an install that never gets online cannot fill the disk. Ids near the 64-bit limit
    // start again from 1 under a new install identifier (the waiting events renumbered in order), so
    // the pair stays unique and no event is refused; takeNote() then says so.
    bool add(const std::string& name, const std::string& paramsJson, int64_t timeMs, int64_t capacity,
             int64_t* dropped, std::string* error);
    // Up to `limit` of the oldest events, oldest first.
    bool oldest(size_t limit, std::vector<OutboxEvent>* out, std::string* error);
    // Removes every event with an id up to `id` (they were delivered). An id read before a
    // renumbering still means the same event.
    bool removeUpTo(int64_t id, std::string* error);
    // Moves one event that cannot be read or sent (`reason` says why) out of the way into the
    // outbox's "quarantine" table, where it stays for someone to look at; delivery goes on without it.
    bool quarantine(int64_t id, const std::string& reason, std::string* error);
    int64_t count() const;
    int64_t quarantined() const; // events in quarantine
    // A message for the log about the last add ("" if none), forgotten once taken.
    std::string takeNote();
    // A random identifier of this outbox file, made when the file was created: with an event's id it
    // names the event uniquely across installs.
    const std::string& install() const { return install_; }
    const std::string& path() const { return path_; }

private:
    struct DbCloser {
        void operator()(sqlite3* db) const;
    };
    struct StmtFinalizer {
        void operator()(sqlite3_stmt* stmt) const;
    };
    using Statement = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

    bool prepare(std::string* error);
    bool renumber(std::string* error); // ids from 1 again, under a new install identifier
    int64_t sequence() const;          // the last id given out
    int64_t current(int64_t id) const; // an id as it is now, for one read before a renumbering
    std::string message() const; // SQLite's last error

    std::unique_ptr<sqlite3, DbCloser> db_; // the connection; closed after the statements below
    Statement insert_;    // INSERT (at, name, params)
    Statement select_;    // oldest ?1 events
    Statement remove_;    // DELETE id <= ?1
    Statement trim_;      // DELETE id <= ?1 (over capacity), counting what went
    Statement count_;     // SELECT count(*)
    std::string path_;    // as opened
    std::string install_; // see install()
    std::string note_;    // see takeNote()
    int64_t renumberedFrom_ = 0; // ids at or above this were read before the last renumbering; 0: none
    int64_t renumberShift_ = 0;  // what the last renumbering took off every id
};

} // namespace game
