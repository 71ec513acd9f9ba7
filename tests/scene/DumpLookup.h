#pragma once
// Reading objects and fields back from a state dump in tests.
#include <string>

#include "platform/core/FieldCodec.h"

namespace quorvel::test {

inline const Json* dumpedObject(const Json& dump, const std::string& path) {
    for (const auto& o : dump["objects"])
        if (o["path"] == path) return &o;
    return nullptr;
}

// The field's dumped value, or a string saying what is missing.
inline Json dumpedField(const Json& dump, const std::string& path, const std::string& type, const std::string& field) {
    const Json* o = dumpedObject(dump, path);
    if (!o) return "<no object " + path + ">";
    for (const auto& c : (*o)["components"])
        if (c["type"] == type) return c["fields"].contains(field) ? c["fields"][field] : Json("<no field>");
    return "<no component " + type + ">";
}

}  // namespace quorvel::test
