// The analytics outbox and its deliveries: nothing reported is lost to a close, a crash or a dead
// network; deliveries keep the order, forget only what was handed over, and back off on failure.
#include "game/services/analytics_outbox.h"
#include "game/services/outbox_analytics.h"
#include "tests/game/services/http_test_server.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace std::chrono_literals;

// A private folder, removed afterwards.
using test_support::TempDir;

// Reads one JSON value per line. A missing file gives an empty list, while a half-written line
// makes the parser throw and so fails the test.
std::vector<json> readLines(const fs::path& file) {
    std::vector<json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(json::parse(line));
    return out;
}

// Keeps the order of the events, so comparing the names also checks the order of delivery.
std::vector<std::string> namesOf(const std::vector<json>& events) {
    std::vector<std::string> out;
    for (const auto& e : events) out.push_back(e["name"].get<std::string>());
    return out;
}

// Fails the first `failures` deliveries, then accepts; remembers every batch it accepted.
class ScriptedTransport : public game::AnalyticsTransport {
public:
    explicit ScriptedTransport(int failures) : failuresLeft_(failures) {}
    // The service may call this from its own thread while the test reads the counters, hence the
    // atomics and the mutex. `attempts` counts failed tries as well as accepted ones.
    bool deliver(const json& batch, std::string* error) override {
        ++attempts;
        // A failing try returns before `accepted` is touched, so an event showing up twice there
        // means the service sent it again after success.
        if (failuresLeft_ > 0) {
            --failuresLeft_;
            *error = "offline";
            return false;
        }
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto& e : batch["events"]) accepted.push_back(e);
        return true;
    }
    std::string where() const override { return "script"; }

    std::atomic<int> attempts{0}; // deliveries tried
    std::mutex mutex;             // guards accepted
    std::vector<json> accepted;   // events accepted, in order

private:
    std::atomic<int> failuresLeft_{0};
};

// Short waits keep the tests quick: with doubling they run 0.02, 0.04, then 0.08 s for every later
// retry. The other settings keep their defaults.
game::AnalyticsSettings fastRetries(const std::string& outbox) {
    game::AnalyticsSettings s;
    s.outboxPath = outbox;
    s.firstRetrySeconds = 0.02f;
    s.maxRetrySeconds = 0.08f;
    return s;
}

// Only reports; the caller decides whether a send follows. The values mix strings and integers, so
// both kinds pass through storage.
void reportThree(game::AnalyticsService& a) {
    a.reportEvent("level_start", {{"level_name", std::string("ice")}, {"level_count", int32_t{1}}});
    a.reportEvent("skin_unlock", {{"skin_type", std::string("ship")}});
    a.reportEvent("level_finish", {{"result", std::string("win")}, {"progress", int32_t{100}}});
}

// ---------------------------------------------------------------- durability

TEST(AnalyticsOutbox, EventsReportedButNeverSentWaitForTheNextRunAndGoOutAtItsStart) {
    TempDir dir;
    const std::string db = (dir.path() / "analytics.db").string();
    const fs::path out = dir.path() / "analytics.jsonl";
    eng::Log log;
    {
        // The inner scope destroys the first service before the second one opens the same file, as
        // a restart of the game would.
        auto a = game::OutboxAnalytics::open(fastRetries(db), std::make_unique<game::FileTransport>(out.string()), log);
        ASSERT_TRUE(a);
        reportThree(*a);
        EXPECT_EQ(a->pending(), 3);
    } // the game closes without a send
    EXPECT_FALSE(fs::exists(out)) << "nothing is delivered without a send";

    auto again = game::OutboxAnalytics::open(fastRetries(db), std::make_unique<game::FileTransport>(out.string()), log);
    ASSERT_TRUE(again);
    // No send is asked for in this run: opening an outbox that still holds events is enough to
    // start their delivery.
    ASSERT_TRUE(again->waitUntilDelivered(10s));
    const auto lines = readLines(out);
    EXPECT_EQ(namesOf(lines), (std::vector<std::string>{"level_start", "skin_unlock", "level_finish"}));
    // The integer comes back as a number and not as text after its stay in the database.
    EXPECT_EQ(lines[0]["params"], json::parse(R"([["level_name","ice"],["level_count",1]])"));
}

