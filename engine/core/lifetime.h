#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

namespace eng {

// Destroys its object a set time after creation: effects (splashes, flashes, sinking bubbles) are
// content that cleans up after itself.
class Lifetime final : public Behaviour {
public:
    static constexpr const char* kTypeName = "Lifetime";
    static void describe(Describer<Lifetime>& d);
    float seconds = 1.f; // frame time before the object goes

    void onCreate() override;
};

} // namespace eng
