#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"
#include "engine/render/mesh_renderer.h"

#include <vector>

namespace game {

// On a ship: a short tint of the hull when it is hit, so a hit taken is seen on the ship itself. The
// tint fades back to the hull's own colours over `flashSeconds`; only the drawing changes.
class HitFlash final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "HitFlash";
    static void describe(eng::Describer<HitFlash>& d);

    float flashSeconds = 0.18f;                    // seconds from the hit until the hull is its own colour again
    eng::Color flashColor{1.f, 0.35f, 0.3f, 1.f};  // the tint at the moment of the hit
    float flashMix = 0.6f;                         // 0..1: share of the tint at the moment of the hit

    void onFrame() override;

    void Flash();           // starts (or restarts) the tint
    void restore();         // the hull's own colours at once, and no tint running
    bool flashing() const { return left > 0.f; }

private:
    struct Tinted {
        eng::CompRef<eng::MeshRenderer> renderer; // a renderer of the hull
        eng::Color own{1.f};                      // its colour before the tint
    };
    void tint(float share);                      // every tinted renderer at `share` of the tint

    std::vector<Tinted> tinted; // the hull's renderers while a tint runs
    float left = 0.f;           // seconds of tint left; 0 when none runs
};

} // namespace game
