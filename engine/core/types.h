#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>

namespace eng {

// Colour as red, green, blue, opacity, each 0 to 1.
using Color = glm::vec4;

// A picture drawn by the renderer: an icon or panel shape named by content (drawn in code, no files).
struct Sprite {
    std::string name; // "" = no sprite
    bool operator==(const Sprite&) const = default;
};

// A template held in a field, by its file name under content/templates (without ".json").
struct TemplateRef {
    std::string name; // "" = no template
    bool empty() const { return name.empty(); }
    bool operator==(const TemplateRef&) const = default;
};

inline constexpr float kRadToDeg = 57.29578f; // degrees per radian, as the headings use it

} // namespace eng