TEST(AnalyticsOutbox, AnEventIsOnDiskBeforeTheReportReturnsEvenIfTheProcessIsKilled) {
    TempDir dir;
    const std::string db = (dir.path() / "analytics.db").string();
    // A real process is needed here, because only its death shows what had reached the file
    // without any clean-up.
    const pid_t child = ::fork();
    if (child == 0) {
        // The child's normal end is the kill. If the outbox does not open or the add fails, it
        // leaves with code 3 instead, using _exit so that it runs none of the test program's exit
        // handlers.
        std::string error, note;
        auto outbox = game::AnalyticsOutbox::open(db, &error, &note);
        int64_t dropped = 0;
        if (outbox && outbox->add("tutorial", R"([["step_name","01_start_tutorial"]])", 1, 100, &dropped, &error))
            ::raise(SIGKILL); // no destructor, no close, no checkpoint
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Death by a signal proves that add() had returned success, so the event must be found below.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child could not report";

    std::string error, note;
    auto outbox = game::AnalyticsOutbox::open(db, &error, &note);
    ASSERT_TRUE(outbox) << error;
    std::vector<game::OutboxEvent> events;
    ASSERT_TRUE(outbox->oldest(10, &events, &error));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "tutorial");
    EXPECT_EQ(events[0].params, R"([["step_name","01_start_tutorial"]])");
}

TEST(AnalyticsOutbox, AFileThatIsNoDatabaseIsKeptAsideAndAFreshOutboxStarts) {
    TempDir dir;
    const fs::path db = dir.path() / "analytics.db";
    // A full 4096 bytes of text without the header SQLite looks for, so the file cannot be opened
    // as a database.
    std::ofstream(db, std::ios::binary) << std::string(4096, 'x');
    std::string error, note;
    auto outbox = game::AnalyticsOutbox::open(db.string(), &error, &note);
    ASSERT_TRUE(outbox) << error;
    EXPECT_NE(note.find("unreadable"), std::string::npos) << note;
    bool kept = false;
    // The moved file has an ending that differs from run to run, so only the start of its name is
    // compared.
    for (const auto& e : fs::directory_iterator(dir.path()))
        kept = kept || e.path().filename().string().rfind("analytics.db.unreadable-", 0) == 0;
    EXPECT_TRUE(kept);
    EXPECT_EQ(outbox->count(), 0);
}

TEST(AnalyticsOutbox, IdsKeepRisingAcrossDeliveriesAndTheInstallIdStays) {
    TempDir dir;
    const std::string db = (dir.path() / "analytics.db").string();
    std::string error, note, install;
    int64_t firstId = 0;
    {
        // The scope closes the outbox, so the second half reads the install identifier and the id
        // counter back from the file.
        auto outbox = game::AnalyticsOutbox::open(db, &error, &note);
        ASSERT_TRUE(outbox);
        install = outbox->install();
        int64_t dropped = 0;
        ASSERT_TRUE(outbox->add("a", "[]", 1, 100, &dropped, &error));
        std::vector<game::OutboxEvent> events;
        ASSERT_TRUE(outbox->oldest(10, &events, &error));
        firstId = events.at(0).id;
        // Leaves the table empty, which is the hard case: a plain SQLite row id is one above the
        // highest row present and would start at 1 again.
        ASSERT_TRUE(outbox->removeUpTo(firstId, &error));
    }
    auto outbox = game::AnalyticsOutbox::open(db, &error, &note);
    ASSERT_TRUE(outbox);
    EXPECT_EQ(outbox->install(), install);
    EXPECT_EQ(install.size(), 32u);
    int64_t dropped = 0;
    ASSERT_TRUE(outbox->add("b", "[]", 2, 100, &dropped, &error));
    std::vector<game::OutboxEvent> events;
    ASSERT_TRUE(outbox->oldest(10, &events, &error));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_GT(events[0].id, firstId) << "a receiver drops repeats by id, so ids are never reused";
}

