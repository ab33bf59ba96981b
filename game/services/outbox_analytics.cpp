#include "game/services/outbox_analytics.h"

#include "engine/core/json_depth.h"
#include "engine/core/settings.h"

#include <fmt/format.h>

#include <algorithm>

namespace game {

namespace {

constexpr size_t kMaxNotes = 100; // messages kept for the log between two reports; older ones go
// Deepest parameter list read back from the outbox, levels: the game writes [[key, value], ...], two.
// Checked on the text, before parsing: the JSON library copies and prints values recursively.
constexpr int kMaxParamsNesting = 8;

int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// An event read back from the outbox as it is sent, or false with `why` when the row cannot be read
// (a damaged or hand-edited file): too deep, not JSON, or not a list of parameters.
bool eventJson(const OutboxEvent& e, eng::Json* out, std::string* why) {
    if (const int depth = eng::jsonNestingDepth(e.params); depth > kMaxParamsNesting) {
        *why = fmt::format("parameters nested {} levels deep", depth);
        return false;
    }
    eng::Json params = eng::Json::parse(e.params, nullptr, false);
    if (params.is_discarded() || !params.is_array()) {
        *why = "parameters are not a JSON list";
        return false;
    }
    *out = eng::Json{{"id", e.id}, {"time", e.timeMs}, {"name", validUtf8(e.name)}, {"params", std::move(params)}};
    return true;
}

} // namespace

AnalyticsSettings analyticsSettingsFrom(const eng::Settings& settings) {
    AnalyticsSettings s;
    s.firstRetrySeconds = std::clamp(settings.getFloat("analytics.firstRetrySeconds", s.firstRetrySeconds), 0.01f, 3600.f);
    s.maxRetrySeconds = std::clamp(settings.getFloat("analytics.maxRetrySeconds", s.maxRetrySeconds), 0.01f, 86400.f);
    return s;
}

std::unique_ptr<OutboxAnalytics> OutboxAnalytics::open(AnalyticsSettings settings,
                                                       std::unique_ptr<AnalyticsTransport> transport, eng::Log& log) {
    std::string error;
    std::string note;
    std::unique_ptr<AnalyticsOutbox> outbox = AnalyticsOutbox::open(settings.outboxPath, &error, &note);
    if (!note.empty()) log.line(note);
    if (!outbox && settings.outboxPath != ":memory:") {
        log.line(fmt::format("analytics: cannot open the outbox '{}' ({}); events of this run are kept in memory only",
                             settings.outboxPath, error));
        settings.outboxPath = ":memory:";
        outbox = AnalyticsOutbox::open(settings.outboxPath, &error, &note);
    }
    if (!outbox) {
        log.line(fmt::format("analytics: no outbox at all ({}); nothing will be reported", error));
        return nullptr;
    }
    if (!transport) transport = std::make_unique<DiscardTransport>();
    return std::make_unique<OutboxAnalytics>(OpenKey{}, std::move(settings), std::move(outbox), std::move(transport),
                                             log);
}

OutboxAnalytics::OutboxAnalytics(OpenKey, AnalyticsSettings settings, std::unique_ptr<AnalyticsOutbox> outbox,
                                 std::unique_ptr<AnalyticsTransport> transport, eng::Log& log)
    : settings_(std::move(settings)), log_(log), transport_(std::move(transport)), outbox_(std::move(outbox)) {
    settings_.firstRetrySeconds = std::max(settings_.firstRetrySeconds, 0.001f);
    settings_.maxRetrySeconds = std::max(settings_.maxRetrySeconds, settings_.firstRetrySeconds);
    settings_.batchSize = std::max<size_t>(settings_.batchSize, 1);
    backoff_ = std::chrono::duration<double>(settings_.firstRetrySeconds);
    // What an earlier run could not deliver goes out now.
    wanted_ = outbox_->count() > 0;
#ifndef __EMSCRIPTEN__
    thread_ = std::thread([this] { run(); });
#endif
}

OutboxAnalytics::~OutboxAnalytics() {
    {
        std::unique_lock<std::mutex> lock(stateMutex_);
#ifndef __EMSCRIPTEN__
        const auto grace = std::chrono::duration<double>(std::max(settings_.closeGraceSeconds, 0.f));
        idle_.wait_for(lock, grace, [this] { return !busy_ && (!wanted_ || Clock::now() < notBefore_); });
#endif
        stopping_ = true;
    }
    transport_->abort();
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    flushNotes();
}

void OutboxAnalytics::note(std::string s) {
    std::lock_guard<std::mutex> lock(stateMutex_);
    if (notes_.size() >= kMaxNotes) notes_.erase(notes_.begin());
    notes_.push_back(std::move(s));
}

void OutboxAnalytics::flushNotes() {
    std::vector<std::string> notes;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        notes.swap(notes_);
    }
    for (const auto& n : notes) log_.line(n);
}

