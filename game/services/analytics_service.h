#pragma once
// The analytics service as the game sees it: report an event with ordered parameters, send what is
// buffered now. One service per world, reached with AnalyticsService::instance(world); a world
// without one (most tests, tools) reports nothing.
#include "engine/core/type_info.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace eng {
class World;
}

namespace game {

// A parameter value: text or a 32-bit signed integer.
using AnalyticsValue = std::variant<std::string, int32_t>;
// Parameters in the order they were added; the order is part of the event.
using AnalyticsParams = std::vector<std::pair<std::string, AnalyticsValue>>;

class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;

    // The world's service, or nullptr when the world has none.
    static AnalyticsService* instance(eng::World& world);

    // Buffers one event; it is kept until a send delivers it.
    virtual void reportEvent(const std::string& name, const AnalyticsParams& params) = 0;
    // Sends everything buffered so far, as soon as the service can.
    virtual void sendEventsBuffer() = 0;
};

// The event as JSON: {"name": NAME, "params": [[KEY, VALUE], ...]}, values as text or numbers.
eng::Json analyticsEventJson(const std::string& name, const AnalyticsParams& params);

// `text` with every byte sequence that is not UTF-8 replaced by U+FFFD: JSON carries only UTF-8.
std::string validUtf8(const std::string& text);

// Step names of the "tutorial" event, in the order a new player meets them.
namespace tutorial_step {
inline constexpr const char* kStart = "01_start_tutorial";            // first frame of the tutorial match
inline constexpr const char* kMovement = "02_movement_completed";     // the joystick first moved
inline constexpr const char* kAttack = "03_attack_completed";         // the tutorial's enemy sunk
inline constexpr const char* kStartUpgrade = "04_start_tutorial_upgrade"; // the hangar tutorial starts
inline constexpr const char* kShipsButton = "05_tap_to_ships_button"; // the hull panel opened
inline constexpr const char* kItemUpgraded = "06_item_upgraded";      // an upgrade window opened
} // namespace tutorial_step

// Reports the "tutorial" event with "step_name" = `stepName`, then forces a send. Quietly nothing
// when the world has no analytics service.
void reportTutorialStep(eng::World& world, const std::string& stepName);

} // namespace game
