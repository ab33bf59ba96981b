#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace game {

// Drives a bot: roams between waypoints, fights near the player's ship in phases, fires by
// distance, and steers away from obstacles with three probe rays.
class AI final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "AI";
    static void describe(eng::Describer<AI>& d);

    eng::ObjectRef Target;      // the point steered for: a waypoint or the battle point
    glm::vec2 targetPos{0.f};   // steering direction for MovePlayer: x = world x, y = world z
    int32_t wayway = 0;         // probe code of the last probe

    void onFirstFrame() override;
    void onFrame() override;

private:
    void FindTarget();
    void placeBattlePoint();            // moves the battle point near the ship fought (or the player's)
    void probe();                       // casts the three probe rays and sets targetPos and wayway
    glm::vec2 escapeHeading(float leftRoom, float rightRoom); // way out when all three rays hit

    std::vector<eng::ObjectRef> Pivots; // the roaming waypoints (tag "Pivot")
    float timer = 0.f;                  // seconds left on the current waypoint
    float timerMove = 0.f;              // seconds until the battle point is placed again
    float timerBattle = 0.f;            // seconds into the battle phase; negative in the pause
    float timerRay = 0.f;               // probe countdown; probes run while below 0
    eng::ObjectRef Character;           // the player's ship
    eng::ObjectRef pivotHero;           // the battle point "PivotAI"
    int32_t escapeSide = 0;             // +1 starboard, -1 port: kept while boxed in; 0 when free
    std::string traceHead;              // the probe's trace head: the ship's name, " way:", the code, two spaces
    int32_t traceHeadWay = -1;          // the code traceHead was built for; -1 = not built
    size_t traceHeadTail = 0;           // characters of traceHead after the name
};

} // namespace game