TEST(AnalyticsOutbox, BeyondItsCapacityTheOldestEventsGo) {
    std::string error, note;
    // An in-memory database lasts as long as its connection, so this test leaves no file.
    auto outbox = game::AnalyticsOutbox::open(":memory:", &error, &note);
    ASSERT_TRUE(outbox);
    int64_t droppedTotal = 0;
    // Seven events go in with room for five, so e0 and e1 are dropped, and the newest event stays
    // even when the outbox is full.
    for (int k = 0; k < 7; ++k) {
        // Each add reports its own number of dropped events, so the total has to be summed here.
        int64_t dropped = 0;
        ASSERT_TRUE(outbox->add("e" + std::to_string(k), "[]", k, 5, &dropped, &error));
        droppedTotal += dropped;
    }
    EXPECT_EQ(outbox->count(), 5);
    EXPECT_EQ(droppedTotal, 2);
    std::vector<game::OutboxEvent> events;
    ASSERT_TRUE(outbox->oldest(10, &events, &error));
    EXPECT_EQ(events.front().name, "e2");
    EXPECT_EQ(events.back().name, "e6");
}

// ---------------------------------------------------------------- deliveries

TEST(AnalyticsDelivery, AReportWithoutASendWaitsAndTheNextSendCarriesItAlong) {
    TempDir dir;
    const fs::path out = dir.path() / "events.jsonl";
    eng::Log log;
    auto a = game::OutboxAnalytics::open(fastRetries(":memory:"), std::make_unique<game::FileTransport>(out.string()),
                                         log);
    ASSERT_TRUE(a);
    a->reportEvent("skin_unlock", {{"skin_type", std::string("capitan")}, {"skin_name", std::string("Capitan3")}});
    EXPECT_EQ(a->pending(), 1);
    // The file transport makes its file only when it delivers, so a missing file means no delivery
    // was made.
    EXPECT_FALSE(fs::exists(out));

    a->reportEvent("level_start", {{"level_name", std::string("summer")}});
    a->sendEventsBuffer();
    ASSERT_TRUE(a->waitUntilDelivered(10s));
    const auto lines = readLines(out);
    ASSERT_EQ(namesOf(lines), (std::vector<std::string>{"skin_unlock", "level_start"}));
    // Ids follow the order of the reports, and both events carry the same install identifier; a
    // receiver can tell repeats by the pair.
    EXPECT_LT(lines[0]["id"].get<int64_t>(), lines[1]["id"].get<int64_t>());
    EXPECT_EQ(lines[0]["install"], lines[1]["install"]);
    EXPECT_EQ(lines[0]["params"], json::parse(R"([["skin_type","capitan"],["skin_name","Capitan3"]])"));
}

TEST(AnalyticsDelivery, BatchesAreDeliveredInOrderAndForgottenOnlyOnceAccepted) {
    eng::Log log;
    auto transport = std::make_unique<ScriptedTransport>(2);
    // The service takes ownership of the transport, so this pointer is valid only as long as `a`
    // lives.
    ScriptedTransport* t = transport.get();
    game::AnalyticsSettings s = fastRetries(":memory:");
    // Five events in batches of two make three deliveries: e0 and e1, e2 and e3, then e4 alone.
    // With the two failures first, that is five tries in all.
    s.batchSize = 2;
    auto a = game::OutboxAnalytics::open(s, std::move(transport), log);
    ASSERT_TRUE(a);
    for (int k = 0; k < 5; ++k) a->reportEvent("e" + std::to_string(k), {{"k", int32_t{k}}});
    a->sendEventsBuffer();
    ASSERT_TRUE(a->waitUntilDelivered(10s));
    EXPECT_EQ(a->failedAttempts(), 2u);
    EXPECT_EQ(a->deliveredBatches(), 3u);
    // The delivery side writes the list under this mutex, so the test takes it before reading.
    std::lock_guard<std::mutex> lock(t->mutex);
    EXPECT_EQ(namesOf(t->accepted), (std::vector<std::string>{"e0", "e1", "e2", "e3", "e4"}))
        << "nothing lost or repeated by the failures";
}

