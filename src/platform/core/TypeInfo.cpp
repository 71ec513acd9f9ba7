/*
 * Finds component types, fields and operations by name, and turns values and limits into text for
 * error messages. Type records form a chain through their base pointers: lookups start at the
 * derived end and climb, while allFields lists from the root down. The registry stores bare
 * pointers, so a registered record must live as long as the registry is used.
 */
#include "platform/core/TypeInfo.h"

#include <cstdlib>

#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace quorvel {

const char* opArgKindName(OpArgKind kind) {
    switch (kind) {
        case OpArgKind::None: return "no argument";
        case OpArgKind::Int: return "an int";
        case OpArgKind::Float: return "a float";
        case OpArgKind::String: return "a string";
    }
    // The switch has no default, so a compiler can warn about a missed kind; this serves values
    // outside the enum.
    return "?";
}

std::string opArgText(const OpArg& arg) {
    switch (kindOf(arg)) {
        case OpArgKind::None: return "";
        case OpArgKind::Int: return std::to_string(std::get<int>(arg));
        case OpArgKind::Float: return logText(std::get<float>(arg));
        case OpArgKind::String: return "\"" + std::get<std::string>(arg) + "\"";
    }
    return "";
}

void CheckContext::error(std::string message) {
    errors.push_back(file + ": " + objectPath + ": " + std::move(message));
}

// The most derived type wins: a field declared there hides a base field of the same name.
const FieldInfo* TypeInfo::findField(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& f : t->fields)
            if (f.name == n) return &f;
    return nullptr;
}

const OpInfo* TypeInfo::findOp(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& o : t->ops)
            if (o.name == n) return &o;
    return nullptr;
}

// Compares addresses, not names, so it relies on a single record per class. A type counts as
// itself.
bool TypeInfo::isA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

// A name declared in both base and derived type appears twice here, unlike in findField. The
// pointers lead into the fields vectors, so adding a field later may invalidate them.
std::vector<const FieldInfo*> TypeInfo::allFields() const {
    std::vector<const FieldInfo*> out;
    if (base) out = base->allFields();
    for (const auto& f : fields) out.push_back(&f);
    return out;
}

TypeRegistry& TypeRegistry::get() {
    // Built on the first call, so registrars that run during static initialisation find it ready.
    static TypeRegistry registry;
    return registry;
}

// A second type with the same name replaces the first.
void TypeRegistry::add(const TypeInfo* info) { byName_[info->name] = info; }

const TypeInfo* TypeRegistry::find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::all() const {
    std::vector<const TypeInfo*> out;
    for (const auto& [name, info] : byName_) out.push_back(info);
    // Hash map order is arbitrary; sorting by name makes the result repeatable.
    std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->name < b->name; });
    return out;
}

// ---- field helpers ----

double shortestDouble(float v) {
    // Goes through the shortest text that reads back as the same float: 0.1f gives "0.1" and so
    // the double 0.1, where a plain cast gives 0.10000000149.
    const std::string text = fmt::format("{}", v);
    return std::strtod(text.c_str(), nullptr);
}

std::string jsonTypeName(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "an integer";
        case Json::value_t::number_float: return "a number";
        case Json::value_t::string: return "a string";
        case Json::value_t::array: return "an array";
        case Json::value_t::object: return "an object";
        default: return "a value";
    }
}

std::string textLimitError(std::size_t bytes) {
    // An empty result means the size is allowed; exactly kMaxTextBytes still passes.
    if (bytes <= kMaxTextBytes) return {};
    return "text of " + std::to_string(bytes) + " bytes, over the limit of " + std::to_string(kMaxTextBytes);
}

std::string outsideRange(double value, FieldRange range) {
    return fmt::format("{} is outside {}..{}", value, range.min, range.max);
}

std::string objectPathOf(const SceneObject& object) { return object.path(); }

std::string pathOfComponentOwner(const Component& component) { return component.object().path(); }

const TypeInfo& typeInfoOf(const Component& component) { return component.typeInfo(); }

SceneObject* FieldContext::resolveObject(std::string_view reference) {
    error("cannot resolve object reference \"" + std::string(reference) + "\" here");
    return nullptr;
}

Component* FieldContext::resolveComponent(std::string_view reference, const TypeInfo& type) {
    error("cannot resolve " + type.name + " reference \"" + std::string(reference) + "\" here");
    return nullptr;
}

std::shared_ptr<const void> FieldContext::resolveAsset(std::string_view kind, std::string_view name) {
    error("no asset loader for \"" + std::string(kind) + ":" + std::string(name) + "\"");
    return nullptr;
}

// Keeps just the latest message, whereas CheckContext::error collects them.
void FieldContext::error(std::string message) { lastError = std::move(message); }

}  // namespace quorvel
