#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

namespace game {

// Follows the position, but not the rotation, of what was its parent: a marker that travels with a
// ship without turning with it. When the followed object is gone the marker stays where it last was.
class PosToPos final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "PosToPos";
    static void describe(eng::Describer<PosToPos>& d) { d.field("prt", &PosToPos::prt); }
    void onFirstFrame() override;
    void onFrame() override;

private:
    eng::ObjectRef prt; // the object followed (the former parent); absent once destroyed
};

} // namespace game
