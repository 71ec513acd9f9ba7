#pragma once
// The registry of component types: each class lists, in its static describe(),
// its fields (for scene files and state dumps), its by-name operations and its
// data checks. Buttons, clip events, delayed calls and routines started by
// name all go through it.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/FieldCodec.h"
#include "platform/core/OpArg.h"

namespace quorvel {

class Component;
class Routine;
class SceneObject;

struct FieldInfo {
    std::string name;
    // Reads the field from scene data; false with an error in ctx on a bad value.
    std::function<bool(Component&, const Json&, FieldContext&)> read;
    std::function<Json(const Component&)> write;
    // Run-time state (what plays, which state): written to dumps; reading it changes
    // nothing, so copies pass it through. Scene loaders may refuse it in files.
    bool runtime = false;
};

struct OpInfo {
    std::string name;
    OpArgKind arg = OpArgKind::None;
    bool isRoutine = false;
    std::function<void(Component&, const OpArg&)> call;        // plain operations
    std::function<Routine(Component&, const OpArg&)> routine;  // routines
};

// A data check run by `--check` after a scene is built; it reports through ctx.
struct CheckContext {
    std::string file;
    std::string objectPath;
    std::vector<std::string> errors;
    void error(std::string message);
};
using CheckFn = std::function<void(const Component&, CheckContext&)>;
// A check over the whole scene a component was built in, given every object the scene's
// data made (template copies too; not the nodes a model brings); the loader and --check run
// it once every object and field of a scene file is in.
using SceneObjects = std::vector<const SceneObject*>;
using SceneCheckFn = std::function<void(const Component&, const SceneObjects& objects, CheckContext&)>;

// An animation parameter a component writes by name on an animation controller, with
// the kind it writes it as (the controller file's parameter types).
enum class AnimParamKind { Float, Int, Bool, Trigger };
struct AnimParamWrite {
    const char* name;
    AnimParamKind kind;
};

struct TypeInfo {
    std::string name;
    const TypeInfo* base = nullptr;
    std::function<std::unique_ptr<Component>()> create;  // null for abstract types
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
    std::vector<CheckFn> checks;
    // Checks the scene loader also runs once a component's fields are read: data that
    // would make the component misbehave (a mesh index past its vertices) stops the load.
    std::vector<CheckFn> loadChecks;
    std::vector<SceneCheckFn> sceneChecks;
    // The parameters this type writes, and where: the controller on its own object, or
    // (`animWritesOnObjectOf` set) on the object of the nearest component of that type at
    // or above its own, or (`animWritesFirstBelow`) through a reference field the component
    // fills before its first frame with the first controller at or below its own object.
    // The controller's load check holds the controller to this list.
    std::vector<AnimParamWrite> animWrites;
    std::string animWritesOnObjectOf;
    bool animWritesFirstBelow = false;

    const FieldInfo* findField(std::string_view n) const;
    const OpInfo* findOp(std::string_view n) const;
    bool isA(const TypeInfo& other) const;
    // Fields of this type and its bases, base fields first.
    std::vector<const FieldInfo*> allFields() const;
};

class TypeRegistry {
public:
    static TypeRegistry& get();
    void add(const TypeInfo* info);
    const TypeInfo* find(std::string_view name) const;
    std::vector<const TypeInfo*> all() const;

private:
    // Looked up by the scene file's own text, without building a string per component.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    std::unordered_map<std::string, const TypeInfo*, NameHash, std::equal_to<>> byName_;
};

// "200000 is outside 0..100000".
std::string outsideRange(double value, FieldRange range);

// The builder handed to describe(). C is the component class.
template <class C>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class T>
    TypeBuilder& field(std::string name, T C::*member) {
        info_.fields.push_back(FieldInfo{
            name,
            [member](Component& c, const Json& j, FieldContext& ctx) {
                return FieldCodec<T>::read(static_cast<C&>(c).*member, j, ctx);
            },
            [member](const Component& c) { return FieldCodec<T>::write(static_cast<const C&>(c).*member); },
            false});
        return *this;
    }

