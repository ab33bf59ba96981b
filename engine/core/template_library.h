#pragma once
#include "engine/core/object_node.h"
#include "engine/core/type_registry.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace eng {

class Log;

// Reads and checks content: templates (content/templates/NAME.json, one object tree each) and scenes
// (content/scenes/NAME.json, a list of objects). Each file is compiled once and kept; a file with an
// unknown type, field or reference is rejected with a message naming the file, object and field.
class TemplateLibrary {
public:
    TemplateLibrary(const TypeRegistry& types, std::string contentDir);

    // The compiled template, or nullptr with `error` set.
    const ObjectNode* findTemplate(std::string_view name, std::string* error);
    // A compiled scene: a root whose children are the scene's top-level objects.
    std::shared_ptr<const ObjectNode> loadScene(std::string_view name, std::string* error);
    bool sceneExists(std::string_view name) const;

    const std::string& contentDir() const { return contentDir_; }
    // Compiles JSON text directly (tests, fuzzing); `label` names it in messages.
    std::optional<ObjectNode> compileTemplateText(std::string_view text, std::string_view label, std::string* error);
    std::optional<ObjectNode> compileSceneText(std::string_view text, std::string_view label, std::string* error);

private:
    struct Compiler;
    std::string pathFor(std::string_view folder, std::string_view name) const;
    static bool validName(std::string_view name);

    const TypeRegistry& types_;                                   // component types content may name
    std::string contentDir_;                                      // root of content/
    std::map<std::string, std::unique_ptr<ObjectNode>, std::less<>> templates_; // compiled, by name
    std::set<std::string, std::less<>> compiling_;               // templates being compiled (cycle guard)
};

} // namespace eng
