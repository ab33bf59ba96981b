/*
 * Turns names into a call in stages: object, component, declared operation, converted argument,
 * then the invoke. Each stage that fails writes the error and returns before anything has run on
 * the component, so error must not be null, while result may be.
 */
#include "engine/core/operations.h"

#include "engine/core/game_object.h"

#include <fmt/format.h>

namespace eng {

bool callOperation(ObjectRef target, std::string_view componentType, std::string_view op, const Json& arg,
                   Json* result, std::string* error) {
    GameObject* g = target.get();
    if (!g) {
        *error = "no such object";
        return false;
    }
    Component* c = g->getComponent(componentType);
    if (!c || !c->type()) {
        *error = fmt::format("object '{}' has no component '{}'", g->name(), componentType);
        return false;
    }
    const OpInfo* info = c->type()->op(op);
    if (!info) {
        *error = fmt::format("'{}' has no callable operation '{}'", componentType, op);
        return false;
    }
    Json converted;
    // An operation without an argument gets JSON null whatever the caller passed, so a stray
    // argument is no error.
    if (info->arg == ArgKind::None) {
        converted = nullptr;
    } else if (!convertArg(arg, info->arg, &converted, error)) {
        *error = fmt::format("{}.{}: {}", componentType, op, *error);
        return false;
    }
    Json r = info->invoke(*c, converted);
    if (result) *result = std::move(r);
    return true;
}

} // namespace eng
