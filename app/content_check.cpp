#include "app/content_check.h"

#include "engine/core/object_node.h"
#include "engine/core/template_library.h"

#include <fmt/format.h>

#include <memory>

namespace app {

namespace {

// The scenes the start-up's course passes through: the hangar, the tutorial match, the three
// battles and the result screen.
constexpr const char* kCourse[] = {"Menu", "0", "1", "2", "3", "Reward"};
constexpr const char* kStartUpType = "Metrica";   // the start-up behaviour that leads into the course
constexpr const char* kManagerType = "GameManager"; // the match manager, whose zone must close

bool holds(const eng::ObjectNode& node, const std::string& type) {
    for (const eng::ComponentNode& c : node.components)
        if (c.type && c.type->name == type) return true;
    for (const eng::ObjectNode& child : node.children)
        if (holds(child, type)) return true;
    return false;
}

// A match manager whose zone never closes would keep a battle running for ever.
bool zonesClose(const eng::ObjectNode& node, const std::string& file, std::string* error) {
    for (const eng::ComponentNode& c : node.components) {
        if (!c.type || c.type->name != kManagerType) continue;
        for (const eng::FieldValue& v : c.values) {
            if (!v.field || v.field->name != "speedZone" || !v.value.is_number()) continue;
            if (v.value.get<double>() > 0.0) continue;
            *error = fmt::format("{}: object '{}': {}.speedZone is {}; it must be above 0 so the zone closes and "
                                 "a battle can end",
                                 file, node.name, kManagerType, v.value.dump());
            return false;
        }
    }
    for (const eng::ObjectNode& child : node.children)
        if (!zonesClose(child, file, error)) return false;
    return true;
}

} // namespace

std::vector<std::string> courseScenes() { return {std::begin(kCourse), std::end(kCourse)}; }

bool checkCourseContent(eng::TemplateLibrary& templates, const std::string& startScene, std::string* error) {
    std::string why;
    const std::shared_ptr<const eng::ObjectNode> start = templates.loadScene(startScene, &why);
    if (!start) {
        *error = fmt::format("the start scene '{}' cannot be loaded: {}", startScene, why);
        return false;
    }
    if (!zonesClose(*start, "scenes/" + startScene + ".json", error)) return false;
    if (!holds(*start, kStartUpType)) return true; // not the game's course: only this scene is needed
    for (const char* name : kCourse) {
        const std::string file = fmt::format("scenes/{}.json", name);
        const std::shared_ptr<const eng::ObjectNode> scene = templates.loadScene(name, &why);
        if (!scene) {
            *error = fmt::format("the scene \"{}\" ({}) cannot be loaded: {}", name, file, why);
            return false;
        }
        if (!zonesClose(*scene, file, error)) return false;
    }
    return true;
}

} // namespace app
