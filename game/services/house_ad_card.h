#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

namespace game {

// The house advert's full-screen card. Its close button appears only after `closeDelay` seconds, so
// the advert is seen before it can be dismissed; pressing it (or Esc, once it shows) ends the advert.
class HouseAdCard final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "HouseAdCard";
    static void describe(eng::Describer<HouseAdCard>& d);

    eng::ObjectRef closeButton; // the close button, hidden until the delay has passed, set on the template
    float closeDelay = 3.f;     // seconds before the close button appears

    void onCreate() override;
    void onFrame() override;
    bool runsWhilePaused() const override { return true; } // a screen of its own, never play

    // The close button: ends the advert once the button is showing; before that, nothing.
    void Close();

    bool closable() const { return timer >= closeDelay; }

private:
    float timer = 0.f; // seconds the card has been on screen
};

} // namespace game
