/*
 * Records analytics calls in a bounded queue before forwarding them; takeSince drains that queue,
 * while the dropped count runs on.
 */
#include "game/services/analytics_journal.h"

#include <algorithm>

namespace game {

// Capacity 0 becomes 1; otherwise note would pop from an empty queue.
AnalyticsJournal::AnalyticsJournal(AnalyticsService* next, size_t capacity)
    : next_(next), capacity_(std::max<size_t>(capacity, 1)) {}

void AnalyticsJournal::note(eng::Json entry) {
    if (entries_.size() >= capacity_) {
        entries_.pop_front();
        ++dropped_;
    }
    entries_.push_back(std::move(entry));
}

void AnalyticsJournal::reportEvent(const std::string& name, const AnalyticsParams& params) {
    note(analyticsEventJson(name, params));
    if (next_) next_->reportEvent(name, params);
}

void AnalyticsJournal::sendEventsBuffer() {
    note(eng::Json{{"send", true}});
    if (next_) next_->sendEventsBuffer();
}

eng::Json AnalyticsJournal::takeSince() {
    eng::Json out = eng::Json::array();
    for (auto& e : entries_) out.push_back(std::move(e));
    // Moved-from entries still occupy the queue until this clears them.
    entries_.clear();
    return out;
}

} // namespace game
