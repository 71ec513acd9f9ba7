#include "platform/input/ScriptedInput.h"

#include <cmath>
#include <fstream>

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace quorvel {

namespace {
constexpr const char* kActions[] = {"key", "button", "axis", "pointer", "press", "services"};
}

bool ScriptedInput::load(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) return error = path + ": cannot be read", false;
    const Json j = Json::parse(in, nullptr, false);
    if (j.is_discarded()) return error = path + ": malformed JSON", false;
    if (!parse(j, error)) return error = path + ": " + error, false;
    return true;
}

bool ScriptedInput::parse(const Json& j, std::string& error) {
    events_.clear();
    if (!j.is_object() || !j.contains("events") || !j["events"].is_array())
        return error = "expected {\"events\": [...]}", false;
    for (std::size_t i = 0; i < j["events"].size(); ++i) {
        const Json& ej = j["events"][i];
        const std::string at = "event " + std::to_string(i + 1) + ": ";
        if (!ej.is_object()) return error = at + "expected an object", false;
        Event e;
        e.index = i + 1;
        const bool hasFrame = ej.contains("frame"), hasTime = ej.contains("time");
        if (hasFrame == hasTime) return error = at + "needs exactly one of \"frame\" and \"time\"", false;
        if (hasFrame) {
            if (!ej["frame"].is_number_integer() || ej["frame"].get<long long>() < 1)
                return error = at + "frame must be an integer >= 1", false;
            e.frame = ej["frame"].get<std::int64_t>();
        } else {
            if (!ej["time"].is_number() || !(ej["time"].get<double>() >= 0) || !std::isfinite(ej["time"].get<double>()))
                return error = at + "time must be a number >= 0", false;
            e.time = ej["time"].get<double>();
        }
        int actions = 0;
        for (const char* a : kActions) actions += ej.contains(a) ? 1 : 0;
        if (actions != 1) return error = at + "needs exactly one action (key, button, axis, pointer, press, services)", false;
        if ((ej.contains("key") || ej.contains("button")) &&
            (!ej.value("key", ej.value("button", Json())).is_string() || !ej.contains("down") || !ej["down"].is_boolean()))
            return error = at + "a key or button needs a name and \"down\": true/false", false;
        if (ej.contains("axis") && (!ej["axis"].is_string() || !ej.contains("value") || !ej["value"].is_number()))
            return error = at + "an axis needs a name and a number \"value\"", false;
        if (ej.contains("pointer") &&
            (!ej["pointer"].is_string() || !ej.contains("x") || !ej.contains("y") || !ej["x"].is_number() || !ej["y"].is_number()))
            return error = at + "a pointer event needs a phase and numbers \"x\" and \"y\"", false;
        if (ej.contains("press")) {
            const Json& p = ej["press"];
            const bool op = p.is_object() && p.contains("op") && p["op"].is_string();
            const bool path = p.is_object() && p.contains("path") && p["path"].is_string();
            if (op == path) return error = at + "a press needs either \"op\" or \"path\"", false;
            if (p.contains("arg") && !p["arg"].is_number() && !p["arg"].is_string())
                return error = at + "a press arg must be a number or a string", false;
        }
        if (ej.contains("services") && !ej["services"].is_object())
            return error = at + "services must be an object", false;
        e.action = ej;
        events_.push_back(std::move(e));
    }
    return true;
}

void ScriptedInput::attach(World& world) {
    Input::of(world).addSource([this](Input& input, World& w) { feed(input, w); });
}

std::size_t ScriptedInput::pending() const {
    std::size_t n = 0;
    for (const Event& e : events_) n += e.done ? 0 : 1;
    return n;
}

std::string ScriptedInput::where(const Event& e) const {
    return "input event " + std::to_string(e.index) +
           (e.time ? " (time " + logText(*e.time) + ")" : " (frame " + std::to_string(e.frame) + ")");
}

void ScriptedInput::feed(Input& input, World& world) {
    // Step 1 runs before time advances: a timed event is due once the time so far reaches it.
    const std::int64_t frame = world.time().frame;
    const double now = world.time().time + 1e-9;
    for (Event& e : events_) {
        if (e.done) continue;
        if (e.time ? *e.time <= now : e.frame <= frame) {
            e.done = true;
            apply(input, e);
        }
    }
}

void ScriptedInput::apply(Input& input, Event& e) {
    const Json& a = e.action;
    if (a.contains("key") || a.contains("button")) {
        const std::string name = a.contains("key") ? a["key"].get<std::string>() : a["button"].get<std::string>();
        const bool known = a.contains("key") ? Input::isKnownKey(name) : Input::isKnownButton(name) || Input::isKnownKey(name);
        if (!known) return logError(where(e), ": unknown ", a.contains("key") ? "key" : "button", " '", name, "'");
        if (a.contains("key"))
            input.feedKey(name, a["down"].get<bool>());
        else
            input.feedButton(name, a["down"].get<bool>());
    } else if (a.contains("axis")) {
        const std::string name = a["axis"].get<std::string>();
        if (!Input::isKnownAxis(name)) return logError(where(e), ": unknown axis '", name, "'");
        input.feedAxis(name, a["value"].get<float>());
    } else if (a.contains("pointer")) {
        const std::string phase = a["pointer"].get<std::string>();
        if (phase != "down" && phase != "move" && phase != "up")
            return logError(where(e), ": unknown pointer phase '", phase, "'");
        input.feedPointer(phase, {a["x"].get<float>(), a["y"].get<float>()});
    } else if (a.contains("press")) {
        const Json& p = a["press"];
        Input::Press press;
        if (p.contains("op")) press.op = p["op"].get<std::string>();
        if (p.contains("path")) press.path = p["path"].get<std::string>();
        if (p.contains("arg")) {
            const Json& arg = p["arg"];
            if (arg.is_number_integer()) press.arg = arg.get<int>();
            else if (arg.is_number()) press.arg = arg.get<float>();
            else press.arg = arg.get<std::string>();
        }
        input.feedPress(std::move(press));
    } else if (a.contains("services")) {
        if (services_)
            services_(a["services"]);
        else
            logWarning(where(e), ": no services to configure; ", a["services"].dump(), " ignored");
    }
}

}  // namespace quorvel