    // A number field that scene data may set only within `range`; outside it the field keeps its value.
    template <class T>
    TypeBuilder& field(std::string name, T C::*member, FieldRange range) {
        static_assert(std::is_arithmetic_v<T>, "a range needs a number field");
        info_.fields.push_back(FieldInfo{
            name,
            [member, range](Component& c, const Json& j, FieldContext& ctx) {
                T value{};
                if (!FieldCodec<T>::read(value, j, ctx)) return false;
                double d = static_cast<double>(value);
                if constexpr (std::is_floating_point_v<T>) d = shortestDouble(value);  // 1e12f reads "1000000000000"
                if (!(d >= range.min && d <= range.max)) return ctx.error(outsideRange(d, range)), false;
                static_cast<C&>(c).*member = value;
                return true;
            },
            [member](const Component& c) { return FieldCodec<T>::write(static_cast<const C&>(c).*member); },
            false});
        return *this;
    }

    // A list field with its own largest size (other lists take kMaxListEntries).
    template <class T>
    TypeBuilder& field(std::string name, std::vector<T> C::*member, FieldSize size) {
        info_.fields.push_back(FieldInfo{
            name,
            [member, size](Component& c, const Json& j, FieldContext& ctx) {
                const std::size_t outer = ctx.maxEntries;
                ctx.maxEntries = size.maxEntries;
                const bool ok = FieldCodec<std::vector<T>>::read(static_cast<C&>(c).*member, j, ctx);
                ctx.maxEntries = outer;
                return ok;
            },
            [member](const Component& c) { return FieldCodec<std::vector<T>>::write(static_cast<const C&>(c).*member); },
            false});
        return *this;
    }

    TypeBuilder& op(std::string name, void (C::*fn)()) {
        info_.ops.push_back(OpInfo{name, OpArgKind::None, false,
                                   [fn](Component& c, const OpArg&) { (static_cast<C&>(c).*fn)(); }, {}});
        return *this;
    }
    TypeBuilder& op(std::string name, void (C::*fn)(int)) {
        info_.ops.push_back(OpInfo{name, OpArgKind::Int, false,
                                   [fn](Component& c, const OpArg& a) { (static_cast<C&>(c).*fn)(std::get<int>(a)); },
                                   {}});
        return *this;
    }
    TypeBuilder& op(std::string name, void (C::*fn)(float)) {
        info_.ops.push_back(OpInfo{name, OpArgKind::Float, false,
                                   [fn](Component& c, const OpArg& a) { (static_cast<C&>(c).*fn)(std::get<float>(a)); },
                                   {}});
        return *this;
    }
    TypeBuilder& op(std::string name, void (C::*fn)(std::string)) {
        info_.ops.push_back(OpInfo{
            name, OpArgKind::String, false,
            [fn](Component& c, const OpArg& a) { (static_cast<C&>(c).*fn)(std::get<std::string>(a)); }, {}});
        return *this;
    }
    // Free functions taking the component, for operations whose by-name form
    // differs from the C++ call (defaults filled in, overloads picked).
    TypeBuilder& op(std::string name, void (*fn)(C&)) {
        info_.ops.push_back(OpInfo{name, OpArgKind::None, false,
                                   [fn](Component& c, const OpArg&) { fn(static_cast<C&>(c)); }, {}});
        return *this;
    }
    TypeBuilder& op(std::string name, void (*fn)(C&, int)) {
        info_.ops.push_back(OpInfo{name, OpArgKind::Int, false,
                                   [fn](Component& c, const OpArg& a) { fn(static_cast<C&>(c), std::get<int>(a)); },
                                   {}});
        return *this;
    }
    TypeBuilder& op(std::string name, void (*fn)(C&, std::string)) {
        info_.ops.push_back(OpInfo{
            name, OpArgKind::String, false,
            [fn](Component& c, const OpArg& a) { fn(static_cast<C&>(c), std::get<std::string>(a)); }, {}});
        return *this;
    }
    TypeBuilder& op(std::string name, Routine (C::*fn)()) {
        info_.ops.push_back(OpInfo{name, OpArgKind::None, true, {},
                                   [fn](Component& c, const OpArg&) { return (static_cast<C&>(c).*fn)(); }});
        return *this;
    }
    TypeBuilder& op(std::string name, Routine (C::*fn)(int)) {
        info_.ops.push_back(OpInfo{name, OpArgKind::Int, true, {}, [fn](Component& c, const OpArg& a) {
                                       return (static_cast<C&>(c).*fn)(std::get<int>(a));
                                   }});
        return *this;
    }
    TypeBuilder& op(std::string name, Routine (C::*fn)(std::string)) {
        info_.ops.push_back(OpInfo{name, OpArgKind::String, true, {}, [fn](Component& c, const OpArg& a) {
                                       return (static_cast<C&>(c).*fn)(std::get<std::string>(a));
                                   }});
        return *this;
    }

