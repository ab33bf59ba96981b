#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

#include <cstdint>

#include <glm/glm.hpp>

namespace game {

// A shop grid container: on its first frame it makes one button per hull (or per captain) of the
// catalogue on "GameManager", in item order, as its own children.
class FillGrid final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "FillGrid";
    static void describe(eng::Describer<FillGrid>& d);

    eng::TemplateRef buttonTemplate; // grid button; its root carries OnGridButton and an Image
    bool Ships = false;              // this grid lists hulls
    bool Capitan = false;            // this grid lists captains
    int32_t columns = 0;             // buttons per row; 0 leaves every copy where the template puts it
    glm::vec2 cellSpacing{0.f, 0.f}; // offset from one button to the next across and down, canvas units

    void onFirstFrame() override;

private:
    void Populate();
    void place(eng::GameObject& button, int32_t index) const; // its cell of the grid

    int32_t numberToCreate = 0; // buttons to make
};

} // namespace game