void OutboxAnalytics::reportEvent(const std::string& name, const AnalyticsParams& params) {
    flushNotes();
    // Text that is not UTF-8 is kept with U+FFFD in its place: JSON cannot carry it, and an event
    // that can never be sent would be retried at every start.
    const std::string paramsJson =
        analyticsEventJson(name, params)["params"].dump(-1, ' ', false, eng::Json::error_handler_t::replace);
    const std::string safeName = validUtf8(name);
    std::string error;
    int64_t dropped = 0;
    bool ok = false;
    std::string note;
    {
        std::lock_guard<std::mutex> lock(outboxMutex_);
        ok = outbox_->add(safeName, paramsJson, nowMs(), settings_.capacity, &dropped, &error);
        note = outbox_->takeNote();
    }
    if (!note.empty()) log_.line(note);
    if (!ok) log_.line(fmt::format("analytics: the event '{}' could not be kept: {}", name, error));
    if (dropped > 0)
        log_.line(fmt::format("analytics: {} undelivered events dropped, the outbox holds {} at most", dropped,
                              settings_.capacity));
}

void OutboxAnalytics::sendEventsBuffer() {
    flushNotes();
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        wanted_ = true;
    }
    wake_.notify_all();
}

int64_t OutboxAnalytics::pending() const {
    std::lock_guard<std::mutex> lock(outboxMutex_);
    return outbox_->count();
}

uint64_t OutboxAnalytics::deliveredBatches() const {
    std::lock_guard<std::mutex> lock(stateMutex_);
    return delivered_;
}

uint64_t OutboxAnalytics::failedAttempts() const {
    std::lock_guard<std::mutex> lock(stateMutex_);
    return failed_;
}

