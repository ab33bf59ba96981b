#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"
#include "engine/core/world_pass.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {

// Every component type the content may name, with its fields and operations. Filled once at start-up
// by explicit registration calls (engine types, then game types); read-only afterwards, so several
// worlds may share one registry.
class TypeRegistry {
public:
    // T provides `static constexpr const char* kTypeName` and `static void describe(Describer<T>&)`.
    template <class T>
    void add() {
        auto info = std::make_unique<TypeInfo>();
        info->name = T::kTypeName;
        info->make = [] { return std::make_unique<T>(); };
        info->classKey = eng::classKey<T>();
        info->hearsVisibility = overridesVisibility<T>();
        Describer<T> d(*info);
        T::describe(d);
        types_[info->name] = std::move(info);
    }

    const TypeInfo* find(std::string_view name) const;
    std::vector<std::string> names() const;

    // Every world built on this registry makes one pass with `make` (given the world under construction)
    // and runs it; passes run in registration order.
    using MakePass = std::function<std::unique_ptr<WorldPass>(World&)>;
    void addWorldPass(MakePass make) { passes_.push_back(std::move(make)); }
    const std::vector<MakePass>& worldPasses() const { return passes_; }

private:
    // Whether T (or a base between it and Behaviour) declares its own onVisible or onInvisible: an
    // inherited one names Behaviour's member, and the member pointer's type says so.
    template <class T>
    static constexpr bool overridesVisibility() {
        if constexpr (std::is_base_of_v<Behaviour, T>) {
            using Inherited = void (Behaviour::*)();
            return !std::is_same_v<decltype(&T::onVisible), Inherited> ||
                   !std::is_same_v<decltype(&T::onInvisible), Inherited>;
        } else {
            return false;
        }
    }

    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> types_; // by type name
    std::vector<MakePass> passes_;                                         // registration order
};

// Registers the engine's own components (renderers, interface widgets, colliders, ...) and the passes
// they need. Defined with the engine's top (engine/engine_types.cpp), which sees every layer.
void registerEngineTypes(TypeRegistry& registry);

} // namespace eng
