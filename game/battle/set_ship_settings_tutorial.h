#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

namespace game {

// The tutorial enemy's fixed harmless loadout. Runs once on creation and removes itself.
class SetShipSettingsTutorial final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "SetShipSettingsTutorial";
    static void describe(eng::Describer<SetShipSettingsTutorial>&) {}
    void onCreate() override;
};

} // namespace game
