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
    // A compiled scene: a root whose children are the scene's top-level objects. The file is read at
    // every call; a text already compiled by this library is not compiled again, and a changed file
    // is (an edited scene loads as edited). The node is never changed once made: worlds copy from it.
    std::shared_ptr<const ObjectNode> loadScene(std::string_view name, std::string* error);
    // Scene texts compiled so far by loadScene (a text met again is not counted).
    size_t scenesCompiled() const { return scenesCompiled_; }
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
    struct CompiledScene {
        std::string text;                          // the file's bytes it was compiled from
        std::shared_ptr<const ObjectNode> node;    // what they compiled to
    };
    std::map<std::string, CompiledScene, std::less<>> scenes_;   // last good compile, by scene name
    size_t scenesCompiled_ = 0;                                  // compiles loadScene has run
};

} // namespace eng
