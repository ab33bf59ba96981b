#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

namespace game {

// Removes its whole object once the ancestor three levels up is gone, and at once outside battle
// scenes (the hangar shows ship models that must not carry battle-only parts).
class DelParentNull final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "DelParentNull";
    static void describe(eng::Describer<DelParentNull>& d) { d.field("prn", &DelParentNull::prn); }
    void onFirstFrame() override;
    void onFrame() override;

    eng::ObjectRef prn; // the watched ancestor; replaced on the first frame by the great-grandparent
};

} // namespace game
