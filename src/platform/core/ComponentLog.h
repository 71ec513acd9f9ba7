#pragma once
// The one error line of a component guard: "error: <object path> <Type>.<op>: <message>".
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace quorvel {

template <class... Parts>
void componentError(const Component& c, std::string_view op, const Parts&... parts) {
    logError(c.object().path(), " ", c.typeName(), ".", op, ": ", parts...);
}

}  // namespace quorvel