    // Run-time state shown in state dumps (FieldInfo::runtime); reading it is a no-op.
    TypeBuilder& state(std::string name, std::function<Json(const C&)> get) {
        info_.fields.push_back(FieldInfo{name, [](Component&, const Json&, FieldContext&) { return true; },
                                         [get](const Component& c) { return get(static_cast<const C&>(c)); }, true});
        return *this;
    }

    TypeBuilder& check(std::function<void(const C&, CheckContext&)> fn) {
        info_.checks.push_back([fn](const Component& c, CheckContext& ctx) { fn(static_cast<const C&>(c), ctx); });
        return *this;
    }
    // A check that --check runs and that also rejects a scene or template copy at load.
    TypeBuilder& loadCheck(std::function<void(const C&, CheckContext&)> fn) {
        CheckFn wrapped = [fn](const Component& c, CheckContext& ctx) { fn(static_cast<const C&>(c), ctx); };
        info_.checks.push_back(wrapped);
        info_.loadChecks.push_back(std::move(wrapped));
        return *this;
    }

    // A check over the whole scene (SceneCheckFn); a failure stops the scene's load.
    TypeBuilder& sceneCheck(std::function<void(const C&, const SceneObjects& objects, CheckContext&)> fn) {
        info_.sceneChecks.push_back([fn](const Component& c, const SceneObjects& objects, CheckContext& ctx) {
            fn(static_cast<const C&>(c), objects, ctx);
        });
        return *this;
    }
    // The animation parameters the component writes (TypeInfo::animWrites): the list the
    // code writes from, so the check and the writes cannot drift apart.
    template <std::size_t N>
    TypeBuilder& writesAnimParameters(const AnimParamWrite (&params)[N], std::string onObjectOf = {}) {
        info_.animWrites.assign(params, params + N);
        info_.animWritesOnObjectOf = std::move(onObjectOf);
        return *this;
    }
    // Writes through a reference field that the component fills, before its first frame, with
    // the first controller at or below its own object (getComponentInChildren).
    template <std::size_t N>
    TypeBuilder& writesAnimParametersFirstBelow(const AnimParamWrite (&params)[N]) {
        writesAnimParameters(params);
        info_.animWritesFirstBelow = true;
        return *this;
    }

private:
    TypeInfo& info_;
};

namespace detail {
template <class C>
TypeInfo buildTypeInfo(const char* name, const TypeInfo* base) {
    TypeInfo info;
    info.name = name;
    info.base = base;
    if constexpr (!std::is_abstract_v<C> && std::is_default_constructible_v<C>)
        info.create = [] { return std::unique_ptr<Component>(new C()); };
    TypeBuilder<C> builder(info);
    C::describe(builder);
    return info;
}
struct TypeRegistrar {
    explicit TypeRegistrar(const TypeInfo* info) { TypeRegistry::get().add(info); }
};
}  // namespace detail

}  // namespace quorvel

// In a component's class body: QUORVEL_COMPONENT(GamePlay, Component)
// declares typeInfo(), staticTypeInfo() and the describe() the class defines.
#define QUORVEL_COMPONENT(Class, Base)                                                 \
public:                                                                                \
    using BaseType = Base;                                                             \
    using SelfType = Class; /* tells a registered class from an unregistered subclass */ \
    static const ::quorvel::TypeInfo& staticTypeInfo();                                \
    const ::quorvel::TypeInfo& typeInfo() const override { return staticTypeInfo(); } \
    ::quorvel::HookMask hooks() const override { /* in-class: sees private overrides */ \
        return ::quorvel::hookMaskFrom<decltype(&Class::onFrame), decltype(&Class::onPhysicsStep), \
                                       decltype(&Class::onAfterFrame)>();                 \
    }                                                                                  \
    static void describe(::quorvel::TypeBuilder<Class>& type);                         \
                                                                                       \
private:

// In the component's .cpp file: registers the type under its class name.
#define QUORVEL_REGISTER_COMPONENT(Class)                                                         \
    const ::quorvel::TypeInfo& Class::staticTypeInfo() {                                         \
        static const ::quorvel::TypeInfo info =                                                  \
            ::quorvel::detail::buildTypeInfo<Class>(#Class, &Class::BaseType::staticTypeInfo()); \
        return info;                                                                             \
    }                                                                                            \
    namespace {                                                                                  \
    const ::quorvel::detail::TypeRegistrar quorvelRegistrar##Class(&Class::staticTypeInfo());    \
    }
