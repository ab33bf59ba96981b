/*
 * Compiles JSON templates and scenes into ObjectNode trees and caches the results. A compile runs
 * in two passes: node() builds the tree and records where each object sits, then resolveTree()
 * turns references by name into index paths, which needs the finished tree. A template used inside
 * another file is compiled through findTemplate with its own Compiler, then copied and adjusted.
 * The set compiling_ holds the templates whose compile is still running and is what stops endless
 * recursion. The first fault ends a compile, and no partial tree is returned.
 */
#include "engine/core/template_library.h"

#include "engine/core/field_access.h"
#include "engine/core/json_depth.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace eng {

namespace {

// Largest content file we read; anything bigger is not ours and would only cost memory.
constexpr std::uintmax_t kMaxContentBytes = 16u * 1024u * 1024u;
// Deepest object nesting accepted; guards the recursive compiler against hostile files.
constexpr int kMaxDepth = 64;

// The size is asked for first, so a file over the limit is refused without reading it. The error
// starts with the path; out is written only on success.
bool readFile(const std::string& path, std::string* out, std::string* error) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        *error = path + ": cannot be read";
        return false;
    }
    if (size > kMaxContentBytes) {
        *error = path + ": larger than 16 MiB";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = path + ": cannot be opened";
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    *out = ss.str();
    return true;
}

// Deepest bracket nesting accepted in a content file. Our content is a dozen levels deep; the
// limit keeps hostile files from recursing through the JSON library's copy and print.
constexpr int kMaxJsonNesting = 200;

bool parseJson(std::string_view text, std::string_view label, Json* out, std::string* error) {
    // The depth is measured on the raw text, because the parsed value would already be deep enough
    // to make its copies recurse.
    if (jsonNestingDepth(text) > kMaxJsonNesting) {
        *error = fmt::format("{}: nested deeper than {} levels", label, kMaxJsonNesting);
        return false;
    }
    // Comments are allowed so content authors can explain their tuning next to the values.
    *out = Json::parse(text.begin(), text.end(), nullptr, false, true);
    if (out->is_discarded()) {
        // Parse once more with exceptions to get the position of the fault for the message. Any of
        // the library's exceptions: a number too big for a double ("1e380") is an out_of_range.
        try {
            [[maybe_unused]] const Json again = Json::parse(text.begin(), text.end(), nullptr, true, true);
        } catch (const Json::exception& e) {
            *error = fmt::format("{}: not valid JSON ({})", label, e.what());
            return false;
        }
        *error = fmt::format("{}: not valid JSON", label);
        return false;
    }
    return true;
}

// Rebases compiled references from a template's root onto the tree it was copied into. With the
// copy placed at [2], a path [0, 1] becomes [2, 0, 1], and an empty path, meaning the template's
// root, becomes [2].
void prefixPaths(Json& v, const std::vector<int>& prefix) {
    if (v.is_object()) {
        if (v.contains("$path")) {
            Json p = Json::array();
            for (int i : prefix) p.push_back(i);
            for (const auto& i : v["$path"]) p.push_back(i);
            v["$path"] = p;
            // Stops here so the indices just written are not visited again.
            return;
        }
        for (auto& [k, child] : v.items()) prefixPaths(child, prefix);
    } else if (v.is_array()) {
        for (auto& child : v) prefixPaths(child, prefix);
    }
}

// Must run exactly once per copy: a second run would put the prefix in front twice and point the
// references elsewhere.
void prefixTree(ObjectNode& node, const std::vector<int>& prefix) {
    for (auto& c : node.components)
        for (auto& fv : c.values) prefixPaths(fv.value, prefix);
    for (auto& ch : node.children) prefixTree(ch, prefix);
}

// Returns at least one piece, so callers may take the first without a check: "a/b" gives "a" and
// "b", "" gives one empty piece, and "a/" gives "a" and an empty piece. The loop condition
// includes the end position so that the last empty piece is kept.
std::vector<std::string> splitPath(std::string_view path) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        const size_t end = slash == std::string_view::npos ? path.size() : slash;
        out.emplace_back(path.substr(start, end - start));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return out;
}

} // namespace

