#pragma once
#include "engine/core/type_info.h"

#include <string>

namespace eng {

// Calls a declared operation on the first component of `componentType` on `target`. The argument
// is converted to what the operation takes (a string, whole number or number; ignored for none).
// False with `error` when the object, component or operation is missing or the argument does not fit.
bool callOperation(ObjectRef target, std::string_view componentType, std::string_view op, const Json& arg,
                   Json* result, std::string* error);

} // namespace eng
