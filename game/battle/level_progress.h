#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

namespace game {

// The player's in-match level bar: an image whose fill amount glides to each new value in a third
// of a second. The match manager finds it as the scene object "levelProgress".
class LevelProgress final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "LevelProgress";
    static void describe(eng::Describer<LevelProgress>& d);

    void onFrame() override;

    void SetFill(float fl); // starts a change of the fill amount to fl (0..1)

private:
    float curFill = 0.f;      // fill amount to reach, 0..1
    float curFillStart = 0.f; // fill amount when the change began
    float timer = 0.f;        // progress of the change: 0 at its start, complete at 1
};

} // namespace game