// State of compiling one text. A fresh one is made for each file or template, so ids and names of
// a nested template are not visible to the file that uses it, except by walking down from the
// instance. The steps return false after fail(), and callers pass that straight up.
struct TemplateLibrary::Compiler {
    Compiler(TemplateLibrary& l, std::string lb, std::string* e) : lib(l), label(std::move(lb)), error(e) {}
    TemplateLibrary& lib;      // for nested templates
    std::string label;         // file named in messages
    std::string* error;        // receives the first fault
    std::map<std::string, std::vector<int>> ids;                 // explicit "id" -> path
    std::map<std::string, std::vector<std::vector<int>>> names;  // names declared in this file -> paths

    // Returns false so that a check can report and leave in one statement. An empty where means
    // the fault concerns the file and not one object.
    bool fail(const std::string& where, const std::string& msg) {
        *error = where.empty() ? fmt::format("{}: {}", label, msg) : fmt::format("{}: object '{}': {}", label, where, msg);
        return false;
    }

    static std::string childWhere(const std::string& where, const std::string& name) {
        return where.empty() ? name : where + "/" + name;
    }

    // Borrows the component field checker by describing the key as a Vec3 field, so object vectors
    // and component vectors follow the same rules. A missing key leaves out as it was, either the
    // default or the value copied from a template.
    bool vec3(const Json& j, const char* key, glm::vec3* out, const std::string& where) {
        if (!j.contains(key)) return true;
        FieldInfo f;
        f.kind = FieldKind::Vec3;
        f.name = key;
        Json n;
        std::string e;
        if (!checkFieldValue(f, j[key], &n, &e)) return fail(where, std::string("'") + key + "': " + e);
        for (int i = 0; i < 3; ++i) (*out)[i] = n[i].get<float>();
        return true;
    }

    // Writes only the keys present in j. On a template instance out already holds the template's
    // values, so an instance that gives just a position keeps the template's tag, layer and scale.
    bool props(const Json& j, ObjectNode& out, const std::string& where) {
        if (j.contains("name")) {
            if (!j["name"].is_string()) return fail(where, "'name' must be a string");
            out.name = j["name"].get<std::string>();
        }
        if (j.contains("tag")) {
            if (!j["tag"].is_string()) return fail(where, "'tag' must be a string");
            out.tag = j["tag"].get<std::string>();
        }
        if (j.contains("layer")) {
            // A number with a decimal point is refused, even 3.0, as is_number_integer looks at
            // how the value was stored.
            if (!j["layer"].is_number_integer() || j["layer"].get<int64_t>() < 0 || j["layer"].get<int64_t>() > 31)
                return fail(where, "'layer' must be a whole number from 0 to 31");
            out.layer = j["layer"].get<int>();
        }
        for (const char* flag : {"active", "survive"}) {
            if (!j.contains(flag)) continue;
            if (!j[flag].is_boolean()) return fail(where, std::string("'") + flag + "' must be true or false");
            (std::string_view(flag) == "active" ? out.active : out.survive) = j[flag].get<bool>();
        }
        return vec3(j, "position", &out.position, where) && vec3(j, "rotation", &out.euler, where) &&
               vec3(j, "scale", &out.scale, where);
    }

    // Shared by component() and applySet(), so a value gets the same checks whether written on a
    // component or set on an instance. The checked form n is stored, not the raw value. References
    // to objects are still names at this point and wait for the second pass.
    bool fieldValue(const TypeInfo& type, const std::string& fieldName, const Json& value, ComponentNode& comp,
                    const std::string& where) {
        const FieldInfo* f = type.field(fieldName);
        if (!f) return fail(where, fmt::format("component '{}': unknown field '{}'", type.name, fieldName));
        Json n;
        std::string e;
        if (!checkFieldValue(*f, value, &n, &e))
            return fail(where, fmt::format("component '{}': field '{}': {}", type.name, fieldName, e));
        if ((f->kind == FieldKind::Object || f->kind == FieldKind::Component) && writtenPath(n))
            return fail(where, fmt::format("component '{}': field '{}': \"$path\" is the compiler's own; write "
                                           "{{\"ref\": \"name/child\"}}",
                                           type.name, fieldName));
        if (f->kind == FieldKind::Template) {
            std::vector<std::string> refs;
            if (n.is_array())
                for (const auto& x : n) refs.push_back(x.get<std::string>());
            else
                refs.push_back(n.get<std::string>());
            // Compiling the named template now makes a missing or broken one fail this file
            // instead of surfacing later. Names still being compiled are skipped: if a field in A
            // names B and a field in B names A, compiling B for A leaves A alone. That is allowed
            // because the field only holds a name, unlike a "template" key, which would copy the
            // tree into itself.
            for (const auto& t : refs) {
                if (t.empty() || lib.compiling_.count(t)) continue; // empty, or a template naming itself
                std::string te;
                if (!lib.findTemplate(t, &te))
                    return fail(where, fmt::format("component '{}': field '{}': template '{}': {}", type.name,
                                                   fieldName, t, te));
            }
        }
        // One entry per field: a value set on an instance replaces the one that came with the
        // template, in its place. Adding a second entry would leave two values for one field.
        for (auto& existing : comp.values)
            if (existing.field == f) {
                existing.value = n;
                return true;
            }
        comp.values.push_back({f, n});
        return true;
    }

