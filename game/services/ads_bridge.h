#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

namespace game {

// Shows the interstitial advert each time its object is enabled, so a scene triggers an advert by
// switching an object on. Nothing happens while no advert is loaded or no manager exists.
class adsBridge final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "adsBridge";
    static void describe(eng::Describer<adsBridge>& d);

    void onEnable() override;
};

} // namespace game
