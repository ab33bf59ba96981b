#pragma once
#include "engine/core/handle.h"

#include <random>

namespace eng {
class World;
}
namespace game {
class GameManager;
}

namespace app {

// Plays the player's ship in headless simulations through the same joystick axes a person uses:
// inside the zone it steers for the nearest rival or barrel, outside it heads for the centre, and it
// feels ahead for islands the way a careful player would. Automatic fire does the shooting.
//
// Given a generator of its own, it also plays like a restless person: now and then it wanders off
// its course for a moment, lets go of the joystick, or presses the fire button, and it switches
// automatic fire on through the battle's AUTO button when it finds it off. The generator is the
// simulation's, so the game's own random numbers stay the game's and a run replays exactly.
//
// The novice style plays like someone new to the game: it reacts to what it sees a few tenths of a
// second late, steers past the heading it wants, and now and then forgets the zone for a few seconds.
class Autopilot {
public:
    enum class Style { Expert, Novice };
    Autopilot() = default;
    explicit Autopilot(Style style) : style_(style) {}
    Style style() const { return style_; }

    // Sets the axes and the pointer for this frame; releases them when there is no ship to sail.
    void drive(eng::World& world);
    // The same, with the seeded perturbations above drawn from `rng`.
    void drive(eng::World& world, std::mt19937& rng);

    int64_t firePresses() const { return firePresses_; } // fire-button presses made so far
    int64_t autoPresses() const { return autoPresses_; } // AUTO-button presses made so far

private:
    // `gm` is the world's match manager as found this frame, or nullptr outside a match.
    game::GameManager* manager(eng::World& world);
    bool steer(eng::World& world, game::GameManager* gm, float offsetDegrees, bool hold); // false: no ship to sail
    void perturb(eng::World& world, game::GameManager* gm, std::mt19937& rng);
    void perturbNovice(std::mt19937& rng);
    // The heading the stick is held at, radians: `wanted` at once for the expert, later and past it
    // for the novice.
    float answer(float wanted, float dt);

    float steerBias_ = 0.f;   // degrees added to the wanted heading while an island is ahead
    float biasTimer_ = 0.f;   // seconds the bias has left
    float wander_ = 0.f;      // degrees off course while wandering
    float wanderTimer_ = 0.f; // seconds of wandering left
    float coastTimer_ = 0.f;  // seconds left with the joystick let go
    int64_t firePresses_ = 0; // fire-button presses
    int64_t autoPresses_ = 0; // AUTO-button presses
    Style style_ = Style::Expert; // how this pilot plays
    float reactTimer_ = 0.f;      // novice: seconds until it next looks at where it wants to go
    float reactDelay_ = 0.f;      // novice: seconds of the delay now running
    float heldHeading_ = 0.f;     // novice: heading the stick is held at, radians
    bool holding_ = false;        // novice: heldHeading_ has been set
    float driftTimer_ = 0.f;      // novice: seconds left in which it forgets the zone
    eng::ObjectRef manager_;      // the match manager's object as last found (GameManager::find)
};

} // namespace app