TEST(AnalyticsDelivery, AFailingReceiverIsRetriedWithGrowingWaitsNotInATightLoop) {
    eng::Log log;
    // More failures than the test can use up, so no try succeeds while it runs.
    auto transport = std::make_unique<ScriptedTransport>(1'000'000);
    ScriptedTransport* t = transport.get();
    game::AnalyticsSettings s;
    s.firstRetrySeconds = 0.05f; // retries at 0.05, 0.15, 0.35, 0.75 s ...
    s.maxRetrySeconds = 10.f;
    auto a = game::OutboxAnalytics::open(s, std::move(transport), log);
    ASSERT_TRUE(a);
    // Taken before the report, so no delivery can start ahead of the measured time.
    const auto start = std::chrono::steady_clock::now();
    a->reportEvent("level_start", {});
    a->sendEventsBuffer();
    // Forced sends during the wait do not cut it short.
    for (int k = 0; k < 30; ++k) {
        // Thirty rounds of at least 10 ms ask for a send throughout the first 0.3 s, which covers
        // several retry times.
        a->sendEventsBuffer();
        std::this_thread::sleep_for(10ms);
    }
    // Read before the clock below. In the other order, a try made between the two readings would
    // be counted without its time.
    const int attempts = t->attempts.load();
    // The limit uses the time really spent, as a busy machine may sleep longer than asked. Retry n
    // starts at 0.05 * (2^n - 1) s, so for 0.3 s log2(7) is about 2.8: two retries, the first try
    // and one to spare allow four.
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Tries start at 0, 0.05, 0.15, 0.35 ... s: within `elapsed` at most this many fit, plus one to spare
    // for the clock read after the last one.
    const int allowed = static_cast<int>(std::floor(std::log2(elapsed / 0.05 + 1.0))) + 2;
    EXPECT_GE(attempts, 1);
    EXPECT_LE(attempts, allowed) << "a tight loop would have tried thousands of times";
    EXPECT_EQ(a->pending(), 1) << "a failed delivery keeps the event";
    // Brings the service's waiting notes into the log before it is searched.
    a->flushNotes();
    // The line is put together from the transport's where() and the error text it set.
    EXPECT_TRUE(log.contains("analytics: delivery to script failed (offline)"));
}

// ---------------------------------------------------------------- HTTP

