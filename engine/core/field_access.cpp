/*
 * Converts component fields to and from JSON, one element kind at a time. Reading runs from
 * readField, through readArray for lists, to elementToJson. Writing runs from writeField, through
 * writeArray for lists, to writeElement, which puts the value through checkElement before storing
 * it. checkFieldValue and convertArg use that same check without touching a component, so content
 * compilation, arguments and live writes agree on what a value may look like. Failures come back
 * as false with a message in `error`, and the caller's RefResolver alone decides which object a
 * reference means.
 */
#include "engine/core/field_access.h"

#include "engine/core/game_object.h"

#include <cmath>
#include <limits>

namespace eng {

namespace {

// `v` is the first of `n` floats in a row: callers pass the address of a glm vector's x and rely
// on its components lying side by side.
Json vecToJson(const float* v, int n) {
    Json a = Json::array();
    for (int i = 0; i < n; ++i) a.push_back(v[i]);
    return a;
}

Json elementToJson(FieldKind kind, const void* p) {
    switch (kind) {
    case FieldKind::Bool: return *static_cast<const bool*>(p);
    case FieldKind::Int: return *static_cast<const int32_t*>(p);
    case FieldKind::Float: return *static_cast<const float*>(p);
    case FieldKind::String: return *static_cast<const std::string*>(p);
    case FieldKind::Vec2: return vecToJson(&static_cast<const glm::vec2*>(p)->x, 2);
    case FieldKind::Vec3: return vecToJson(&static_cast<const glm::vec3*>(p)->x, 3);
    case FieldKind::Color: return vecToJson(&static_cast<const glm::vec4*>(p)->x, 4);
    // Only the name is given, not the path, so two objects of the same name read alike.
    case FieldKind::Object: {
        GameObject* g = static_cast<const ObjectRef*>(p)->get();
        return g ? Json(g->name()) : Json(nullptr);
    }
    // Both halves must still be there: an object that has lost the component reads as null, just
    // as a destroyed object does.
    case FieldKind::Component: {
        const auto* ref = static_cast<const CompRefBase*>(p);
        GameObject* g = ref->object().get();
        return g && ref->resolve() ? Json(g->name()) : Json(nullptr);
    }
    case FieldKind::Template: return static_cast<const TemplateRef*>(p)->name;
    case FieldKind::Sprite: return static_cast<const Sprite*>(p)->name;
    }
    return nullptr;
}

// Fills `out` as it goes, so a bad third number leaves the first two already written. Callers that
// write into a live field therefore check the value against a scratch array first.
bool numbersToVec(const Json& v, int n, float* out, std::string* error) {
    if (!v.is_array() || static_cast<int>(v.size()) != n) {
        *error = "expected an array of " + std::to_string(n) + " numbers";
        return false;
    }
    for (int i = 0; i < n; ++i) {
        if (!v[i].is_number()) {
            *error = "expected an array of " + std::to_string(n) + " numbers";
            return false;
        }
        // Tested as a double, before narrowing: 1e39 is a finite double but lies beyond the
        // largest float (about 3.4e38), so it is refused instead of being converted.
        const double d = v[i].get<double>();
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
            *error = "number out of range";
            return false;
        }
        out[i] = static_cast<float>(d);
    }
    return true;
}

// Turns "#ff8000" into [1.0, 0.502, 0.0, 1.0]: each pair of digits is a byte divided by 255, so 80
// gives 128 / 255. On failure it sets no message and leaves `out` alone; the caller words the
// error.
bool hexColour(const std::string& s, Json* out) {
    // The length is settled first: with 7 or 9 characters the digits after '#' pair up exactly, so
    // s[k] below stays within the string.
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
    Json a = Json::array();
    for (size_t i = 1; i < s.size(); i += 2) {
        int value = 0;
        for (size_t k = i; k < i + 2; ++k) {
            const char c = s[k];
            int digit = 0;
            if (c >= '0' && c <= '9') digit = c - '0';
            else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
            else return false;
            value = value * 16 + digit;
        }
        a.push_back(value / 255.0);
    }
    // Six digits carry no alpha, so the colour is made opaque and four numbers come out either
    // way.
    if (a.size() == 3) a.push_back(1.0);
    *out = a;
    return true;
}

// Copying a JSON value is recursive, so only a value that has passed its shape check is copied:
// a hostile file or console line nested thousands deep is refused without being walked.
bool checkElementShape(FieldKind kind, const Json& v, Json* normalised, std::string* error);

// Runs the shape check, then fills `normalised` with either the replacement the check produced or
// a copy of `v`. On failure `normalised` is left as it was.
bool checkElement(FieldKind kind, const Json& v, Json* normalised, std::string* error) {
    Json out;
    if (!checkElementShape(kind, v, &out, error)) return false;
    if (out.is_discarded()) *normalised = v;
    else *normalised = std::move(out);
    return true;
}

bool checkElementShape(FieldKind kind, const Json& v, Json* normalised, std::string* error) {
    *normalised = Json(Json::value_t::discarded); // "keep the value as it is", unless replaced below
    float tmp[4] = {0, 0, 0, 0};
    switch (kind) {
    case FieldKind::Bool:
        if (v.is_boolean()) return true;
        *error = "expected true or false";
        return false;
    case FieldKind::Int:
        if (v.is_number_integer()) {
            // An unsigned value above INT64_MAX would turn negative when read as int64_t:
            // 18446744073709551615 would become -1 and pass the range test. Pinning it to
            // INT64_MAX makes that test refuse it.
            const int64_t i = v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)
                                  ? INT64_MAX
                                  : v.get<int64_t>();
            if (i >= std::numeric_limits<int32_t>::min() && i <= std::numeric_limits<int32_t>::max()) return true;
            *error = "integer out of the 32-bit range";
            return false;
        }
        if (v.is_number_float()) {
            const double d = v.get<double>();
            // A float is taken when it holds a whole number: 3.0 becomes 3, while 3.5 is refused.
            // The range is tested before the cast because converting an out-of-range double to an
            // integer is undefined.
            if (std::isfinite(d) && d == std::floor(d) && d >= std::numeric_limits<int32_t>::min() &&
                d <= std::numeric_limits<int32_t>::max()) {
                *normalised = static_cast<int32_t>(d);
                return true;
            }
        }
        *error = "expected a whole number";
        return false;
    case FieldKind::Float:
        if (v.is_number()) {
            const double d = v.get<double>();
            if (std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max()) return true;
            *error = "number out of range";
            return false;
        }
        *error = "expected a number";
        return false;
    case FieldKind::String:
        if (v.is_string()) return true;
        *error = "expected a string";
        return false;
    case FieldKind::Vec2: return numbersToVec(v, 2, tmp, error);
    case FieldKind::Vec3: return numbersToVec(v, 3, tmp, error);
    case FieldKind::Color:
        // A string that is not a hex colour falls through to the four-number check, which fails on
        // it and leads to the full colour message below.
        if (v.is_string() && hexColour(v.get<std::string>(), normalised)) return true;
        // Three numbers get an alpha of 1. They are taken from `tmp`, so they have already been
        // rounded to float.
        if (v.is_array() && v.size() == 3) {
            if (!numbersToVec(v, 3, tmp, error)) return false;
            *normalised = Json::array({tmp[0], tmp[1], tmp[2], 1.0});
            return true;
        }
        // On failure the general message of numbersToVec is replaced by one that lists every
        // accepted form.
        if (numbersToVec(v, 4, tmp, error)) return true;
        *error = "expected a colour: [r, g, b] or [r, g, b, a] (0 to 1) or \"#rrggbb\"";
        return false;
    case FieldKind::Object:
    case FieldKind::Component:
        // A plain string is accepted as it stands; whether it names an object is for the resolver
        // to say.
        if (v.is_null() || v.is_string()) return true;
        // A reference object holds "ref" (as written) or "$path" (compiled), optionally "$comp", and
        // nothing else, so nothing unchecked rides along into the copy.
        if (v.is_object() && (v.contains("ref") || v.contains("$path")) && v.size() <= 2) {
            // {"ref": "Ship", "$comp": "Sail"} passes. {"ref": "Ship", "x": 1} fails on its key
            // and ends at the general message below.
            bool plain = true;
            for (const auto& [key, value] : v.items())
                plain = plain && (key == "ref" || key == "$path" || key == "$comp") &&
                        (value.is_string() || (value.is_array() && key == "$path"));
            if (plain) return true;
        }
        // Reached once the test above has failed, to give a wrong type of 'ref' a more exact
        // message. contains() comes first because indexing a const object needs the key to exist.
        if (v.is_object() && v.contains("ref") && !v["ref"].is_string()) {
            *error = "'ref' must be a string";
            return false;
        }
        *error = "expected a reference: {\"ref\": \"name/child\"} or null";
        return false;
    case FieldKind::Template:
    case FieldKind::Sprite:
        if (v.is_string() || v.is_null()) {
            // Null is rewritten as a string so that writeElement can read a string without a case
            // for null.
            if (v.is_null()) *normalised = "";
            return true;
        }
        *error = std::string("expected a ") + (kind == FieldKind::Template ? "template" : "sprite") + " name";
        return false;
    }
    *error = "unsupported field kind";
    return false;
}

