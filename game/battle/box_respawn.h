#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

namespace game {

// One frame of a barrel spot: the countdown runs only while the spot is empty, and a new barrel,
// named `barrelName`, appears on the first frame the countdown is below 0. Shared by the two spot
// kinds, which differ only in that name.
void keepBarrel(eng::Behaviour& spot, const eng::TemplateRef& box, float respawnTime, eng::ObjectRef& boxCurrent,
                float& timer, const char* barrelName);

// A spot that keeps one experience barrel ("ExpBarrel") afloat, putting a new one there
// `respawnTime` seconds after the last was taken.
class BoxRespawn final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "BoxRespawn";
    static void describe(eng::Describer<BoxRespawn>& d);

    eng::TemplateRef box;     // barrel copied onto the spot
    float respawnTime = 10.f; // seconds from a barrel's taking to the next barrel

    void onFrame() override;

private:
    eng::ObjectRef boxCurrent; // the barrel on the spot; absent once taken
    float timer = 0.f;         // seconds left before a new barrel may appear
};

} // namespace game
