#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

#include <glm/glm.hpp>

namespace game {

// A light shake of the main camera's picture when the player's ship is hit. It moves only where the
// camera is drawn from (eng::Camera::drawOffset), never the camera object, so the follow, every
// projection the game reasons with and the match itself are the same with or without it. The wobble
// is a fixed pattern of two sines (no random draws), fading out over `seconds`.
class CameraShake final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "CameraShake";
    static void describe(eng::Describer<CameraShake>& d);

    float amplitude = 0.35f;  // world units of the largest offset, at the start of a shake
    float seconds = 0.25f;    // length of a shake
    float frequency = 18.f;   // wobbles per second

    void onFrame() override;

    void Shake();                       // starts (or restarts) a shake
    bool shaking() const { return left > 0.f; }
    glm::vec3 offset() const;           // the offset the picture has now, world units

private:
    void apply(glm::vec3 offset) const; // writes the main camera's draw offset

    float left = 0.f;                   // seconds of shaking left; 0 when still
};

} // namespace game
