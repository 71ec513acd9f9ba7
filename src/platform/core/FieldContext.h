#pragma once
// What a field reader may ask of whoever is filling the fields (the scene
// loader, a template copy, a test): references to objects, components and assets,
// and where to report a bad value.
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/FieldLimits.h"

namespace quorvel {

class SceneObject;
class Component;
struct TypeInfo;

class FieldContext {
public:
    virtual ~FieldContext() = default;
    // "#id" → the object; nullptr after reporting an error.
    virtual SceneObject* resolveObject(std::string_view reference);
    // "#id" or "#id/Type" → a component of (or derived from) `type`; nullptr after reporting.
    virtual Component* resolveComponent(std::string_view reference, const TypeInfo& type);
    // "kind:name" assets ("template", "clip", "mat", "tex", "anim", ...): a shared handle
    // whose real type the kind decides; nullptr after reporting.
    virtual std::shared_ptr<const void> resolveAsset(std::string_view kind, std::string_view name);
    // Reports a bad value of the field being read.
    virtual void error(std::string message);

    std::string lastError;
    // The largest list the field being read may hold (its FieldSize, or the default).
    std::size_t maxEntries = kMaxListEntries;
};

}  // namespace quorvel