bool OutboxAnalytics::waitUntilDelivered(std::chrono::milliseconds limit) const {
    const auto deadline = Clock::now() + limit;
    for (;;) {
        bool idle = false;
        {
            std::lock_guard<std::mutex> lock(stateMutex_);
            idle = !busy_ && !wanted_;
        }
        if (idle && pending() == 0) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool OutboxAnalytics::deliverAll() {
    std::vector<OutboxEvent> events;
    for (;;) {
        std::string error;
        std::string install;
        bool read = false;
        {
            // The install identifier with the events: a renumbering gives later ids a new one.
            std::lock_guard<std::mutex> lock(outboxMutex_);
            read = outbox_->oldest(settings_.batchSize, &events, &error);
            install = outbox_->install();
        }
        if (!read) {
            note(fmt::format("analytics: cannot read the outbox: {}", error));
            return false;
        }
        if (events.empty()) return true;

        const eng::Json batch = batchOf(install, events);
        if (!batch["events"].empty() && !transport_->deliver(batch, &error)) {
            note(fmt::format("analytics: delivery to {} failed ({}); {} events kept", transport_->where(), error,
                             pending()));
            return false;
        }
        bool removed = false;
        {
            std::lock_guard<std::mutex> lock(outboxMutex_);
            removed = outbox_->removeUpTo(events.back().id, &error);
        }
        {
            std::lock_guard<std::mutex> lock(stateMutex_);
            if (!batch["events"].empty()) ++delivered_;
            if (stopping_) return true;
        }
        if (!removed) {
            // Delivered but still here: the next delivery repeats them, and the receiver drops
            // repeats by install and id.
            note(fmt::format("analytics: delivered events could not be removed from the outbox: {}", error));
            return false;
        }
    }
}

// Every event of the batch that can be sent goes into `out`; one that cannot (a damaged row) is moved
// to the outbox's quarantine, or, when not even that can be written, dropped with the rest of the
// batch's delivery. One log line for the lot, so a damaged file neither stops delivery nor floods
// the log.
void OutboxAnalytics::setAside(const std::vector<OutboxEvent>& events, eng::Json* out) {
    int64_t kept = 0;
    int64_t lost = 0;
    std::string first;
    for (const OutboxEvent& e : events) {
        eng::Json event;
        std::string why;
        if (eventJson(e, &event, &why)) {
            out->push_back(std::move(event));
            continue;
        }
        if (first.empty()) first = fmt::format("id {}: {}", e.id, why);
        std::string error;
        std::lock_guard<std::mutex> lock(outboxMutex_);
        if (outbox_->quarantine(e.id, why, &error)) ++kept;
        else ++lost;
    }
    if (kept + lost == 0) return;
    note(fmt::format("analytics: {} unreadable events in the outbox ({}{}); {} moved to its quarantine table, {} "
                     "dropped; the others are delivered",
                     kept + lost, first, kept + lost > 1 ? ", ..." : "", kept, lost));
}

void OutboxAnalytics::run() {
    std::unique_lock<std::mutex> lock(stateMutex_);
    for (;;) {
        if (stopping_) return;
        if (!wanted_) {
            wake_.wait(lock);
            continue;
        }
        if (Clock::now() < notBefore_) {
            wake_.wait_until(lock, notBefore_);
            continue;
        }
        wanted_ = false;
        busy_ = true;
        lock.unlock();
        const bool ok = deliverAll();
        lock.lock();
        busy_ = false;
        idle_.notify_all();
        if (!ok && stopping_) return;
        deliveryEnded(ok);
    }
}

eng::Json OutboxAnalytics::batchOf(const std::string& install, const std::vector<OutboxEvent>& events) {
    eng::Json batch{{"install", install}, {"events", eng::Json::array()}};
    setAside(events, &batch["events"]);
    return batch;
}

void OutboxAnalytics::deliveryEnded(bool ok) {
    if (ok) {
        if (failedInARow_ > 0 && notes_.size() < kMaxNotes)
            notes_.push_back(fmt::format("analytics: delivering again after {} failed tries", failedInARow_));
        failedInARow_ = 0;
        backoff_ = std::chrono::duration<double>(settings_.firstRetrySeconds);
        return;
    }
    ++failed_;
    ++failedInARow_;
    wanted_ = true;
    notBefore_ = Clock::now() + std::chrono::duration_cast<Clock::duration>(backoff_);
    backoff_ = std::min(backoff_ * 2.0, std::chrono::duration<double>(settings_.maxRetrySeconds));
}

#ifdef __EMSCRIPTEN__
void OutboxAnalytics::startBatch() {
    std::vector<OutboxEvent> events;
    std::string error;
    std::string install;
    bool read = false;
    {
        std::lock_guard<std::mutex> lock(outboxMutex_);
        read = outbox_->oldest(settings_.batchSize, &events, &error);
        install = outbox_->install();
    }
    if (!read) note(fmt::format("analytics: cannot read the outbox: {}", error));
    if (!read || events.empty()) {
        std::lock_guard<std::mutex> lock(stateMutex_);
        busy_ = false;
        deliveryEnded(read);
        return;
    }
    const eng::Json batch = batchOf(install, events);
    if (batch["events"].empty()) {
        // Every row was damaged and set aside: nothing to send; the next frame reads on.
        bool removed = false;
        {
            std::lock_guard<std::mutex> lock(outboxMutex_);
            removed = outbox_->removeUpTo(events.back().id, &error);
        }
        if (!removed) note(fmt::format("analytics: set-aside events could not be removed from the outbox: {}", error));
        return;
    }
    inFlightUpTo_ = events.back().id;
    transport_->start(batch);
}

void OutboxAnalytics::poll() {
    flushNotes();
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        if (stopping_) return;
        if (!busy_) {
            if (!wanted_ || Clock::now() < notBefore_) return;
            wanted_ = false;
            busy_ = true;
        }
    }
    if (inFlightUpTo_ < 0) {
        startBatch();
        return;
    }
    std::string error;
    const AnalyticsTransport::Progress p = transport_->progress(&error);
    if (p == AnalyticsTransport::Progress::Waiting) return;
    const int64_t upTo = inFlightUpTo_;
    inFlightUpTo_ = -1;
    if (p == AnalyticsTransport::Progress::Failed) {
        note(fmt::format("analytics: delivery to {} failed ({}); {} events kept", transport_->where(), error,
                         pending()));
        std::lock_guard<std::mutex> lock(stateMutex_);
        busy_ = false;
        deliveryEnded(false);
        return;
    }
    bool removed = false;
    {
        std::lock_guard<std::mutex> lock(outboxMutex_);
        removed = outbox_->removeUpTo(upTo, &error);
    }
    std::lock_guard<std::mutex> lock(stateMutex_);
    ++delivered_;
    if (!removed) {
        // Delivered but still here: the next delivery repeats them, and the receiver drops repeats.
        notes_.push_back(fmt::format("analytics: delivered events could not be removed from the outbox: {}", error));
        busy_ = false;
        deliveryEnded(false);
        return;
    }
    // The next batch goes out at the next frame, as the thread would go straight on (busy_ stays).
}
#endif

} // namespace game
