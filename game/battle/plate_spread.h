#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

#include <glm/glm.hpp>

#include <cstddef>
#include <cstdint>
#include <utility>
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

// The working lists of spreadPlates, kept between frames so that laying out allocates nothing once
// they have grown, and so that the next frame's sort starts from this frame's order.
struct PlateSpreadScratch {
    std::vector<size_t> order;       // plates from the lowest up; ties in the given order
    std::vector<int64_t> columnOf;   // each plate's column
    std::vector<std::pair<int64_t, size_t>> byColumn; // (column, rank in `order`), sorted
    std::vector<int64_t> columns;    // distinct columns, ascending
    std::vector<size_t> columnStart; // where each column's run starts in byColumn; one past the end last
    std::vector<size_t> placedCount; // plates of each column placed so far
    std::vector<size_t> runOf;       // per column value from the lowest: its plates, then where its run goes
};
void spreadPlates(const std::vector<Plate>& plates, float height, float gap, PlateSpreadScratch& scratch,
                  std::vector<float>& lift);

// On a ship bar, after its InfoBar: lifts the bar above the bars of ships it would cover on screen,
// so overlapping ships show every name and hit-point bar. Only what is shown needs it, so it is done
// when the picture or the bars are read (World::layOut), after the bar has followed its ship in the
// frame: the first bar of a round lays out all of them (with the sizes and gap of its own fields, the
// same on every bar of the template) and each applies its own lift.
class PlateSpread final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "PlateSpread";
    static void describe(eng::Describer<PlateSpread>& d);

    float plateWidth = 5.6f;    // the plate's width at least (the hit-point bar), world units
    float plateHeight = 2.6f;   // the plate's height on the picture plane, world units
    float glyphWidth = 0.6f;    // a name's width per character, in glyph heights
    float gap = 0.2f;           // kept between stacked plates, world units
    float lift = 0.f;           // this bar's lift as last laid out, world units

    void onFrame() override;
    void onLayout() override;

private:
    void layOut();              // lays out every bar's plate for this round and hands out the lifts
    uint64_t layoutRound = UINT64_MAX; // the World::layoutRounds() whose layout `lift` holds
    glm::vec3 liftDirection{0.f, 0.f, 1.f}; // the camera's up in that round: the way plates are lifted
    std::vector<Plate> plates_;             // this round's plates, when this bar laid them out
    std::vector<PlateSpread*> bars_;        // their bars, in the same order
    std::vector<float> lifts_;              // their lifts
    PlateSpreadScratch scratch_;            // the layout's working lists
};

} // namespace game