// Reads the normalised `v`, not `raw`: that is how "#ff8000" or 3.0 reach the typed reads below in
// the form they expect. When it returns false the target has not been changed.
bool writeElement(FieldKind kind, void* p, const Json& raw, const RefResolver& resolve, std::string* error) {
    Json v;
    if (!checkElement(kind, raw, &v, error)) return false;
    switch (kind) {
    case FieldKind::Bool: *static_cast<bool*>(p) = v.get<bool>(); return true;
    // The narrowing loses nothing, since checkElement has already held the value to the 32-bit
    // range.
    case FieldKind::Int: *static_cast<int32_t*>(p) = static_cast<int32_t>(v.get<int64_t>()); return true;
    case FieldKind::Float: *static_cast<float*>(p) = static_cast<float>(v.get<double>()); return true;
    case FieldKind::String: *static_cast<std::string*>(p) = v.get<std::string>(); return true;
    // This and the two vector cases below repeat a test that `v` has just passed, so they do not
    // stop halfway through the live vector.
    case FieldKind::Vec2: return numbersToVec(v, 2, &static_cast<glm::vec2*>(p)->x, error);
    case FieldKind::Vec3: return numbersToVec(v, 3, &static_cast<glm::vec3*>(p)->x, error);
    case FieldKind::Color: return numbersToVec(v, 4, &static_cast<glm::vec4*>(p)->x, error);
    case FieldKind::Object: {
        ObjectRef target;
        // Null skips the resolver and stores an empty reference. The result goes into a local
        // first, so a failed lookup keeps the old one.
        if (!v.is_null() && !resolve(v, &target, error)) return false;
        *static_cast<ObjectRef*>(p) = target;
        return true;
    }
    // Finding the component takes the field's componentType, which is not passed in here.
    case FieldKind::Component:
        *error = "component references are written by writeField";
        return false;
    case FieldKind::Template: static_cast<TemplateRef*>(p)->name = v.get<std::string>(); return true;
    case FieldKind::Sprite: static_cast<Sprite*>(p)->name = v.get<std::string>(); return true;
    }
    return false;
}

