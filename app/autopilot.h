#pragma once

namespace eng {
class World;
}

namespace app {

// Plays the player's ship in headless simulations through the same joystick axes a person uses:
// inside the zone it steers for the nearest rival or barrel, outside it heads for the centre, and it
// feels ahead for islands the way a careful player would. Automatic fire does the shooting.
class Autopilot {
public:
    // Sets the axes and the pointer for this frame; releases them when there is no ship to sail.
    void drive(eng::World& world);

private:
    float steerBias_ = 0.f; // degrees added to the wanted heading while an island is ahead
    float biasTimer_ = 0.f; // seconds the bias has left
};

} // namespace app