    // Looks up the type before going through the keys, since each field is checked against it.
    // After success out.type is not null, which later code relies on when it compares type names.
    bool component(const Json& j, ComponentNode& out, const std::string& where) {
        if (!j.is_object() || !j.contains("type") || !j["type"].is_string())
            return fail(where, "every component needs a \"type\"");
        const std::string typeName = j["type"].get<std::string>();
        out.type = lib.types_.find(typeName);
        if (!out.type) return fail(where, fmt::format("unknown component type '{}'", typeName));
        for (const auto& [key, value] : j.items()) {
            if (key == "type") continue;
            if (key == "enabled") {
                if (!value.is_boolean()) return fail(where, "'enabled' must be true or false");
                out.enabled = value.get<bool>();
                continue;
            }
            if (!fieldValue(*out.type, key, value, out, where)) return false;
        }
        return true;
    }

    // A compiled {"$path": ...} in a file would reach the copier unchecked; only the compiler makes them.
    static bool writtenPath(const Json& v) {
        if (v.is_array()) return std::any_of(v.begin(), v.end(), [](const Json& e) { return writtenPath(e); });
        return v.is_object() && v.contains("$path");
    }

    // Records where the object sits for the second pass. Index paths are stored because node
    // pointers would go stale as the children vectors grow. Repeated names are accepted here and
    // only become an error if a reference uses one.
    bool declare(const Json& j, const ObjectNode& node, const std::vector<int>& path, const std::string& where) {
        if (j.contains("id")) {
            if (!j["id"].is_string()) return fail(where, "'id' must be a string");
            const std::string id = j["id"].get<std::string>();
            // Two objects with one id would make every reference to it ambiguous.
            if (!ids.emplace(id, path).second) return fail(where, fmt::format("id '{}' is used twice", id));
        }
        names[node.name].push_back(path);
        return true;
    }

    // Follows child indices down from root; an empty path gives root itself, and an index outside
    // the children gives null.
    ObjectNode* nodeAt(ObjectNode& root, const std::vector<int>& path) {
        ObjectNode* n = &root;
        for (int i : path) {
            if (i < 0 || static_cast<size_t>(i) >= n->children.size()) return nullptr;
            n = &n->children[static_cast<size_t>(i)];
        }
        return n;
    }

    // Changes fields inside a copied template without touching the cached one. It can only reach
    // children and components that exist already, and a failed key ends the compile, so earlier
    // keys need no undoing.
    bool applySet(const Json& set, ObjectNode& out, const std::string& where) {
        if (!set.is_object()) return fail(where, "'set' must map \"child/path/Component.field\" to values");
        for (const auto& [key, value] : set.items()) {
            // Split from the right: "hull/mast/Sail.size" gives path "hull/mast", component "Sail"
            // and field "size". "Sail.size" has no slash, so its path is empty and the component
            // is sought on the instance root.
            const size_t dot = key.rfind('.');
            if (dot == std::string::npos) return fail(where, fmt::format("'set' key '{}' has no \".field\"", key));
            const size_t slash = key.rfind('/', dot);
            const std::string path = slash == std::string::npos ? "" : key.substr(0, slash);
            const std::string comp = key.substr(slash == std::string::npos ? 0 : slash + 1,
                                                dot - (slash == std::string::npos ? 0 : slash + 1));
            const std::string field = key.substr(dot + 1);
            ObjectNode* target = &out;
            if (!path.empty())
                for (const auto& seg : splitPath(path)) {
                    ObjectNode* next = nullptr;
                    // Among children of the same name the first wins, and likewise below for
                    // components of the same type, so later twins cannot be reached by a key.
                    for (auto& ch : target->children)
                        if (ch.name == seg) {
                            next = &ch;
                            break;
                        }
                    if (!next) return fail(where, fmt::format("'set' key '{}': no child '{}'", key, seg));
                    target = next;
                }
            ComponentNode* cn = nullptr;
            for (auto& c : target->components)
                if (c.type->name == comp) {
                    cn = &c;
                    break;
                }
            if (!cn) return fail(where, fmt::format("'set' key '{}': no component '{}' there", key, comp));
            if (!fieldValue(*cn->type, field, value, *cn, childWhere(where, path))) return false;
        }
        return true;
    }

