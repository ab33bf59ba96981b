#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

#include <glm/glm.hpp>

namespace game {

// Constant spin about the object's own axes.
class Rotate final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "Rotate";
    static void describe(eng::Describer<Rotate>& d) { d.field("RotVector3", &Rotate::RotVector3); }
    void onFrame() override;

    glm::vec3 RotVector3{0.f}; // spin speed about the local x, y, z axes, degrees per second
};

} // namespace game