// Builds the new list aside and moves it in once every entry has passed, so a bad entry leaves the
// field's old list whole. `E` must be the element type that belongs to `kind`, because `p` is cast
// on that basis alone, and the caller must have checked that `v` is an array.
template <class E>
bool writeArray(void* p, FieldKind kind, const Json& v, const RefResolver& resolve, std::string* error) {
    auto& vec = *static_cast<std::vector<E>*>(p);
    std::vector<E> out;
    out.reserve(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        E element{}; // a local, not out[i]: std::vector<bool> has no addressable elements
        // Entries count from 0 in the message: a number as the second of a string list gives
        // "entry 1: expected a string".
        if (!writeElement(kind, &element, v[i], resolve, error)) {
            *error = "entry " + std::to_string(i) + ": " + *error;
            return false;
        }
        out.push_back(std::move(element));
    }
    vec = std::move(out);
    return true;
}

template <class E>
Json readArray(const void* p, FieldKind kind) {
    const auto& vec = *static_cast<const std::vector<E>*>(p);
    Json a = Json::array();
    // For bool the vector yields values, not references; `e` then binds to a temporary bool that
    // lives through the loop step, so its address is still good for elementToJson.
    for (const E& e : vec) a.push_back(elementToJson(kind, &e));
    return a;
}

} // namespace

const char* fieldKindName(FieldKind kind) {
    switch (kind) {
    case FieldKind::Bool: return "bool";
    case FieldKind::Int: return "int";
    case FieldKind::Float: return "float";
    case FieldKind::String: return "string";
    case FieldKind::Vec2: return "vec2";
    case FieldKind::Vec3: return "vec3";
    case FieldKind::Color: return "color";
    case FieldKind::Object: return "object";
    case FieldKind::Component: return "component";
    case FieldKind::Template: return "template";
    case FieldKind::Sprite: return "sprite";
    }
    return "?";
}

// Brings an argument to the exact type that `kind` names, using the same checks as fields. An
// argument for ArgKind::None is ignored and becomes null.
bool convertArg(const Json& in, ArgKind kind, Json* out, std::string* error) {
    switch (kind) {
    case ArgKind::None:
        *out = nullptr;
        return true;
    case ArgKind::String:
        if (in.is_string()) {
            *out = in;
            return true;
        }
        *error = "expected a string argument";
        return false;
    case ArgKind::Int: {
        FieldInfo f;
        f.kind = FieldKind::Int;
        Json n;
        if (in.is_string()) {
            *error = "expected a whole number argument";
            return false;
        }
        // `n` is the normalised value, so an argument of 3.0 arrives as 3.
        if (!checkElement(FieldKind::Int, in, &n, error)) return false;
        *out = static_cast<int32_t>(n.get<int64_t>());
        return true;
    }
    case ArgKind::Float: {
        Json n;
        // Every failure gets this one message, an out-of-range number included.
        if (!checkElement(FieldKind::Float, in, &n, error)) {
            *error = "expected a number argument";
            return false;
        }
        *out = static_cast<float>(n.get<double>());
        return true;
    }
    }
    return false;
}