    // First pass for one object and, by recursion, its children. The order matters: the template
    // is copied first, the object's own keys go over it, "set" edits what the template brought,
    // and only then are new components and children added. The path is the object's place in the
    // tree being built and must match where the caller will put it.
    bool node(const Json& j, ObjectNode& out, const std::vector<int>& path, const std::string& parentWhere,
              int depth) {
        if (depth > kMaxDepth) return fail(parentWhere, "objects nested deeper than 64 levels");
        if (!j.is_object()) return fail(parentWhere, "every object must be a JSON object");
        static const std::set<std::string> kKeys = {"name",  "id",     "tag",      "layer",    "active",
                                                    "survive", "position", "rotation", "scale", "components",
                                                    "children", "template", "set"};
        // Only a name for messages until the real one is known, as the template may still supply
        // it.
        const std::string provisional = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>()
                                        : j.contains("template") && j["template"].is_string()
                                            ? j["template"].get<std::string>()
                                            : "Object";
        std::string where = childWhere(parentWhere, provisional);
        // Unknown keys are refused so that a misspelt one is reported instead of silently leaving
        // a default.
        for (const auto& [key, value] : j.items())
            if (!kKeys.count(key)) return fail(where, fmt::format("unknown key '{}'", key));

        if (j.contains("template")) {
            if (!j["template"].is_string()) return fail(where, "'template' must name a template");
            const std::string t = j["template"].get<std::string>();
            // Checked before findTemplate, which would otherwise start compiling the same template
            // again and never finish.
            if (lib.compiling_.count(t)) return fail(where, fmt::format("template '{}' contains itself", t));
            std::string te;
            const ObjectNode* base = lib.findTemplate(t, &te);
            if (!base) return fail(where, fmt::format("template '{}': {}", t, te));
            // A full copy, as the cached template serves other instances. Its references count
            // from its own root and are moved under this object's path right away, before "set" or
            // new children add values that are not paths yet.
            out = *base;
            prefixTree(out, path);
        } else if (j.contains("set")) {
            return fail(where, "'set' is only for template instances");
        }
        if (!props(j, out, where)) return false;
        where = childWhere(parentWhere, out.name);
        // Runs before the instance's own components are added, so "set" sees the template's
        // components alone.
        if (j.contains("set") && !applySet(j["set"], out, where)) return false;
        if (j.contains("components")) {
            if (!j["components"].is_array()) return fail(where, "'components' must be an array");
            for (const auto& c : j["components"]) {
                ComponentNode cn;
                if (!component(c, cn, where)) return false;
                out.components.push_back(std::move(cn));
            }
        }
        // Done after the name is final, so an unnamed instance is recorded under the name its
        // template gave it.
        if (!declare(j, out, path, where)) return false;
        if (j.contains("children")) {
            if (!j["children"].is_array()) return fail(where, "'children' must be an array");
            for (const auto& c : j["children"]) {
                std::vector<int> childPath = path;
                // The index continues after the children the template brought: with two of them,
                // the first child written here gets index 2. The template's own children keep
                // their indices, so its paths stay valid.
                childPath.push_back(static_cast<int>(out.children.size()));
                ObjectNode child;
                if (!node(c, child, childPath, where, depth + 1)) return false;
                out.children.push_back(std::move(child));
            }
        }
        return true;
    }

