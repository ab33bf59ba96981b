/*
 * Turns events into JSON, cleans text to valid UTF-8 and offers a one-call tutorial report. The
 * report looks up the world's service, buffers the event, then asks for a send, in that order so
 * the send covers it.
 */
#include "game/services/analytics_service.h"

#include "engine/core/world.h"

namespace game {

AnalyticsService* AnalyticsService::instance(eng::World& world) { return world.service<AnalyticsService>(); }

eng::Json analyticsEventJson(const std::string& name, const AnalyticsParams& params) {
    eng::Json list = eng::Json::array();
    for (const auto& [key, value] : params) {
        // The variant has just two alternatives, so whatever is not an int32_t is text: 7 becomes
        // the number 7, "7" stays a quoted string.
        eng::Json v = std::holds_alternative<int32_t>(value) ? eng::Json(std::get<int32_t>(value))
                                                             : eng::Json(std::get<std::string>(value));
        list.push_back(eng::Json::array({key, std::move(v)}));
    }
    return eng::Json{{"name", name}, {"params", std::move(list)}};
}

std::string validUtf8(const std::string& text) {
    // The JSON library's own replacement, so what is kept is exactly what it would send.
    const std::string quoted = eng::Json(text).dump(-1, ' ', false, eng::Json::error_handler_t::replace);
    const eng::Json back = eng::Json::parse(quoted, nullptr, false);
    // With exceptions off a failed parse gives a discarded value, which is not a string and so
    // ends as empty text.
    return back.is_string() ? back.get<std::string>() : std::string();
}

void reportTutorialStep(eng::World& world, const std::string& stepName) {
    AnalyticsService* analytics = AnalyticsService::instance(world);
    if (!analytics) return;
    analytics->reportEvent("tutorial", {{"step_name", stepName}});
    analytics->sendEventsBuffer();
}

} // namespace game