class AnalyticsHttp : public ::testing::Test {
protected:
    // The variables are removed for the whole test process and are not put back.
    void SetUp() override {
        // The test server is local; a proxy from the environment must not sit in between.
        for (const char* v : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            ::unsetenv(v);
    }
    // The transfer limit of 5 s stays below the 10 s the tests wait, so a single stuck request
    // does not use up the whole wait.
    static std::unique_ptr<game::OutboxAnalytics> service(const std::string& url, eng::Log& log) {
        game::HttpTransport::Limits limits;
        limits.connectSeconds = 2;
        limits.totalSeconds = 5;
        return game::OutboxAnalytics::open(fastRetries(":memory:"), std::make_unique<game::HttpTransport>(url, limits),
                                           log);
    }
    // Every event posted, in order, across all requests the server accepted with 200.
    static std::vector<json> accepted(const svc_test::HttpTestServer& server, size_t skipFailed) {
        // The server records the requests it answered with an error too. The caller therefore
        // passes how many failed ones come first: with answers 500, 500, 200 that is 2.
        std::vector<json> out;
        const auto requests = server.requests();
        for (size_t k = skipFailed; k < requests.size(); ++k) {
            const json body = json::parse(requests[k].body);
            for (const auto& e : body["events"]) out.push_back(e);
        }
        return out;
    }
};

TEST_F(AnalyticsHttp, ASendPostsTheBatchAsJson) {
    svc_test::HttpTestServer server({200});
    // Without a listening server every delivery would fail and the test would only run into its
    // time limit.
    ASSERT_TRUE(server.ready());
    eng::Log log;
    auto a = service(server.url(), log);
    ASSERT_TRUE(a);
    reportThree(*a);
    a->sendEventsBuffer();
    ASSERT_TRUE(a->waitUntilDelivered(10s));
    const auto requests = server.requests();
    // The three events fit into one batch, so one send makes one request.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].requestLine, "POST /events HTTP/1.1");
    EXPECT_NE(requests[0].headers.find("content-type: application/json"), std::string::npos);
    const json body = json::parse(requests[0].body);
    EXPECT_EQ(body["install"].get<std::string>().size(), 32u);
    // Takes the events as a list, so the same helper can check names and order here as for the
    // file transport.
    EXPECT_EQ(namesOf(body["events"].get<std::vector<json>>()),
              (std::vector<std::string>{"level_start", "skin_unlock", "level_finish"}));
    EXPECT_EQ(body["events"][2]["params"], json::parse(R"([["result","win"],["progress",100]])"));
}

TEST_F(AnalyticsHttp, AServerErrorKeepsTheEventsUntilTheServerRecovers) {
    // The answers are used in turn, so the third request is the first to succeed.
    svc_test::HttpTestServer server({500, 500, 200});
    ASSERT_TRUE(server.ready());
    eng::Log log;
    auto a = service(server.url(), log);
    ASSERT_TRUE(a);
    reportThree(*a);
    a->sendEventsBuffer();
    ASSERT_TRUE(a->waitUntilDelivered(10s));
    EXPECT_EQ(a->failedAttempts(), 2u);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    // The bodies are compared as text, so the ids must also be the same in the repeat; new ids
    // would make a receiver count the events twice.
    EXPECT_EQ(requests[0].body, requests[2].body) << "the failed batch is sent again whole";
    EXPECT_EQ(namesOf(accepted(server, 2)), (std::vector<std::string>{"level_start", "skin_unlock", "level_finish"}));
    a->reportEvent("tutorial", {{"step_name", std::string("01_start_tutorial")}});
    a->flushNotes();
    EXPECT_TRUE(log.contains("HTTP 500"));
}

TEST_F(AnalyticsHttp, ARefusedConnectionIsRetriedUntilAServerAppears) {
    // The number is kept, because the server that appears later must listen on the very port the
    // service has been trying.
    const uint16_t port = svc_test::HttpTestServer::closedPort();
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/events";
    eng::Log log;
    auto a = service(url, log);
    ASSERT_TRUE(a);
    reportThree(*a);
    a->sendEventsBuffer();
    // The loop waits for two failures but gives up after 10 s; the check below then tells which of
    // the two ended it.
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (a->failedAttempts() < 2 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(5ms);
    ASSERT_GE(a->failedAttempts(), 2u);
    // Refused connections remove nothing: all three events are still waiting.
    EXPECT_EQ(a->pending(), 3);

    // No new send is asked for from here on. The retries already under way have to find the server
    // by themselves.
    svc_test::HttpTestServer server({200}, port);
    ASSERT_TRUE(server.ready());
    ASSERT_TRUE(a->waitUntilDelivered(10s));
    // Nothing is skipped, since the refused connections never reached a server that could record
    // them.
    EXPECT_EQ(namesOf(accepted(server, 0)), (std::vector<std::string>{"level_start", "skin_unlock", "level_finish"}));
}

TEST_F(AnalyticsHttp, ClosingDuringAHangingRequestEndsIt) {
    // A server that accepts the connection but never answers.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, so the system picks a free one, which getsockname reads back below.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Listening is enough to let a client connect: the system completes the connection without an
    // accept(), and the client then waits for an answer that does not come.
    ASSERT_EQ(::listen(listener, 4), 0);
    socklen_t len = sizeof addr;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/events";

    eng::Log log;
    game::HttpTransport::Limits limits;
    // Far longer than a test should take, so a close that waited for the transfer would be plain
    // to see.
    limits.totalSeconds = 600; // the close must not wait for this
    auto a = game::OutboxAnalytics::open(fastRetries(":memory:"), std::make_unique<game::HttpTransport>(url, limits),
                                         log);
    ASSERT_TRUE(a);
    a->reportEvent("level_start", {});
    a->sendEventsBuffer();
    // Gives the delivery time to connect and start waiting, so that the close meets a request in
    // progress.
    std::this_thread::sleep_for(100ms);
    a.reset(); // returns at once: the transfer in progress is cut short
    ::close(listener);
}

} // namespace

// ---------------------------------------------------------------- damaged outboxes

namespace damaged {

// Writes rows straight into an outbox file, as a damaged disk or an outside edit leaves them.
void insertRaw(const std::string& db, const std::string& name, const std::string& params) {
    // Goes through the outbox and not through the service, whose reportEvent() would replace
    // invalid text first. The outbox is closed again on return, so the next user of the file finds
    // it free.
    std::string error, note;
    auto outbox = game::AnalyticsOutbox::open(db, &error, &note);
    ASSERT_TRUE(outbox) << error;
    int64_t dropped = 0;
    // A capacity of 0 drops nothing: the six rows written by the test all stay. A failed ASSERT
    // leaves only this helper, and the test goes on after it.
    ASSERT_TRUE(outbox->add(name, params, 1, 0, &dropped, &error)) << error;
}

} // namespace damaged

TEST(AnalyticsOutbox, DamagedRowsAreQuarantinedAndTheRestIsDelivered) {
    TempDir dir;
    const std::string db = (dir.path() / "analytics.db").string();
    const fs::path out = dir.path() / "analytics.jsonl";
    // So many nested arrays could exhaust the stack of a parser that calls itself once for every
    // level.
    constexpr size_t kLevels = 100'000;
    damaged::insertRaw(db, "before", R"([["k",1]])");
    // Bytes 0xff and 0xfe occur in no valid UTF-8. A bad name alone does not cost the event: it is
    // still delivered, with each of the two bytes replaced.
    damaged::insertRaw(db, std::string("bad\xff\xfename", 9), R"([["k",2]])");
    damaged::insertRaw(db, "deep", std::string(kLevels, '[') + std::string(kLevels, ']'));
    // JSON that breaks off in the middle of a pair.
    damaged::insertRaw(db, "broken", "[[\"k\", ");
    // 0xc3 opens a two-byte character, but 0x28 is a plain bracket and cannot complete it. In the
    // parameters this sends the row to quarantine, unlike the bad name above.
    damaged::insertRaw(db, "badtext", std::string("[[\"k\",\"\xc3\x28\"]]"));
    // The last row shows that the damaged ones before it do not hold up what follows.
    damaged::insertRaw(db, "after", R"([["k",3]])");

    eng::Log log;
    {
        auto a = game::OutboxAnalytics::open(fastRetries(db), std::make_unique<game::FileTransport>(out.string()), log);
        ASSERT_TRUE(a);
        ASSERT_TRUE(a->waitUntilDelivered(20s)) << "delivery goes on past the damaged rows";
        // Must run while the service still exists; the log it writes to outlives the scope.
        a->flushNotes();
    }
    const auto lines = readLines(out);
    EXPECT_EQ(namesOf(lines), (std::vector<std::string>{"before", "bad\xef\xbf\xbd\xef\xbf\xbdname", "after"}))
        << "invalid UTF-8 is sent replaced";
    std::string error, note;
    auto outbox = game::AnalyticsOutbox::open(db, &error, &note);
    ASSERT_TRUE(outbox) << error;
    // Delivered and quarantined rows have both left the waiting events, so no later run tries the
    // damaged ones again.
    EXPECT_EQ(outbox->count(), 0);
    // The three are "deep", "broken" and "badtext"; the other three rows were delivered.
    EXPECT_EQ(outbox->quarantined(), 3) << "kept for someone to look at";
    int quarantineLines = 0;
    for (const std::string& l : log.last(100)) quarantineLines += l.find("quarantine") != std::string::npos;
    EXPECT_EQ(quarantineLines, 1) << "one log line for the lot";
}

TEST(AnalyticsOutbox, AReportWithInvalidUtf8IsKeptReplacedNeverThrown) {
    TempDir dir;
    const std::string db = (dir.path() / "analytics.db").string();
    const fs::path out = dir.path() / "analytics.jsonl";
    eng::Log log;
    auto a = game::OutboxAnalytics::open(fastRetries(db), std::make_unique<game::FileTransport>(out.string()), log);
    ASSERT_TRUE(a);
    // Bad bytes in the name, a key and a value at once. The lengths are given because each string
    // ends in a bare byte, and 0xc3 is a lead byte with nothing after it.
    a->reportEvent(std::string("n\xff", 2), {{std::string("k\xfe", 2), std::string("v\xc3", 2)}});
    a->sendEventsBuffer();
    ASSERT_TRUE(a->waitUntilDelivered(10s));
    const auto lines = readLines(out);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["name"], "n\xef\xbf\xbd");
    // Each bad byte has become one U+FFFD, the bytes ef bf bd, and the valid letter before it is
    // kept.
    EXPECT_EQ(lines[0]["params"], json::parse("[[\"k\xef\xbf\xbd\",\"v\xef\xbf\xbd\"]]"));
}