    // Second pass: {"ref": "name/child"} values written in this file become index paths.
    bool resolveValue(Json& v, ObjectNode& root, const FieldInfo& f, const std::string& where) {
        if (v.is_array()) {
            for (auto& e : v)
                if (!resolveValue(e, root, f, where)) return false;
            return true;
        }
        // Values without "ref" pass through unchanged, among them paths that a nested template
        // resolved in its own compile. A plain string in an object or component field is shorthand
        // for {"ref": string}.
        if (!v.is_object() || !v.contains("ref")) {
            if (v.is_string() && (f.kind == FieldKind::Object || f.kind == FieldKind::Component)) {
                Json wrapped = {{"ref", v}};
                v = wrapped;
            } else {
                return true;
            }
        }
        if (!v["ref"].is_string()) return fail(where, fmt::format("field '{}': 'ref' must be a string", f.name));
        const std::string ref = v["ref"].get<std::string>();
        const auto segs = splitPath(ref);
        std::vector<int> path;
        // The first piece is searched in the whole file, ids before names, so an id can single out
        // one of several objects with the same name. "Boat/Sail" with Boat at [1] and Sail as its
        // third child ends up as {"$path": [1, 2]}.
        if (auto it = ids.find(segs[0]); it != ids.end()) {
            path = it->second;
        } else if (auto nt = names.find(segs[0]); nt != names.end()) {
            if (nt->second.size() > 1)
                return fail(where, fmt::format("field '{}': reference '{}' is ambiguous: {} objects are named '{}'; "
                                               "give one an \"id\"",
                                               f.name, ref, nt->second.size(), segs[0]));
            path = nt->second[0];
        } else {
            return fail(where, fmt::format("field '{}': reference '{}' names no object in this file", f.name, ref));
        }
        // Later pieces are looked up only among direct children of the object reached so far. This
        // walk uses the built tree and not the name table, so it can enter a copied template.
        for (size_t s = 1; s < segs.size(); ++s) {
            ObjectNode* n = nodeAt(root, path);
            bool found = false;
            for (size_t i = 0; n && i < n->children.size(); ++i)
                if (n->children[i].name == segs[s]) {
                    path.push_back(static_cast<int>(i));
                    found = true;
                    break;
                }
            if (!found)
                return fail(where, fmt::format("field '{}': reference '{}': no child '{}'", f.name, ref, segs[s]));
        }
        Json out = {{"$path", path}};
        if (f.kind == FieldKind::Component) {
            // Not null: the path came from a declared object and was extended only by children
            // that were found. The type name must match exactly.
            ObjectNode* target = nodeAt(root, path);
            bool has = false;
            for (const auto& c : target->components) has = has || c.type->name == f.componentType;
            if (!has)
                return fail(where, fmt::format("field '{}': '{}' carries no {}", f.name, ref, f.componentType));
        }
        v = out;
        return true;
    }

    // Visits each object after the whole tree is built, so a reference may name an object that
    // comes later in the file. The quotes in the last argument pair up with those fail() adds,
    // giving: object 'Boat' component 'Sail'.
    bool resolveTree(ObjectNode& n, ObjectNode& root, const std::string& where) {
        const std::string here = childWhere(where, n.name);
        for (auto& c : n.components)
            for (auto& fv : c.values)
                if (fv.field->kind == FieldKind::Object || fv.field->kind == FieldKind::Component)
                    if (!resolveValue(fv.value, root, *fv.field, here + "' component '" + c.type->name)) return false;
        for (auto& ch : n.children)
            if (!resolveTree(ch, root, here)) return false;
        return true;
    }
};

TemplateLibrary::TemplateLibrary(const TypeRegistry& types, std::string contentDir)
    : types_(types), contentDir_(std::move(contentDir)) {}

bool TemplateLibrary::validName(std::string_view name) {
    // Content names are plain file stems: no separators, no parent steps, nothing hidden.
    if (name.empty() || name.size() > 128 || name[0] == '.') return false;
    // The cast is needed because isalnum is undefined for negative char values. A name like "Boat
    // (1)" passes, while a slash or a backslash does not.
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == ' ' || c == '.' || c == '(' ||
              c == ')'))
            return false;
    return name.find("..") == std::string_view::npos;
}

std::string TemplateLibrary::pathFor(std::string_view folder, std::string_view name) const {
    return contentDir_ + "/" + std::string(folder) + "/" + std::string(name) + ".json";
}

// The name is checked before it becomes part of a path. With ec passed, a file system error reads
// as false instead of throwing.
bool TemplateLibrary::sceneExists(std::string_view name) const {
    std::error_code ec;
    return validName(name) && std::filesystem::is_regular_file(pathFor("scenes", name), ec);
}

