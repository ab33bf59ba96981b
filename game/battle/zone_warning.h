#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

namespace game {

// On a battle interface object: when the danger zone first hurts the player's ship, opens the child
// `panel` (a banner with a translated label) for `showSeconds` and plays this object's sound. Later
// zone damage of the same stay outside says nothing more; once the ship is back inside the zone the
// next zone damage warns again.
class ZoneWarning final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "ZoneWarning";
    static void describe(eng::Describer<ZoneWarning>& d);

    eng::ObjectRef panel;     // the banner, a child of this object; inactive while closed
    float showSeconds = 3.f;  // seconds the banner stays open
    int32_t shows = 0;        // warnings given this match
    float timer = 0.f;        // seconds the open banner has left; 0 while closed

    void onFirstFrame() override;
    void onFrame() override;

private:
    void open();
    int32_t seenHits = 0;     // the ship's zone hits already answered
    bool armed = true;        // the next zone damage warns
    eng::ObjectRef manager_;  // the match manager's object as last found (GameManager::find)
};

} // namespace game
