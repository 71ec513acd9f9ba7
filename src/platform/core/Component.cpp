/*
 * Checks requests made of a component and hands the accepted ones to its world: enabling goes to
 * the world's activation calls, delayed calls and routines to its scheduler. Operations asked for
 * by name are looked up in the component's TypeInfo, and an unknown name or mismatched argument
 * ends as an error line. A delayed call comes back through callOp when it fires, and a routine
 * operation ends in startRoutine. Scheduling needs world_ to be set, since it is dereferenced
 * without a check.
 */
#include "platform/core/Component.h"

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

namespace quorvel {

const TypeInfo& Component::staticTypeInfo() {
    static const TypeInfo info = [] {
        TypeInfo t;
        t.name = "Component";
        return t;
    }();
    return info;
}

Component::~Component() = default;

World& Component::world() const { return *world_; }

const Time& Component::time() const { return world_->time(); }

// Without an object only the flag is recorded. Enabling under an inactive parent also changes just
// the flag, and disabling reaches the world only if on_ says the component was really active.
void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (!object_) return;
    if (on) {
        if (object_->activeInHierarchy()) world().activateComponent(*this);
    } else if (on_) {
        world().deactivateComponent(*this, false);
    }
}

void Component::invoke(std::string_view op, double delaySeconds) { invokeRepeating(op, delaySeconds, 0); }

void Component::invokeRepeating(std::string_view op, double delaySeconds, double rateSeconds) {
    const char* what = rateSeconds > 0 ? ".invokeRepeating: " : ".invoke: ";
    if (destroyed_) {
        logError(typeName(), what, "component is destroyed; '", op, "' not scheduled");
        return;
    }
    // Written as a negated >= so that NaN, which fails every comparison, is refused along with
    // negative values.
    if (!(delaySeconds >= 0) || !(rateSeconds >= 0)) {
        logError(typeName(), what, "negative or invalid delay ", delaySeconds, " for '", op, "'");
        return;
    }
    const OpInfo* info = typeInfo().findOp(op);
    if (!info) {
        logError(typeName(), what, "no operation named '", outsideText(op), "'");
        return;
    }
    if (info->arg != OpArgKind::None) {
        logError(typeName(), what, "'", op, "' takes an argument and cannot be invoked by name");
        return;
    }
    // The call may fire long after this returns, so it holds a Ref, which is tested before use,
    // and its own copy of the name, because op is only a view.
    Ref<Component> self(this);
    std::string name(op);
    world().scheduler().schedule(*this, name, delaySeconds, rateSeconds, [self, name] {
        if (Component* c = self.get()) c->callOp(name);
    });
}

void Component::cancelInvoke(std::string_view op) { world().scheduler().cancel(*this, op); }

void Component::cancelInvoke() { world().scheduler().cancelAll(*this); }

bool Component::isInvoking(std::string_view op) const { return world().scheduler().pending(*this, op); }

// Reads work_ directly instead of through work(), which would allocate the lists just to find them
// empty.
bool Component::isInvoking() const { return work_ && !work_->calls.empty(); }

RoutineHandle Component::startRoutine(Routine routine, std::string name) {
    if (!routine.valid()) {
        logError(typeName(), ".startRoutine: empty routine '", name, "'");
        return {};
    }
    if (destroyed_ || !object_->activeInHierarchy()) {
        logError(typeName(), ".startRoutine: '", object_->name(), "' is inactive or destroyed; routine '", name,
                 "' not started");
        return {};
    }
    return world().scheduler().start(*this, std::move(name), std::move(routine));
}

RoutineHandle Component::startRoutine(std::string_view op, const OpArg& arg) {
    const OpInfo* info = typeInfo().findOp(op);
    if (!info || !info->isRoutine) {
        logError(typeName(), ".startRoutine: no routine named '", outsideText(op), "'");
        return {};
    }
    // Kinds must match exactly here: an int 3 for a Float routine is refused, whereas callOp
    // widens it to 3.0f first.
    if (info->arg != kindOf(arg)) {
        logError(typeName(), ".startRoutine: '", op, "' takes ", opArgKindName(info->arg), ", got ",
                 opArgKindName(kindOf(arg)));
        return {};
    }
    return startRoutine(info->routine(*this, arg), std::string(op));
}

void Component::stopRoutine(RoutineHandle handle) { world().scheduler().stop(handle); }

void Component::stopRoutine(std::string_view name) { world().scheduler().stop(*this, name); }

void Component::stopAllRoutines() { world().scheduler().stopAll(*this); }

bool Component::isRoutineRunning(RoutineHandle handle) const { return world().scheduler().running(handle); }

bool Component::callOp(std::string_view op, const OpArg& argIn) {
    const OpInfo* info = typeInfo().findOp(op);
    if (!info) {
        logError(typeName(), ".", outsideText(op), ": no such operation on '", object_->name(), "'");
        return false;
    }
    OpArg arg = argIn;
    // An int is accepted where a float is expected.
    if (info->arg == OpArgKind::Float && kindOf(arg) == OpArgKind::Int) arg = static_cast<float>(std::get<int>(arg));
    if (info->arg != kindOf(arg)) {
        logError(typeName(), ".", op, ": takes ", opArgKindName(info->arg), ", got ", opArgKindName(kindOf(arg)),
                 " ", opArgText(arg));
        return false;
    }
    // The result is whether a handle came back, so a routine operation on an inactive object
    // returns false after startRoutine's error line.
    if (info->isRoutine) return static_cast<bool>(startRoutine(info->routine(*this, arg), std::string(op)));
    info->call(*this, arg);
    return true;
}

}  // namespace quorvel