// Ids at the 64-bit limit: SQLite refuses every insert as "database or disk is full". The outbox
// numbers its waiting events from 1 again under a new install identifier, in order, losing none.
TEST(AnalyticsOutbox, IdsAtTheLimitAreRenumberedUnderANewInstallNotLost) {
    TempDir dir;
    const std::string db = (dir.path() / "analytics.db").string();
    std::string error, note, install;
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    // The first start leaves two ids free, so the limit is met partway through the five adds, with
    // new events already waiting. The second leaves none, so the very first add meets it.
    for (const int64_t seq : {kMax - 2, kMax}) {
        {
            // Opening creates the tables on the first round and reads the current install
            // identifier. On the second round that is the one given by the first renumbering.
            auto outbox = game::AnalyticsOutbox::open(db, &error, &note);
            ASSERT_TRUE(outbox) << error;
            install = outbox->install();
        }
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
        // Clears what the previous round left, then puts in one waiting event with the chosen id.
        // The counter is set as well, because SQLite takes the next id from the larger of the
        // counter and the highest row.
        const std::string sql = "DELETE FROM outbox; INSERT INTO outbox(id, at, name, params) VALUES(" +
                                std::to_string(seq) + ", 0, 'waiting', '[]'); UPDATE sqlite_sequence SET seq = " +
                                std::to_string(seq) + " WHERE name = 'outbox';";
        ASSERT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
        // Closed before the outbox opens the file, so the two connections do not meet.
        sqlite3_close(raw);

        auto outbox = game::AnalyticsOutbox::open(db, &error, &note);
        ASSERT_TRUE(outbox) << error;
        for (int k = 0; k < 5; ++k) {
            int64_t dropped = 0;
            // The add that meets the limit must succeed like the others: the renumbering happens
            // inside it and the caller sees no error.
            ASSERT_TRUE(outbox->add("e" + std::to_string(k), "[]", k, 100, &dropped, &error)) << seq << ": " << error;
            // Six events are far below the capacity of 100, so any drop would be a loss caused by
            // the renumbering.
            EXPECT_EQ(dropped, 0);
        }
        EXPECT_NE(outbox->takeNote().find("numbered from 1"), std::string::npos);
        EXPECT_NE(outbox->install(), install) << "a new install keeps (install, id) unique";
        std::vector<game::OutboxEvent> events;
        ASSERT_TRUE(outbox->oldest(10, &events, &error));
        std::vector<std::string> names;
        for (const auto& e : events) names.push_back(e.name);
        // The event from before the limit comes first, so the old order holds across the change of
        // ids.
        EXPECT_EQ(names, (std::vector<std::string>{"waiting", "e0", "e1", "e2", "e3", "e4"}));
        for (size_t k = 1; k < events.size(); ++k) EXPECT_GT(events[k].id, events[k - 1].id);
        // A loose bound: six events counted from 1 stay far below it, while an id left near the
        // limit would not.
        EXPECT_LT(events.back().id, 100);
    }
}

