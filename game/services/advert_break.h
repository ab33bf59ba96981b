#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

#include <cstdint>

namespace game {

// Decides, as a screen between battles opens, whether this is a break for an advert, and if so
// switches on the object carrying adsBridge, which shows the loaded interstitial. The break comes
// after every `everyBattles`-th real battle of the profile ("level_count", raised once per battle by
// the match manager and never by the tutorial match), and never before the hangar tutorial is done
// ("TutorMenu" 1): the first run's tutorial flow stays free of adverts. Placed in the scene
// "Reward", so an advert never interrupts play.
class AdvertBreak final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "AdvertBreak";
    static void describe(eng::Describer<AdvertBreak>& d);

    eng::ObjectRef advert;    // the inactive object carrying adsBridge, switched on for a break; set on the scene
    int32_t everyBattles = 2; // battles per advert break; below 1 means no breaks at all

    void onFirstFrame() override;

    // Whether the screen opening after battle number `battleCount` of a profile whose hangar tutorial
    // is done (`tutorialDone`) is an advert break.
    static bool isBreak(int32_t battleCount, bool tutorialDone, int32_t everyBattles);

    bool breakTaken() const { return taken; } // this screen switched the advert on

private:
    bool taken = false; // the advert object was switched on by this screen
};

} // namespace game
