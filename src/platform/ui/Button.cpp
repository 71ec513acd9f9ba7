/*
 * Turns a button press into by-name operations on other objects, and moves the bindings that
 * describe them to and from JSON. The codec fills a button's list from scene data, and the scene
 * check looks each operation up ahead of time. At run time press() hands the list to callBindings,
 * which finds a component for each entry and calls it, and then runs the listeners added in code.
 * callBindings takes its caller as a parameter, so other components can run binding lists the same
 * way.
 */
#include "platform/ui/Button.h"

#include "platform/core/ComponentLog.h"
#include "platform/core/SceneObject.h"

namespace quorvel {

// Fills a local binding and assigns it only at the end, so `b` keeps its old value whenever an
// error returns false.
bool FieldCodec<ButtonBinding>::read(ButtonBinding& b, const Json& j, FieldContext& ctx) {
    if (!j.is_object() || !j.contains("op") || !j["op"].is_string())
        return ctx.error("a binding is {\"target\": \"#id\", \"op\": name, \"arg\": value}, got " + j.dump()), false;
    // An unknown key fails the whole binding, so a misspelt optional field such as "arg" is not
    // silently dropped.
    for (const auto& [key, v] : j.items())
        if (key != "target" && key != "component" && key != "op" && key != "arg")
            return ctx.error("binding: unknown field '" + key + "'"), false;
    ButtonBinding out;
    out.op = j["op"].get<std::string>();
    if (!j.contains("target")) return ctx.error("binding of '" + out.op + "' has no target"), false;
    if (!FieldCodec<Ref<SceneObject>>::read(out.target, j["target"], ctx)) return false;
    if (j.contains("component")) {
        if (!j["component"].is_string()) return ctx.error("binding: component must be a type name"), false;
        out.component = j["component"].get<std::string>();
    }
    if (j.contains("arg")) {
        const Json& a = j["arg"];
        // The JSON number's form picks the type: 2 is stored as an int, 2.0 as a float. A null arg
        // leaves it empty, as if the key were absent.
        if (a.is_number_integer()) out.arg = a.get<int>();
        else if (a.is_number_float()) out.arg = a.get<float>();
        else if (a.is_string()) out.arg = a.get<std::string>();
        else if (!a.is_null()) return ctx.error("binding: arg must be an int, a number or a string"), false;
    }
    b = std::move(out);
    return true;
}

Json FieldCodec<ButtonBinding>::write(const ButtonBinding& b) {
    Json j = {{"target", FieldCodec<Ref<SceneObject>>::write(b.target)}, {"op", b.op}};
    // An empty component or argument is left out, which read() turns back into the same empty
    // value.
    if (!b.component.empty()) j["component"] = b.component;
    switch (kindOf(b.arg)) {
        case OpArgKind::None: break;
        case OpArgKind::Int: j["arg"] = std::get<int>(b.arg); break;
        case OpArgKind::Float: j["arg"] = std::get<float>(b.arg); break;
        case OpArgKind::String: j["arg"] = std::get<std::string>(b.arg); break;
    }
    return j;
}

QUORVEL_REGISTER_COMPONENT(Button)

void Button::describe(TypeBuilder<Button>& type) {
    type.field("interactable", &Button::interactable)
        .field("bindings", &Button::bindings)
        .field("pressedSprite", &Button::pressedSprite)
        .state("presses", [](const Button& b) { return b.presses_; })
        .op("press", [](Button& b) { b.press(); })
        .check([](const Button& b, CheckContext& ctx) { checkBindings(b.bindings, ctx); });
}

// Arguments must match in type as well as value: a binding with int 2 is not found by float 2.0.
bool Button::bindsTo(const std::string& op, const OpArg& arg) const {
    for (const ButtonBinding& b : bindings)
        if (b.op == op && (kindOf(arg) == OpArgKind::None || b.arg == arg)) return true;
    return false;
}

void callBindings(const Component& caller, std::string_view operation, const std::vector<ButtonBinding>& bindings,
                  GoneTargets gone) {
    // Copies: a binding may change the caller or destroy its targets.
    const std::vector<ButtonBinding> list = bindings;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const ButtonBinding& b = list[i];
        // Resolved only when its turn comes, since an earlier binding may have destroyed this
        // target.
        SceneObject* target = b.target.get();
        if (!target) {
            if (gone == GoneTargets::Skip) continue;
            componentError(caller, operation, "binding ", i + 1, " ('", b.op, "'): the target object is missing");
            continue;
        }
        Component* handler = nullptr;
        for (const auto& c : target->components())
            if (!c->destroyed() && (b.component.empty() || c->typeName() == b.component) && c->typeInfo().findOp(b.op)) {
                handler = c.get();
                break;
            }
        if (!handler) {
            componentError(caller, operation, "binding ", i + 1, ": no component ",
                           b.component.empty() ? std::string() : b.component + " ", "on '", target->path(),
                           "' has an operation '", b.op, "'");
            continue;
        }
        handler->callOp(b.op, b.arg);
    }
}

void checkBindings(const std::vector<ButtonBinding>& bindings, CheckContext& ctx) {
    for (const ButtonBinding& bind : bindings) {
        SceneObject* t = bind.target.get();
        // An unresolved target is passed over here; callBindings deals with it when the binding
        // runs.
        if (!t) continue;
        bool found = false;
        for (const auto& c : t->components())
            if ((bind.component.empty() || c->typeName() == bind.component) && c->typeInfo().findOp(bind.op))
                found = true;
        if (!found) ctx.error("Button binding: no component on '" + t->path() + "' has an operation '" + bind.op + "'");
    }
}

bool Button::press() {
    if (!canPress()) {
        componentError(*this, "press", "the button is not active or not interactable");
        return false;
    }
    // Counted before the bindings run, so an operation that reads the count already sees this
    // press.
    ++presses_;
    Ref<Button> self(this);
    callBindings(*this, "press", bindings);
    // A binding may have destroyed this button; its listeners must not be touched then, but the
    // press still counts as done.
    if (!self) return true;
    // Iterates over a copy, so a listener can add another without upsetting the loop; the new one
    // first runs on the next press.
    for (auto& l : std::vector(listeners_)) l();
    return true;
}

}  // namespace quorvel
