#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

#include <glm/glm.hpp>

#include <vector>

namespace game {

// A ship's name plate as the stacking sees it: its place on the camera's picture plane, world units.
struct Plate {
    float across = 0.f; // along the camera's right
    float up = 0.f;     // along the camera's up
    float width = 0.f;  // the plate's width
};

// How far each plate is lifted (along the camera's up, world units) so that no two of `plates` of
// `height` overlap: from the lowest up, each plate rises just above (plus `gap`) any lower plate it
// would cover. Ties of height keep the given order, so the result is the same in every bar.
std::vector<float> spreadPlates(const std::vector<Plate>& plates, float height, float gap);

// On a ship bar, after its InfoBar: lifts the bar above the bars of ships it would cover on screen,
// so overlapping ships show every name and hit-point bar. Runs after the bar has followed its ship in
// the frame; every bar works out the same layout over all ships and takes its own lift.
class PlateSpread final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "PlateSpread";
    static void describe(eng::Describer<PlateSpread>& d);

    float plateWidth = 5.6f;    // the plate's width at least (the hit-point bar), world units
    float plateHeight = 2.6f;   // the plate's height on the picture plane, world units
    float glyphWidth = 0.6f;    // a name's width per character, in glyph heights
    float gap = 0.2f;           // kept between stacked plates, world units
    float lift = 0.f;           // this bar's lift this frame, world units

    void onFrame() override;
};

} // namespace game
