#pragma once
#include "engine/core/handle.h"
#include "engine/core/types.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace eng {

using Json = nlohmann::json;

// What a declared field holds. One declaration per behaviour serves the JSON loader, template copying
// and the console.
enum class FieldKind { Bool, Int, Float, String, Vec2, Vec3, Color, Object, Component, Template, Sprite };
const char* fieldKindName(FieldKind kind);

// Argument of a callable operation (the ones buttons, the console and other behaviours call).
enum class ArgKind { None, String, Int, Float };

struct FieldInfo {
    std::string name;                           // as written in content and console paths
    FieldKind kind = FieldKind::Int;            // element kind
    bool array = false;                         // std::vector of the element kind
    std::string componentType;                  // for FieldKind::Component: the referenced component's type name
    std::function<void*(Component&)> address;   // the member inside a component of the declaring type
};

struct OpInfo {
    std::string name;                                          // operation name
    ArgKind arg = ArgKind::None;                               // its single argument, if any
    std::function<Json(Component&, const Json& arg)> invoke;   // calls it; returns its result or null
};

class TypeInfo {
public:
    std::string name;                                  // type name as written in content ("Controll")
    std::function<std::unique_ptr<Component>()> make;  // default-constructed instance
    std::vector<FieldInfo> fields;                     // declaration order
    std::vector<OpInfo> ops;                           // declaration order
    const void* classKey = nullptr;                    // eng::classKey<the registered class>()
    bool hearsVisibility = false; // a behaviour overriding onVisible or onInvisible: the visibility
                                  // pass tests only the renderers of objects that carry one

    const FieldInfo* field(std::string_view n) const;
    const OpInfo* op(std::string_view n) const;
};

// Compile-time mapping from a member's C++ type to its field kind.
template <class M> struct FieldTraits; // only the kinds below may be declared as fields
template <> struct FieldTraits<bool> { static constexpr FieldKind kind = FieldKind::Bool; };
template <> struct FieldTraits<int32_t> { static constexpr FieldKind kind = FieldKind::Int; };
template <> struct FieldTraits<float> { static constexpr FieldKind kind = FieldKind::Float; };
template <> struct FieldTraits<std::string> { static constexpr FieldKind kind = FieldKind::String; };
template <> struct FieldTraits<glm::vec2> { static constexpr FieldKind kind = FieldKind::Vec2; };
template <> struct FieldTraits<glm::vec3> { static constexpr FieldKind kind = FieldKind::Vec3; };
template <> struct FieldTraits<glm::vec4> { static constexpr FieldKind kind = FieldKind::Color; };
template <> struct FieldTraits<ObjectRef> { static constexpr FieldKind kind = FieldKind::Object; };
template <> struct FieldTraits<TemplateRef> { static constexpr FieldKind kind = FieldKind::Template; };
template <> struct FieldTraits<Sprite> { static constexpr FieldKind kind = FieldKind::Sprite; };
template <class T> struct FieldTraits<CompRef<T>> { static constexpr FieldKind kind = FieldKind::Component; };

template <class M> struct IsVector : std::false_type {};
template <class E> struct IsVector<std::vector<E>> : std::true_type { using Elem = E; };

template <class R> struct ArgTraits;
template <> struct ArgTraits<std::string> { static constexpr ArgKind kind = ArgKind::String; };
template <> struct ArgTraits<const std::string&> { static constexpr ArgKind kind = ArgKind::String; };
template <> struct ArgTraits<int32_t> { static constexpr ArgKind kind = ArgKind::Int; };
template <> struct ArgTraits<float> { static constexpr ArgKind kind = ArgKind::Float; };

// Converts a console / button argument to the operation's C++ argument type. Integers accept whole
// numbers only; strings accept any JSON string (numbers are rejected so a typo does not pass silently).
bool convertArg(const Json& in, ArgKind kind, Json* out, std::string* error);

template <class T>
class Describer {
public:
    explicit Describer(TypeInfo& info) : info_(info) {}

    // `member` may belong to a base class of T (colliders share isTrigger and center).
    template <class M, class B>
    Describer& field(const char* name, M B::*member) {
        static_assert(std::is_base_of_v<B, T>, "field of another class");
        FieldInfo f;
        f.name = name;
        if constexpr (IsVector<M>::value) {
            using E = typename IsVector<M>::Elem;
            f.kind = FieldTraits<E>::kind;
            f.array = true;
            static_assert(FieldTraits<E>::kind != FieldKind::Component, "arrays of component references are not supported");
        } else {
            f.kind = FieldTraits<M>::kind;
            if constexpr (FieldTraits<M>::kind == FieldKind::Component) f.componentType = M::element_type::kTypeName;
        }
        f.address = [member](Component& c) -> void* {
            auto& m = static_cast<T&>(c).*member;
            if constexpr (IsVector<M>::value) {
                return &m;
            } else if constexpr (FieldTraits<M>::kind == FieldKind::Component) {
                return static_cast<CompRefBase*>(&m); // read and written through the untyped base
            } else {
                return &m;
            }
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    template <class R, class B>
    Describer& op(const char* name, R (B::*fn)()) {
        static_assert(std::is_base_of_v<B, T>, "operation of another class");
        OpInfo o;
        o.name = name;
        o.arg = ArgKind::None;
        o.invoke = [fn](Component& c, const Json&) -> Json {
            if constexpr (std::is_void_v<R>) {
                (static_cast<T&>(c).*fn)();
                return nullptr;
            } else {
                return Json((static_cast<T&>(c).*fn)());
            }
        };
        info_.ops.push_back(std::move(o));
        return *this;
    }

    template <class R, class A, class B>
    Describer& op(const char* name, R (B::*fn)(A)) {
        static_assert(std::is_base_of_v<B, T>, "operation of another class");
        using Plain = std::remove_cvref_t<A>;
        OpInfo o;
        o.name = name;
        o.arg = ArgTraits<A>::kind;
        o.invoke = [fn](Component& c, const Json& arg) -> Json {
            Plain value = arg.get<Plain>();
            if constexpr (std::is_void_v<R>) {
                (static_cast<T&>(c).*fn)(value);
                return nullptr;
            } else {
                return Json((static_cast<T&>(c).*fn)(value));
            }
        };
        info_.ops.push_back(std::move(o));
        return *this;
    }

private:
    TypeInfo& info_; // the description being filled
};

} // namespace eng