// field.address yields an untyped pointer, so field.kind and field.array must describe the member
// truly: they alone choose the cast. A new kind needs its case here, in elementToJson and in the
// write path.
Json readField(Component& component, const FieldInfo& field) {
    void* p = field.address(component);
    if (!field.array) return elementToJson(field.kind, p);
    switch (field.kind) {
    case FieldKind::Bool: return readArray<bool>(p, field.kind);
    case FieldKind::Int: return readArray<int32_t>(p, field.kind);
    case FieldKind::Float: return readArray<float>(p, field.kind);
    case FieldKind::String: return readArray<std::string>(p, field.kind);
    case FieldKind::Vec2: return readArray<glm::vec2>(p, field.kind);
    case FieldKind::Vec3: return readArray<glm::vec3>(p, field.kind);
    case FieldKind::Color: return readArray<glm::vec4>(p, field.kind);
    case FieldKind::Object: return readArray<ObjectRef>(p, field.kind);
    case FieldKind::Template: return readArray<TemplateRef>(p, field.kind);
    case FieldKind::Sprite: return readArray<Sprite>(p, field.kind);
    case FieldKind::Component: return nullptr;
    }
    return nullptr;
}

// Single component references are handled here and everything else goes on to writeElement or
// writeArray. The value is checked, resolved to an object, and then narrowed to one component of
// it.
bool writeField(Component& component, const FieldInfo& field, const Json& value, const RefResolver& resolve,
                std::string* error) {
    void* p = field.address(component);
    if (field.kind == FieldKind::Component && !field.array) {
        auto* ref = static_cast<CompRefBase*>(p);
        ObjectRef target;
        Json v;
        if (!checkElement(field.kind, value, &v, error)) return false;
        if (!v.is_null() && !resolve(v, &target, error)) return false;
        // Covers null as well as a resolver that succeeds with an absent object; both leave the
        // reference as if newly constructed.
        if (!target) {
            ref->assign(ObjectRef(), 0);
            return true;
        }
        // Takes the first live component registered under exactly that name; a derived type does
        // not match. Its uid is stored, so the reference stays with this component even if another
        // of the type is attached later.
        Component* c = target->getComponent(field.componentType);
        if (!c) {
            *error = "object '" + target->name() + "' has no " + field.componentType;
            return false;
        }
        ref->assign(target, c->uid());
        return true;
    }
    if (!field.array) return writeElement(field.kind, p, value, resolve, error);
    if (!value.is_array()) {
        *error = "expected an array";
        return false;
    }
    switch (field.kind) {
    case FieldKind::Bool: return writeArray<bool>(p, field.kind, value, resolve, error);
    case FieldKind::Int: return writeArray<int32_t>(p, field.kind, value, resolve, error);
    case FieldKind::Float: return writeArray<float>(p, field.kind, value, resolve, error);
    case FieldKind::String: return writeArray<std::string>(p, field.kind, value, resolve, error);
    case FieldKind::Vec2: return writeArray<glm::vec2>(p, field.kind, value, resolve, error);
    case FieldKind::Vec3: return writeArray<glm::vec3>(p, field.kind, value, resolve, error);
    case FieldKind::Color: return writeArray<glm::vec4>(p, field.kind, value, resolve, error);
    case FieldKind::Object: return writeArray<ObjectRef>(p, field.kind, value, resolve, error);
    case FieldKind::Template: return writeArray<TemplateRef>(p, field.kind, value, resolve, error);
    case FieldKind::Sprite: return writeArray<Sprite>(p, field.kind, value, resolve, error);
    case FieldKind::Component: break;
    }
    *error = "arrays of component references are not supported";
    return false;
}

// Checks form only: a reference or a template name may pass here and still lead nowhere. For
// arrays each entry is normalised separately, so ["#ffffff", [0, 0, 0]] becomes two lists of four
// numbers, and `normalised` is set only when all entries pass.
bool checkFieldValue(const FieldInfo& field, const Json& value, Json* normalised, std::string* error) {
    if (!field.array) return checkElement(field.kind, value, normalised, error);
    if (!value.is_array()) {
        *error = "expected an array";
        return false;
    }
    Json out = Json::array();
    for (size_t i = 0; i < value.size(); ++i) {
        Json n;
        if (!checkElement(field.kind, value[i], &n, error)) {
            *error = "entry " + std::to_string(i) + ": " + *error;
            return false;
        }
        out.push_back(n);
    }
    *normalised = out;
    return true;
}

} // namespace eng
