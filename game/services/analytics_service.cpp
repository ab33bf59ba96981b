#include "game/services/analytics_service.h"

#include "engine/core/world.h"

namespace game {

AnalyticsService* AnalyticsService::instance(eng::World& world) { return world.service<AnalyticsService>(); }

eng::Json analyticsEventJson(const std::string& name, const AnalyticsParams& params) {
    eng::Json list = eng::Json::array();
    for (const auto& [key, value] : params) {
        eng::Json v = std::holds_alternative<int32_t>(value) ? eng::Json(std::get<int32_t>(value))
                                                             : eng::Json(std::get<std::string>(value));
        list.push_back(eng::Json::array({key, std::move(v)}));
    }
    return eng::Json{{"name", name}, {"params", std::move(list)}};
}

void reportTutorialStep(eng::World& world, const std::string& stepName) {
    AnalyticsService* analytics = AnalyticsService::instance(world);
    if (!analytics) return;
    analytics->reportEvent("tutorial", {{"step_name", stepName}});
    analytics->sendEventsBuffer();
}

} // namespace game
