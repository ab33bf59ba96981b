#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

namespace game {

// Drives the world's house advert provider once a frame (loads completing, notifications). The
// provider makes it on an object of its own that survives scene loads.
class HouseAdRunner final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "HouseAdRunner";
    static void describe(eng::Describer<HouseAdRunner>& d);

    void onFrame() override;
    bool runsWhilePaused() const override { return true; } // a service, not play
};

} // namespace game
