#pragma once
#include "engine/core/type_info.h"

#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace eng {

// One field value of a compiled template or scene. References inside the tree are stored as a path
// of child indices from the root of the tree being copied: {"$path": [0, 2]} (and "$comp" for a
// component reference), so every copy points at its own objects.
struct FieldValue {
    const FieldInfo* field = nullptr; // the declared field
    Json value;                       // checked against the field's kind when compiled
};

struct ComponentNode {
    const TypeInfo* type = nullptr;   // registered type
    bool enabled = true;
    std::vector<FieldValue> values;   // fields named in content, in file order
};

// A compiled object tree: what a template or a scene file holds once read and checked.
struct ObjectNode {
    std::string name = "Object";
    std::string tag = "Untagged";
    int layer = 0;                    // 0..31
    bool active = true;
    bool survive = false;             // stays across scene loads
    glm::vec3 position{0.f};          // local, world units
    glm::vec3 euler{0.f};             // local Euler degrees
    glm::vec3 scale{1.f};
    std::vector<ComponentNode> components;
    std::vector<ObjectNode> children;
};

} // namespace eng
