#include "game/battle/ai.h"

#include "engine/core/world.h"
#include "game/battle/controll.h"
#include "game/battle/game_manager.h"


#include <array>
#include <string>

namespace game {

namespace {

constexpr float kBattleDistance = 40.f;      // the player's ship nearer than this brings battle and fire
constexpr float kBattlePhase = 10.f;         // seconds of fighting before a pause
constexpr float kBattlePause = -5.f;         // the pause, as a negative battle clock, seconds
constexpr float kBattleSpread = 4.51f;       // battle point offset from the ship fought, x and z, world units
constexpr float kMoveMin = 1.01f;            // seconds between battle point placements, range
constexpr float kMoveMax = 3.99f;
constexpr int32_t kWaypointMin = 6;          // whole seconds on a waypoint, [6, 20)
constexpr int32_t kWaypointEnd = 20;
constexpr float kAheadLength = 9.f;          // probe straight ahead, world units
constexpr float kDiagonalLength = 5.f;       // probes ahead-left and ahead-right, world units
constexpr float kDiagonalSide = 0.7f;        // share of the right axis in a diagonal probe (about 35 degrees)
constexpr float kProbeReset = -0.5f;         // probe clock after a probe; below 0, so probes run every frame
constexpr uint32_t kProbeMask = ~(1u << 8);  // every layer but 8, where the ships are
constexpr float kSeekGain = 100.f;           // scale of the steering vectors; only their direction counts
constexpr float kDodgeGain = 70.f;

// Vectors in the trace lines, written out by the log only if the line is read; adding 0 turns a
// negative zero into "0.00" rather than "-0.00".
std::array<float, 3> numbers(glm::vec3 v) { return {v.x + 0.f, v.y + 0.f, v.z + 0.f}; }
std::array<float, 2> numbers(glm::vec2 v) { return {v.x + 0.f, v.y + 0.f}; }

} // namespace

void AI::describe(eng::Describer<AI>& d) {
    d.field("Target", &AI::Target);
    d.field("targetPos", &AI::targetPos);
    d.field("wayway", &AI::wayway);
    d.field("Pivots", &AI::Pivots);
    d.field("timer", &AI::timer);
    d.field("timerMove", &AI::timerMove);
    d.field("timerBattle", &AI::timerBattle);
    d.field("timerRay", &AI::timerRay);
    d.field("Character", &AI::Character);
    d.field("pivotHero", &AI::pivotHero);
    d.field("escapeSide", &AI::escapeSide);
}

void AI::onFirstFrame() {
    Pivots = world().findAllWithTag("Pivot");
    pivotHero = world().createObject("PivotAI");
}

void AI::FindTarget() {
    timer = static_cast<float>(world().random().range(kWaypointMin, kWaypointEnd));
    const int32_t index = world().random().range(0, static_cast<int32_t>(Pivots.size()));
    // A scene without waypoints leaves the bot without a roaming target rather than reading past the list.
    if (index >= 0 && static_cast<size_t>(index) < Pivots.size()) Target = Pivots[static_cast<size_t>(index)];
    else Target.reset();
}

void AI::onFrame() {
    if (!Character) {
        if (auto* gm = world().findComponent<GameManager>("GameManager")) Character = gm->Character;
        return;
    }
    const float dt = world().time().frame;
    timer -= dt;
    timerMove -= dt;
    timerBattle += dt;
    timerRay -= dt;

    const float d = glm::distance(Character->transform().position(), transform().position());
    if (!Target) FindTarget();

    if (d < kBattleDistance && timerBattle > 0.f) {
        if (!(Target == pivotHero)) timerBattle = 0.f;
        if (timerMove < 0.f) placeBattlePoint();
        if (timerBattle > kBattlePhase) timerBattle = kBattlePause;
    } else if (timer <= 0.f) {
        FindTarget();
    }

    auto* ctrl = getComponent<Controll>();
    if (ctrl) ctrl->AutoAttack = d < kBattleDistance;
    if (!Target) return;
    if (timerRay < 0.f) probe();
    if (ctrl) ctrl->MovePlayer(targetPos, dt); // by frame time: the same turn at any frame rate
}

void AI::placeBattlePoint() {
    // The battle point stays for the whole match; should the scene have lost it, make a new one.
    if (!pivotHero) pivotHero = world().createObject("PivotAI");
    Target = pivotHero;
    const auto* ctrl = getComponent<Controll>();
    const eng::ObjectRef anchor = ctrl && ctrl->targetPlayer ? ctrl->targetPlayer : Character;
    glm::vec3 p = eng::positionOf(anchor);
    p.x += world().random().range(-kBattleSpread, kBattleSpread);
    p.z += world().random().range(-kBattleSpread, kBattleSpread);
    pivotHero->transform().setPosition(p);
    timerMove = world().random().range(kMoveMin, kMoveMax);
}

void AI::probe() {
    const eng::Transform& t = transform();
    const glm::vec3 origin = t.position();
    const glm::vec3 forward = t.forward();
    const glm::vec3 right = t.right();
    const glm::vec3 leftDir = forward - kDiagonalSide * right;
    const glm::vec3 rightDir = forward + kDiagonalSide * right;
    const auto ahead = world().raycast(origin, forward, kAheadLength, kProbeMask);
    const auto left = world().raycast(origin, leftDir, kDiagonalLength, kProbeMask);
    const auto starboard = world().raycast(origin, rightDir, kDiagonalLength, kProbeMask);
    const int32_t c = (ahead ? 3 : 0) + (left ? 2 : 0) + (starboard ? 4 : 0);

    switch (c) {
    case 0: {
        const glm::vec3 goal = eng::positionOf(Target);
        targetPos = kSeekGain * glm::vec2(goal.x - origin.x, goal.z - origin.z);
        break;
    }
    case 2:
    case 5: targetPos = kDodgeGain * glm::vec2(right.x, right.z); break;
    case 4:
    case 7: targetPos = -kDodgeGain * glm::vec2(right.x, right.z); break;
    case 9: targetPos = escapeHeading(left->distance, starboard->distance); break;
    default: break; // 3 and 6: keep the steering already chosen
    }
    if (c != 9) escapeSide = 0;
    // A line a bot a frame: the head is put together again only when the code or the name changed.
    if (c == 4 || c == 7)
        world().log().line(c == 4 ? "!!!!!!!!!!!!!!!!!!!!!!!!!!!!4  " : "!!!!!!!!!!!!!!!!!!!!!!!!!!!!7  ", numbers(leftDir));
    timerRay = kProbeReset;
    wayway = c;
    const std::string& name = object().name();
    if (traceHeadWay != c || traceHead.compare(0, traceHead.size() - traceHeadTail, name) != 0) {
        traceHead.assign(name).append(" way:").append(std::to_string(c)).append("  ");
        traceHeadWay = c;
        traceHeadTail = traceHead.size() - name.size();
    }
    world().log().line(traceHead, numbers(targetPos));
}

// Boxed in ahead and on both bows: head back past the beam, 45 degrees off astern, on the side whose
// diagonal probe found the obstacle farther away. The side is kept for as long as the bot stays boxed
// in: choosing afresh each frame lets a bot that faces a corner squarely swing back and forth for ever.
glm::vec2 AI::escapeHeading(float leftRoom, float rightRoom) {
    if (escapeSide == 0) escapeSide = leftRoom > rightRoom ? -1 : 1;
    const glm::vec3 forward = transform().forward();
    const glm::vec3 right = transform().right();
    const glm::vec2 back(-forward.x, -forward.z);
    const glm::vec2 side = static_cast<float>(escapeSide) * glm::vec2(right.x, right.z);
    const glm::vec2 way = back + side;
    const float len = glm::length(way);
    return len > 0.f ? kSeekGain * way / len : kSeekGain * back;
}

} // namespace game
