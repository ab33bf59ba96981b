/*
 * Builds the level and skin events and hands them to the world's analytics service, looked up
 * afresh for each report. Both level events start from one shared parameter list and ask for a
 * send straight after buffering. The first frame makes this object survive scene changes and then
 * loads the menu scene.
 */
#include "game/services/metrica.h"

#include "engine/core/world.h"
#include "game/services/analytics_service.h"

namespace game {

namespace {

// The parameters "level_start" and "level_finish" share, in their reported order. The fixed values
// describe the only mode the game has.
AnalyticsParams levelParams(const std::string& levelName, int32_t levelCount) {
    return {
        {"level_name", levelName},
        {"level_count", levelCount},
        {"level_diff", std::string("easy")},
        {"level_loop", int32_t{1}},
        {"level_random", int32_t{1}},
        {"level_type", std::string("normal")},
        {"game_mode", std::string("classic")},
    };
}

} // namespace

void Metrica::describe(eng::Describer<Metrica>&) {}

void Metrica::onFirstFrame() {
    // Marked to survive before the load is requested, so the scene change does not take this
    // object with it.
    world().keepAcrossScenes(objectRef());
    world().loadScene("Menu");
}

void Metrica::level_start(int32_t /*level_number*/, const std::string& level_name, int32_t level_count) {
    AnalyticsService* analytics = AnalyticsService::instance(world());
    if (!analytics) return;
    analytics->reportEvent("level_start", levelParams(level_name, level_count));
    analytics->sendEventsBuffer();
}

void Metrica::level_finish(int32_t /*level_number*/, const std::string& level_name, int32_t level_count,
                           const std::string& winlose, int32_t progress, int32_t timer, int32_t continues) {
    AnalyticsService* analytics = AnalyticsService::instance(world());
    if (!analytics) return;
    // The seven shared parameters come first and the four results are appended, since the order is
    // part of the event.
    AnalyticsParams params = levelParams(level_name, level_count);
    params.emplace_back("result", winlose);
    // The match is exact: "win" with progress 40 reports 100, while any other text, "Win"
    // included, reports 40.
    params.emplace_back("progress", winlose == "win" ? int32_t{100} : progress);
    params.emplace_back("time", timer);
    params.emplace_back("continue", continues);
    analytics->reportEvent("level_finish", params);
    analytics->sendEventsBuffer();
}

void Metrica::skin_unlock(const std::string& skin_type, const std::string& skin_name, const std::string& skin_rarity,
                          const std::string& unlock_type) {
    AnalyticsService* analytics = AnalyticsService::instance(world());
    if (!analytics) return;
    // Buffered only, so the event waits in the service until some other report asks for a send.
    analytics->reportEvent("skin_unlock", {{"skin_type", skin_type},
                                           {"skin_name", skin_name},
                                           {"skin_rarity", skin_rarity},
                                           {"unlock_type", unlock_type}});
}

} // namespace game
