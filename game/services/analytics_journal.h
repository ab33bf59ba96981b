#pragma once
// Keeps a copy of every report and forced send for the console's `events` command (and for tests),
// passing each on to the service behind it.
#include "game/services/analytics_service.h"

#include <cstddef>
#include <deque>

namespace game {

class AnalyticsJournal : public AnalyticsService {
public:
    // `next` receives every call after it is noted; null keeps the journal alone (tests, tools).
    // `next` must outlive the journal.
    explicit AnalyticsJournal(AnalyticsService* next = nullptr, size_t capacity = kDefaultCapacity);

    void reportEvent(const std::string& name, const AnalyticsParams& params) override;
    void sendEventsBuffer() override;

    // Every entry since the last call, oldest first, and forgets them: reports as
    // {"name":...,"params":[[key,value],...]} and forced sends as {"send":true}.
    eng::Json takeSince();
    // Entries noted and not yet taken.
    size_t size() const { return entries_.size(); }
    // Entries dropped, oldest first, because nobody took them before the journal filled up.
    size_t dropped() const { return dropped_; }

    // A session that never asks for its events (a long simulation) must not grow without bound.
    static constexpr size_t kDefaultCapacity = 100'000;

private:
    void note(eng::Json entry);

    AnalyticsService* next_ = nullptr; // the real service; not owned, may be null
    size_t capacity_ = kDefaultCapacity; // most entries kept before the oldest go
    std::deque<eng::Json> entries_;    // not yet taken, oldest first
    size_t dropped_ = 0;               // entries lost to the capacity since start
};

} // namespace game
