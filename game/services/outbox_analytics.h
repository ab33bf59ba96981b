#pragma once
// The game's analytics service. A report is written to the outbox (analytics_outbox.h) before the
// call returns; a send wakes a delivery thread that hands the outbox over, oldest first, in batches,
// and forgets each batch only once its transport has accepted it. A failed delivery keeps
// everything and tries again after a wait that doubles each time (never a tight loop); a forced send
// during that wait is served when it ends. Events left over from an earlier run are delivered at
// start.
//
// The game thread never waits on the network: it only touches the outbox. The delivery thread's
// messages reach the log on the game thread, at the next report or send.
#include "engine/core/log.h"
#include "game/services/analytics_outbox.h"
#include "game/services/analytics_service.h"
#include "game/services/analytics_transport.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace eng {
class Settings;
}

namespace game {

struct AnalyticsSettings {
    std::string outboxPath = ":memory:"; // the outbox database; ":memory:" keeps nothing across runs
    float firstRetrySeconds = 2.f;       // wait after the first failed delivery
    float maxRetrySeconds = 120.f;       // the wait doubles per failure up to this
    size_t batchSize = 100;              // events per delivery at most
    int64_t capacity = 100'000;          // events kept waiting at most; beyond it the oldest go
    float closeGraceSeconds = 1.f;       // at close, a delivery that is due or running gets this long
};

// The run settings "analytics.firstRetrySeconds" and "analytics.maxRetrySeconds" over the defaults;
// the outbox path is the caller's.
AnalyticsSettings analyticsSettingsFrom(const eng::Settings& settings);

class OutboxAnalytics : public AnalyticsService {
    struct OpenKey {}; // only open() constructs

public:
    // Opens the outbox and starts the delivery thread. An outbox that cannot be opened at its path
    // falls back to memory (with a log line), so reporting still works for this run. nullptr only
    // when not even that can be had. `log` must outlive the service.
    static std::unique_ptr<OutboxAnalytics> open(AnalyticsSettings settings,
                                                 std::unique_ptr<AnalyticsTransport> transport, eng::Log& log);

    OutboxAnalytics(OpenKey, AnalyticsSettings settings, std::unique_ptr<AnalyticsOutbox> outbox,
                    std::unique_ptr<AnalyticsTransport> transport, eng::Log& log);
    // Gives a delivery that is due or running a moment (closeGraceSeconds) to finish, so quitting
    // right after a send still delivers; then stops the delivery thread, cutting a transfer short.
    // What was not delivered stays in the outbox for the next run.
    ~OutboxAnalytics() override;
    OutboxAnalytics(const OutboxAnalytics&) = delete;
    OutboxAnalytics& operator=(const OutboxAnalytics&) = delete;

    void reportEvent(const std::string& name, const AnalyticsParams& params) override;
    void sendEventsBuffer() override;

    int64_t pending() const;           // events in the outbox, not yet delivered
    uint64_t deliveredBatches() const; // batches a transport accepted since start
    uint64_t failedAttempts() const;   // deliveries that failed since start
    // Waits until the outbox is empty and no delivery runs, for at most `limit`; false if it is not
    // (tests, tools).
    bool waitUntilDelivered(std::chrono::milliseconds limit) const;
    const std::string& outboxPath() const { return outbox_->path(); }
    // The delivery thread's messages, written to the log now (also done at each report and send).
    void flushNotes();
#ifdef __EMSCRIPTEN__
    // The browser has no delivery thread: the frame loop calls this once a frame. It starts a due
    // delivery or looks at the one running, with the same batches, order and retry waits as the thread.
    void poll();
#endif

private:
    using Clock = std::chrono::steady_clock;

    void run();               // the delivery thread
    bool deliverAll();        // hands over the whole outbox; false at the first failure
    void setAside(const std::vector<OutboxEvent>& events, eng::Json* out); // sendable ones to `out`
    void note(std::string s); // a message for the log, from any thread
    eng::Json batchOf(const std::string& install, const std::vector<OutboxEvent>& events); // what a transport is handed; damaged rows set aside
    void deliveryEnded(bool ok); // after a delivery: the retry wait, counters and notes (stateMutex_ held)
#ifdef __EMSCRIPTEN__
    void startBatch();        // poll(): hands the oldest batch to the transport, or ends the delivery
#endif

    AnalyticsSettings settings_;
    eng::Log& log_;                                 // written on the game thread only
    std::unique_ptr<AnalyticsTransport> transport_; // used by the delivery thread only

    mutable std::mutex outboxMutex_;                // guards outbox_ (both threads use it)
    std::unique_ptr<AnalyticsOutbox> outbox_;

    mutable std::mutex stateMutex_;                 // guards everything below; taken before outboxMutex_
    std::condition_variable wake_;                  // a send was asked for, or stop
    std::condition_variable idle_;                  // a delivery ended
    bool wanted_ = false;                           // a delivery should run (when the wait allows)
    bool busy_ = false;                             // a delivery is running
    bool stopping_ = false;                         // the service is closing
    Clock::time_point notBefore_{};                 // no delivery starts before this (after a failure)
    std::chrono::duration<double> backoff_{0.0};    // the wait after the next failure
    uint64_t delivered_ = 0;                        // batches accepted
    uint64_t failed_ = 0;                           // failed deliveries
    uint64_t failedInARow_ = 0;                     // failures since the last success
    std::vector<std::string> notes_;                // for the log, oldest first

#ifdef __EMSCRIPTEN__
    int64_t inFlightUpTo_ = -1;                     // poll(): id of the last event handed over, -1 none
#endif
    std::thread thread_;                            // started last, joined first
};

} // namespace game
