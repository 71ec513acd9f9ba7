#pragma once
// Component: one behaviour on a scene object. Hooks are empty by default; each
// comment says what already exists when the hook runs.
#include <memory>
#include <string>
#include <type_traits>
#include <string_view>
#include <vector>

#include "platform/core/OpArg.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/SlabPool.h"
#include "platform/core/TypeInfo.h"

namespace quorvel {

class SceneObject;
class World;
class Shape;
struct Contact;
struct Time;

// Which per-frame hooks a class overrides; the world only walks those lists.
using HookMask = unsigned;
inline constexpr HookMask kHookFrame = 1, kHookPhysics = 2, kHookAfterFrame = 4, kHookAll = 7;

class Component : public Referenceable {
public:
    Component() = default;
    virtual ~Component();
    // Components of one class made in a row lie side by side (platform/core/SlabPool.h).
    static void* operator new(std::size_t bytes) { return slab::allocate(bytes); }
    static void operator delete(void* p, std::size_t bytes) noexcept { slab::release(p, bytes); }

    static const TypeInfo& staticTypeInfo();
    virtual const TypeInfo& typeInfo() const { return staticTypeInfo(); }
    // Classes declared with QUORVEL_COMPONENT report what they override; others get every hook.
    virtual HookMask hooks() const { return kHookAll; }
    static void describe(TypeBuilder<Component>&) {}

    // Hooks.
    // Its object is active and all its fields are filled; other objects of the same
    // scene or template copy exist and are filled, but may not have run onCreate yet.
    virtual void onCreate() {}
    // Every time it becomes active and enabled; onCreate has run.
    virtual void onEnable() {}
    // Once, before its first onFrame; every object of its scene has run onCreate/onEnable.
    virtual void onStart() {}
    virtual void onFrame() {}
    // After every component's onFrame, the deferred calls and the animation of this frame.
    virtual void onAfterFrame() {}
    // Before each 0.02 s physics step; Time::delta is the step.
    virtual void onPhysicsStep() {}
    virtual void onDisable() {}
    // It is about to be freed; its object still exists. Refs to it are still valid here.
    virtual void onDestroy() {}
    virtual void onTriggerEnter(Shape&) {}
    virtual void onTriggerStay(Shape&) {}
    virtual void onTriggerExit(Shape&) {}
    virtual void onCollisionBegin(const Contact&) {}
    virtual void onTap() {}

    SceneObject& object() const { return *object_; }
    World& world() const;
    const Time& time() const;
    const std::string& typeName() const { return typeInfo().name; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Enabled, created, and its object active in the hierarchy.
    bool isActiveAndEnabled() const { return on_; }
    bool destroyed() const { return destroyed_ || destroyRequested_; }

    // Named delayed calls of by-name operations (no argument). They run even while
    // this component is disabled, and die with it.
    void invoke(std::string_view op, double delaySeconds);
    void invokeRepeating(std::string_view op, double delaySeconds, double rateSeconds);
    void cancelInvoke(std::string_view op);
    void cancelInvoke();
    bool isInvoking(std::string_view op) const;
    bool isInvoking() const;

    // Routines: started by value (a member coroutine's result) or by registered name.
    RoutineHandle startRoutine(Routine routine, std::string name = {});
    RoutineHandle startRoutine(std::string_view op, const OpArg& arg = {});
    void stopRoutine(RoutineHandle handle);
    void stopRoutine(std::string_view name);
    void stopAllRoutines();
    bool isRoutineRunning(RoutineHandle handle) const;

    // Calls a by-name operation with the given argument (buttons, clip events).
    // Routine operations start as routines. False after an error line.
    bool callOp(std::string_view op, const OpArg& arg = {});

    // Convenience lookups on the own object.
    template <class T>
    T* getComponent() const;

private:
    friend class SceneObject;
    friend class World;
    friend class Scheduler;

    // The frame loop reads the vtable, world_ and the flags: all within the first 40 bytes,
    // and the base stays at 56 so the class's own fields share its cache line more often.
    SceneObject* object_ = nullptr;
    World* world_ = nullptr;  // cached: the frame loop reads time through it
    bool enabled_ : 1 = true;
    bool created_ : 1 = false;     // onCreate ran
    bool on_ : 1 = false;          // onEnable ran and no onDisable since
    bool started_ : 1 = false;     // onStart ran
    bool startQueued_ : 1 = false;
    bool destroyRequested_ : 1 = false;
    bool destroyed_ : 1 = false;   // onDestroy ran
    // Slots in the world's per-hook lists; a list never holds 2^32 components.
    static constexpr std::uint32_t kNoSlot = static_cast<std::uint32_t>(-1);
    std::uint32_t frameIndex_ = kNoSlot;
    std::uint32_t physicsIndex_ = kNoSlot;
    std::uint32_t afterIndex_ = kNoSlot;
    // Pending delayed calls and live routines, made on first use: most components have none.
    struct Work {
        std::vector<std::uint32_t> calls;
        std::vector<RoutineHandle> routines;
    };
    Work& work() {
        if (!work_) work_ = std::make_unique<Work>();
        return *work_;
    }
    std::unique_ptr<Work> work_;
};

// A hook counts as overridden when its member pointer no longer belongs to Component.
template <class Frame, class Physics, class AfterFrame>
constexpr HookMask hookMaskFrom() {
    using Plain = void (Component::*)();
    return (std::is_same_v<Frame, Plain> ? 0u : kHookFrame) | (std::is_same_v<Physics, Plain> ? 0u : kHookPhysics) |
           (std::is_same_v<AfterFrame, Plain> ? 0u : kHookAfterFrame);
}

// For classes without QUORVEL_COMPONENT whose hooks are public (tests, benchmarks).
template <class C>
constexpr HookMask hookMaskOf() {
    return hookMaskFrom<decltype(&C::onFrame), decltype(&C::onPhysicsStep), decltype(&C::onAfterFrame)>();
}

// `c` as a T, or null. A registered component class is told by its type record (a walk
// up its bases, cheaper than dynamic_cast, which runs for every lookup in a frame); an
// unregistered subclass or an interface falls back to dynamic_cast.
template <class T>
T* componentAs(Component* c) {
    if constexpr (std::is_same_v<T, Component>) {
        return c;
    } else if constexpr (requires { typename T::SelfType; }) {
        if constexpr (std::is_same_v<typename T::SelfType, T>)
            return c->typeInfo().isA(T::staticTypeInfo()) ? static_cast<T*>(c) : nullptr;
        else
            return dynamic_cast<T*>(c);
    } else {
        return dynamic_cast<T*>(c);
    }
}

}  // namespace quorvel
