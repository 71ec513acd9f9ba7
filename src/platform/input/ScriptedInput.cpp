/*
 * Turns a JSON list of timed events into calls on Input's feed methods. Parsing checks the shape
 * of every event and gives up on the whole document at the first bad one, while key, button and
 * axis names are checked only when an event fires. Parsed events stay in file order; two index
 * lists, one by frame and one by time, are walked by cursors that only move forward. Once
 * attached, the script runs as an Input source, so its events are fed before the frame's states
 * are worked out.
 */
#include "platform/input/ScriptedInput.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"

namespace quorvel {
namespace {

constexpr double kTimeSlack = 1e-9;  // game time sums steps; 50 × 0.02 may land a hair under 1.0

// Refuses infinities and NaN as well as non-numbers. `out` may already be overwritten when this
// returns false, so use it only on true.
bool number(const Json& j, double& out) {
    if (!j.is_number()) return false;
    out = j.get<double>();
    return std::isfinite(out);
}

// `j` must be an object, which callers check first. The `return why = ..., false` form, used
// throughout the parser, stores the message and then returns the value after the comma.
bool onlyKeys(const Json& j, std::initializer_list<const char*> allowed, std::string& why) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool ok = false;
        for (const char* a : allowed) ok = ok || it.key() == a;
        if (!ok) return why = "unknown key \"" + outsideText(it.key()) + "\"", false;
    }
    return true;
}

}  // namespace

// Fills `e` as it goes, so after a false return it may be half set and must be thrown away, as
// fromJson does. Timing is settled first, then the number of actions, then the fields of the one
// action found.
bool ScriptedInput::parseEvent(const Json& j, Event& e, std::string& why) {
    if (!j.is_object()) return why = "expected an object, got " + jsonTypeName(j), false;
    const bool hasFrame = j.contains("frame"), hasTime = j.contains("time");
    // Equal flags mean both keys or neither, and one test refuses both cases.
    if (hasFrame == hasTime) return why = "needs exactly one of \"frame\" and \"time\"", false;
    if (hasFrame) {
        const Json& f = j["frame"];
        // The type is tested before the value is read, so 1.0 is refused as a float and 0 as too
        // small.
        if (!f.is_number_integer() || f.get<long long>() < 1)
            return why = "\"frame\" must be an integer from 1, got " + outsideText(f.dump()), false;
        e.frame = f.get<long long>();
    } else {
        if (!number(j["time"], e.time) || e.time < 0)
            return why = "\"time\" must be a number of seconds from 0, got " + outsideText(j["time"].dump()), false;
        e.byTime = true;
    }
    int actions = 0;
    // Each key present adds 1, so an event with both "key" and "axis" counts 2 and is refused. The
    // branches below rely on this and need no check for a second action.
    for (const char* a : {"key", "button", "axis", "pointer", "press", "services"}) actions += j.contains(a);
    if (actions != 1)
        return why = "needs exactly one action (key, button, axis, pointer, press or services)", false;

    // Key and button events have the same shape, so `what` serves as both the JSON key to read and
    // the word in the message.
    auto downFlag = [&](std::string_view what) {
        if (!j[what].is_string()) return why = "\"" + std::string(what) + "\" must be a name", false;
        e.name = j[what].get<std::string>();
        if (!j.contains("down") || !j["down"].is_boolean()) return why = "\"down\" must be true or false", false;
        e.down = j["down"].get<bool>();
        // onlyKeys takes C strings, which a string_view cannot stand in for, so the literal is
        // chosen again. Both "frame" and "time" may be listed because the check above already
        // allowed just one.
        return onlyKeys(j, {"frame", "time", what == "key" ? "key" : "button", "down"}, why);
    };
    if (j.contains("key")) {
        e.kind = Kind::Key;
        return downFlag("key");
    }
    if (j.contains("button")) {
        e.kind = Kind::Button;
        return downFlag("button");
    }
    if (j.contains("axis")) {
        e.kind = Kind::Axis;
        double v = 0;
        if (!j["axis"].is_string()) return why = "\"axis\" must be a name", false;
        if (!j.contains("value") || !number(j["value"], v)) return why = "\"value\" must be a number", false;
        e.name = j["axis"].get<std::string>();
        e.value = static_cast<float>(v);
        return onlyKeys(j, {"frame", "time", "axis", "value"}, why);
    }
    if (j.contains("pointer")) {
        e.kind = Kind::Pointer;
        const Json& p = j["pointer"];
        if (!p.is_string() || (p != "down" && p != "move" && p != "up"))
            return why = "\"pointer\" must be \"down\", \"move\" or \"up\", got " + outsideText(p.dump()), false;
        double x = 0, y = 0;
        if (!j.contains("x") || !j.contains("y") || !number(j["x"], x) || !number(j["y"], y))
            return why = "a pointer event needs numbers \"x\" and \"y\"", false;
        e.name = p.get<std::string>();
        e.at = Vec2(static_cast<float>(x), static_cast<float>(y));
        return onlyKeys(j, {"frame", "time", "pointer", "x", "y"}, why);
    }
    if (j.contains("press")) {
        e.kind = Kind::Press;
        const Json& p = j["press"];
        if (!p.is_object()) return why = "\"press\" must be an object with \"op\" or \"path\"", false;
        if (p.contains("op") == p.contains("path")) return why = "\"press\" needs exactly one of \"op\" and \"path\"", false;
        if (!onlyKeys(p, {"op", "arg", "path"}, why)) return false;
        if (p.contains("path")) {
            // An argument belongs to an op, so "arg" beside "path" is an error rather than being
            // dropped silently.
            if (!p["path"].is_string() || p.contains("arg")) return why = "\"press\".\"path\" must be a string alone", false;
            e.press.path = p["path"].get<std::string>();
        } else {
            if (!p["op"].is_string()) return why = "\"press\".\"op\" must be a string", false;
            e.press.op = p["op"].get<std::string>();
            if (p.contains("arg")) {
                const Json& a = p["arg"];
                // The way the number is written picks the type: 2 is stored as an int, 2.0 as a
                // float. 3000000000 does not fit an int and is no JSON float either, so it falls
                // through to the error.
                if (a.is_number_integer() && a.get<long long>() >= INT32_MIN && a.get<long long>() <= INT32_MAX)
                    e.press.arg = static_cast<int>(a.get<long long>());
                else if (a.is_number_float() && std::isfinite(a.get<double>()))
                    e.press.arg = a.get<float>();
                else if (a.is_string())
                    e.press.arg = a.get<std::string>();
                else
                    return why = "\"press\".\"arg\" must be an int, a number or a string", false;
            }
        }
        return onlyKeys(j, {"frame", "time", "press"}, why);
    }
    // Only "services" can be left here. Its contents are kept unread for the callback to
    // interpret.
    e.kind = Kind::Services;
    if (!j["services"].is_object()) return why = "\"services\" must be an object", false;
    e.settings = j["services"];
    return onlyKeys(j, {"frame", "time", "services"}, why);
}

