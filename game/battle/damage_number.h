#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"
#include "engine/core/types.h"

namespace game {

// On the root of a floating damage number: shows a hit's amount in its colour over the ship that was
// hit, rises, fades over its last `fadeSeconds` and removes itself after `lifetime`.
class DamageNumber final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "DamageNumber";
    static void describe(eng::Describer<DamageNumber>& d);

    eng::ObjectRef text;      // the in-world text (TextMesh) showing the amount
    eng::ObjectRef shadow;    // a dark copy of the text just behind it (TextMesh, its own colour), or none
    float riseSpeed = 2.5f;   // world units per second, straight up
    float lifetime = 0.9f;    // seconds from the hit until the number goes
    float fadeSeconds = 0.35f; // the last seconds of `lifetime`, over which it fades out

    void onFrame() override;

    // Shows `amount` hit points, rounded to whole ones, in `color`.
    void Show(float amount, eng::Color color);
    float age() const { return shownFor; }

private:
    float shownFor = 0.f;          // seconds since the hit
    eng::Color baseColor{1.f};     // the colour given to Show, before fading
    eng::Color shadowColor{0.f};   // the shadow's own colour, read at Show
};

} // namespace game