// Returns a pointer owned by the library, or null with error set. Cached names skip the checks, as
// only a name that passed them gets into the cache. A failed template is not cached, so the next
// request reads the file again.
const ObjectNode* TemplateLibrary::findTemplate(std::string_view name, std::string* error) {
    if (auto it = templates_.find(name); it != templates_.end()) return it->second.get();
    if (!validName(name)) {
        *error = fmt::format("'{}' is not a template name", name);
        return nullptr;
    }
    const std::string path = pathFor("templates", name);
    std::string text;
    if (!readFile(path, &text, error)) return nullptr;
    // Marked only around the compile itself, after the early returns above, and unmarked on
    // success and failure alike. A name left behind would make later uses report that the template
    // contains itself.
    compiling_.insert(std::string(name));
    auto node = compileTemplateText(text, "templates/" + std::string(name) + ".json", error);
    compiling_.erase(std::string(name));
    if (!node) return nullptr;
    // The slot is taken after the compile, which may add nested templates to the same map. Each
    // tree has its own allocation, so pointers handed out earlier stay valid as the map grows.
    auto& slot = templates_[std::string(name)];
    slot = std::make_unique<ObjectNode>(std::move(*node));
    return slot.get();
}

// The root object has the empty path, so paths in the result count from the template's root and
// can be rebased when it is copied.
std::optional<ObjectNode> TemplateLibrary::compileTemplateText(std::string_view text, std::string_view label,
                                                               std::string* error) {
    Json j;
    if (!parseJson(text, label, &j, error)) return std::nullopt;
    Compiler c(*this, std::string(label), error);
    ObjectNode root;
    if (!c.node(j, root, {}, "", 0)) return std::nullopt;
    if (!c.resolveTree(root, root, "")) return std::nullopt;
    return root;
}

std::optional<ObjectNode> TemplateLibrary::compileSceneText(std::string_view text, std::string_view label,
                                                            std::string* error) {
    Json j;
    if (!parseJson(text, label, &j, error)) return std::nullopt;
    Compiler c(*this, std::string(label), error);
    if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array()) {
        c.fail("", "a scene is {\"objects\": [...]}");
        return std::nullopt;
    }
    for (const auto& [key, value] : j.items())
        if (key != "objects" && key != "comment") {
            c.fail("", fmt::format("unknown key '{}'", key));
            return std::nullopt;
        }
    ObjectNode root;
    // The scene's root is only a holder for the listed objects. It is never declared, so no
    // reference can name it.
    root.name = "";
    for (const auto& o : j["objects"]) {
        ObjectNode child;
        // Each top-level object's path is its index in the root, so references between them
        // resolve through the shared root. Depth starts at 1 because the holder counts as a level.
        if (!c.node(o, child, {static_cast<int>(root.children.size())}, "", 1)) return std::nullopt;
        root.children.push_back(std::move(child));
    }
    for (auto& ch : root.children)
        if (!c.resolveTree(ch, root, "")) return std::nullopt;
    return root;
}

// Reads the file on each call and compares its text with the cached copy, so an edited scene is
// compiled again without any explicit reset. The shared pointer keeps a tree alive for its holders
// after a newer one replaces it in the cache.
std::shared_ptr<const ObjectNode> TemplateLibrary::loadScene(std::string_view name, std::string* error) {
    if (!validName(name)) {
        *error = fmt::format("'{}' is not a scene name", name);
        return nullptr;
    }
    std::string text;
    if (!readFile(pathFor("scenes", name), &text, error)) {
        *error = fmt::format("no scene named '{}' ({})", name, *error);
        return nullptr;
    }
    // Compiling is most of a load (the JSON parse and every field check); the bytes decide it, since
    // templates are compiled once per library and the types never change.
    if (auto it = scenes_.find(name); it != scenes_.end() && it->second.text == text) return it->second.node;
    auto node = compileSceneText(text, "scenes/" + std::string(name) + ".json", error);
    // Counts failed compiles too, but not loads answered from the cache.
    ++scenesCompiled_;
    if (!node) return nullptr;
    auto shared = std::make_shared<const ObjectNode>(std::move(*node));
    // The text is moved only now, since the compile read it through a view. After a failed compile
    // this line is not reached and the earlier entry stays.
    scenes_[std::string(name)] = CompiledScene{std::move(text), shared};
    return shared;
}

} // namespace eng