std::shared_ptr<ScriptedInput> ScriptedInput::fromJson(const Json& doc, std::string& error) {
    if (!doc.is_object() || !doc.contains("events") || !doc["events"].is_array()) {
        error = "expected an object with an \"events\" array";
        return nullptr;
    }
    if (std::string why; !onlyKeys(doc, {"events"}, why)) {
        error = why;
        return nullptr;
    }
    auto script = std::make_shared<ScriptedInput>();
    const Json& list = doc["events"];
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Values are positional and must follow the order of Event's fields. Kind::Key is only a
        // filler that parseEvent replaces.
        Event e{i + 1, false, 0, 0, Kind::Key, {}, false, 0, Vec2(0), {}, {}};
        std::string why;
        if (!parseEvent(list[i], e, why)) {
            error = "event " + std::to_string(i + 1) + ": " + why;
            return nullptr;
        }
        (e.byTime ? script->byTime_ : script->byFrame_).push_back(script->events_.size());
        // The index stored just above is the size before this push, so the two steps must keep
        // their order.
        script->events_.push_back(std::move(e));
    }
    // Only the index lists are sorted, as feed needs the file order of events_. Frames 5, 2, 5
    // give byFrame_ the indices 1, 0, 2.
    auto& ev = script->events_;
    std::stable_sort(script->byFrame_.begin(), script->byFrame_.end(),
                     [&](std::size_t a, std::size_t b) { return ev[a].frame < ev[b].frame; });
    std::stable_sort(script->byTime_.begin(), script->byTime_.end(),
                     [&](std::size_t a, std::size_t b) { return ev[a].time < ev[b].time; });
    return script;
}

// The source shares ownership, so the script outlives the caller's pointer. The cursors live in
// the script, not in the source.
void ScriptedInput::attach(const std::shared_ptr<ScriptedInput>& script, Input& input) {
    input.addSource([script](World& world, Input& in) { script->feed(world, in); });
}

std::string ScriptedInput::label(const Event& e) const {
    return "scripted input event " + std::to_string(e.index) +
           (e.byTime ? " (time " + logText(e.time) + ")" : " (frame " + std::to_string(e.frame) + ")");
}

// Names are tested here so that the error can say which event is at fault.
void ScriptedInput::fire(const Event& e, Input& input) {
    switch (e.kind) {
        case Kind::Key:
            if (!Input::isKnownKey(e.name)) return logError(label(e), ": unknown key '", outsideText(e.name), "'");
            return input.feedKey(e.name, e.down);
        case Kind::Button:
            if (!Input::isKnownButton(e.name) && !Input::isKnownKey(e.name))
                return logError(label(e), ": unknown button '", outsideText(e.name), "'");
            return input.feedButton(e.name, e.down);
        case Kind::Axis:
            if (!Input::isKnownAxis(e.name)) return logError(label(e), ": unknown axis '", outsideText(e.name), "'");
            return input.feedAxis(e.name, e.value);
        case Kind::Pointer: return input.feedPointer(e.name, e.at);
        case Kind::Press: return input.feedPress(e.press);
        case Kind::Services:
            // The event is already used up by now, so `services` must be set before the first such
            // entry falls due.
            if (!services) return logWarning(label(e), ": no simulated services to configure; ignored");
            return services(e.settings);
    }
}

// The cursors pass each event as it is collected, so a second call in the same frame finds nothing
// new, and events from a skipped frame are still delivered late.
void ScriptedInput::feed(World& world, Input& input) {
    const std::int64_t frame = world.time().frame;
    const double now = world.time().time;
    std::vector<std::size_t> due;
    while (nextFrame_ < byFrame_.size() && events_[byFrame_[nextFrame_]].frame <= frame) due.push_back(byFrame_[nextFrame_++]);
    while (nextTime_ < byTime_.size() && events_[byTime_[nextTime_]].time <= now + kTimeSlack)
        due.push_back(byTime_[nextTime_++]);
    // Frame events were collected before time events. Sorting the indices restores file order: 4,
    // 7 from one list and 5 from the other fire as 4, 5, 7.
    std::sort(due.begin(), due.end());
    for (std::size_t i : due) {
        fire(events_[i], input);
        // Counts events that were refused or ignored too, so remaining() still reaches 0.
        ++fired_;
    }
}

}  // namespace quorvel
