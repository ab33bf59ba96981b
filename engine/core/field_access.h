#pragma once
#include "engine/core/type_info.h"

#include <functional>
#include <string>

namespace eng {

// Turns a reference value into an object. Content uses compiled paths ({"$path": [...]}), the console
// uses object names; each caller supplies the way.
using RefResolver = std::function<bool(const Json& value, ObjectRef* out, std::string* error)>;

// The field's value as JSON: numbers, strings, booleans, arrays for vectors and colours, the object's
// name for a reference (null when absent), the template or sprite name.
Json readField(Component& component, const FieldInfo& field);

// Writes a JSON value into the field after checking its shape; false with `error` on a mismatch.
bool writeField(Component& component, const FieldInfo& field, const Json& value, const RefResolver& resolve,
                std::string* error);

// Checks a value's shape for a field kind without writing it (content compilation). Colours given as
// "#rrggbb" or "#rrggbbaa" are normalised to four numbers in `normalised`.
bool checkFieldValue(const FieldInfo& field, const Json& value, Json* normalised, std::string* error);

} // namespace eng
