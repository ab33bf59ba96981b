#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

namespace game {

// A spot that keeps one hit-point barrel ("HpBarrel") afloat, putting a new one there
// `respawnTime` seconds after the last was taken.
class HpRespawn final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "HpRespawn";
    static void describe(eng::Describer<HpRespawn>& d);

    eng::TemplateRef box;     // barrel copied onto the spot
    float respawnTime = 10.f; // seconds from a barrel's taking to the next barrel

    void onFrame() override;

private:
    eng::ObjectRef boxCurrent; // the barrel on the spot; absent once taken
    float timer = 0.f;         // seconds left before a new barrel may appear
};

} // namespace game