TEST(AnalyticsOutbox, UnreadableOutboxesMovedAsideInOneSecondAllKeepTheirOwnName) {
    TempDir dir;
    const fs::path db = dir.path() / "analytics.db";
    for (int k = 0; k < 3; ++k) {
        // Each file is filled with its own letter, so its content shows later which of the three
        // it was.
        std::ofstream(db, std::ios::binary) << std::string(4096, static_cast<char>('a' + k));
        std::string error, note;
        // The returned outbox is not kept, so it is closed again before the next statement.
        ASSERT_TRUE(game::AnalyticsOutbox::open(db.string(), &error, &note)) << error;
        // Takes away the fresh outbox made by the opening, so the next round starts without a
        // database.
        fs::remove(db);
    }
    std::vector<std::string> kept;
    for (const auto& e : fs::directory_iterator(dir.path())) {
        const std::string name = e.path().filename().string();
        // Skips the side files that SQLite may keep next to a database; only the main files count
        // here.
        if (name.rfind("analytics.db.unreadable-", 0) != 0 || name.find("-wal") != std::string::npos ||
            name.find("-shm") != std::string::npos)
            continue;
        std::ifstream in(e.path(), std::ios::binary);
        // The first letter is enough to identify a file. If one had overwritten another, its
        // letter would be missing from the list.
        kept.push_back(std::string(1, static_cast<char>(in.get())));
    }
    // A folder is listed in no fixed order, so the letters are sorted before they are compared.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"a", "b", "c"})) << "no moved file overwrites another";
}
