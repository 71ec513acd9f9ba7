/*
 * Turns the JSON of an animator controller into parameters and layers with resolved references:
 * conditions hold parameter indexes, transitions hold state indexes, and states point at their
 * clips. fromJson therefore reads parameters, then clips, then layers, and within a layer gathers
 * the state names before any transition. The helpers stop at the first problem and write a bare
 * message, to which fromJson adds the place, as in "layers.Base: state Run: transition to unknown
 * state 'Jmp'". It appends to params and layers without clearing them, so it expects a fresh
 * graph, and a failed load may leave the graph partly filled.
 */
#include "platform/anim/AnimationGraph.h"

#include <map>

#include "platform/core/AssetJson.h"
#include "platform/core/Assets.h"

namespace quorvel {

// Linear search where the first match wins. -1 means not found, so test the result before using it
// as an index.
int AnimLayer::findState(std::string_view state) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == state) return static_cast<int>(i);
    return -1;
}

// Gives the index that AnimCondition::param stores, or -1. Stored indexes stay right because
// loading only appends to params, and finishes doing so before it reads a layer.
int AnimationGraph::findParam(std::string_view param) const {
    for (std::size_t i = 0; i < params.size(); ++i)
        if (params[i].name == param) return static_cast<int>(i);
    return -1;
}

namespace {

// Refuses fields outside the allowed list, so a misspelt optional key such as "durration" fails
// the load instead of quietly leaving the default in place. Callers first check that j is an
// object.
bool onlyKeys(const Json& j, std::initializer_list<const char*> allowed, std::string& error) {
    for (const auto& [key, v] : j.items()) {
        bool ok = false;
        for (const char* a : allowed) ok = ok || key == a;
        // Assignment binds tighter than the comma, so this stores the message and then returns
        // false. The loaders use the same form for their other errors.
        if (!ok) return error = "unknown field '" + key + "'", false;
    }
    return true;
}

// Resolves the parameter name through c.params, so the parameters must be loaded by now. The
// parameter's type then decides which modes are allowed.
bool readCondition(const AnimationGraph& c, const Json& j, AnimCondition& out, std::string& error) {
    if (!j.is_object() || !j.contains("param") || !j["param"].is_string())
        return error = "condition needs \"param\", got " + j.dump(), false;
    if (!onlyKeys(j, {"param", "mode", "value"}, error)) return false;
    const std::string name = j["param"].get<std::string>();
    out.param = c.findParam(name);
    if (out.param < 0) return error = "condition names unknown parameter '" + name + "'", false;
    const ParamType type = c.params[static_cast<std::size_t>(out.param)].type;
    const bool flag = type == ParamType::Bool || type == ParamType::Trigger;
    // A bool or trigger condition may leave out the mode, which then reads as "if".
    const std::string mode = j.value("mode", flag ? "if" : "");
    const auto m = enumFromName<ConditionMode>(mode);
    if (!m) return error = "condition on '" + name + "': unknown mode \"" + mode + "\"", false;
    out.mode = *m;
    const bool flagMode = out.mode == ConditionMode::If || out.mode == ConditionMode::IfNot;
    // Flags take only if and ifNot, numbers only the comparing modes: "greater" on a bool fails
    // here, and so does "if" on a float.
    if (flag != flagMode)
        return error = "condition on '" + name + "': mode \"" + mode + "\" does not fit a " + enumName(type) +
                       " parameter",
               false;
    // With flags already ruled out above, this leaves equals and notEqual to Int parameters alone.
    if (type == ParamType::Float && (out.mode == ConditionMode::Equals || out.mode == ConditionMode::NotEqual))
        return error = "condition on '" + name + "': floats compare with greater or less only", false;
    if (type == ParamType::Trigger && out.mode == ConditionMode::IfNot)
        return error = "condition on '" + name + "': a trigger condition is \"if\"", false;
    // Flag modes compare with nothing: their threshold stays 0, and a "value" given with them is
    // accepted but not read.
    if (!flagMode) {
        if (!j.contains("value") || !j["value"].is_number())
            return error = "condition on '" + name + "' needs a number \"value\"", false;
        out.threshold = j["value"].get<float>();
    }
    return true;
}

// Fills out from one entry of "transitions" or "anyState". stateNames must hold the names of the
// whole layer, so that a transition can point to a state further down the file or to its own
// state.
bool readTransition(const AnimationGraph& c, const std::vector<std::string>& stateNames, const Json& j,
                    bool anyState, AnimTransition& out, std::string& error) {
    if (!j.is_object() || !j.contains("to") || !j["to"].is_string())
        return error = "transition needs \"to\", got " + j.dump(), false;
    if (!onlyKeys(j, {"to", "conditions", "exitTime", "duration", "canTransitionToSelf"}, error)) return false;
    const std::string to = j["to"].get<std::string>();
    auto it = std::find(stateNames.begin(), stateNames.end(), to);
    if (it == stateNames.end()) return error = "transition to unknown state '" + to + "'", false;
    // This position is also the index in AnimLayer::states, because fromJson builds the states in
    // the same order as the names. Keep the two loops there in step.
    out.to = static_cast<int>(it - stateNames.begin());
    if (j.contains("conditions")) {
        if (!j["conditions"].is_array()) return error = "conditions: expected an array", false;
        for (const Json& cj : j["conditions"]) {
            AnimCondition cond;
            if (!readCondition(c, cj, cond, error)) return false;
            out.conditions.push_back(cond);
        }
    }
    // A null exitTime counts as absent. hasExitTime records the difference, since exitTime itself
    // holds 1 by default.
    if (j.contains("exitTime") && !j["exitTime"].is_null()) {
        if (!j["exitTime"].is_number() || j["exitTime"].get<double>() < 0)
            return error = "exitTime: expected a number >= 0", false;
        out.hasExitTime = true;
        out.exitTime = j["exitTime"].get<float>();
    }
    if (j.contains("duration")) {
        if (!j["duration"].is_number() || j["duration"].get<double>() < 0)
            return error = "duration: expected a number >= 0", false;
        out.duration = j["duration"].get<float>();
    }
    out.canTransitionToSelf = j.value("canTransitionToSelf", false);
    // Exit time is measured in the source state's normalized time, and an any-state transition has
    // no single source state.
    if (anyState && out.hasExitTime) return error = "an any-state transition has no exit time", false;
    // Without a condition or an exit time, nothing would say when to take the transition.
    if (out.conditions.empty() && !out.hasExitTime)
        return error = "transition to '" + to + "' needs a condition or an exit time", false;
    return true;
}

}  // namespace

bool AnimationGraph::fromJson(const Json& j, std::string& error) {
    if (!j.is_object()) return error = "expected an object", false;
    if (!onlyKeys(j, {"parameters", "clips", "layers"}, error)) return false;
    if (j.contains("parameters")) {
        if (!j["parameters"].is_array()) return error = "parameters: expected an array", false;
        for (const Json& pj : j["parameters"]) {
            if (!pj.is_object() || !pj.contains("name") || !pj["name"].is_string())
                return error = "parameters: each needs a \"name\", got " + pj.dump(), false;
            AnimParam p;
            p.name = pj["name"].get<std::string>();
            // findParam returns the first match, so a second parameter of the same name could
            // never be reached by a condition.
            if (findParam(p.name) >= 0) return error = "parameters: '" + p.name + "' is listed twice", false;
            const auto type = enumFromName<ParamType>(pj.value("type", "float"));
            if (!type) return error = "parameters: '" + p.name + "' has an unknown type", false;
            p.type = *type;
            if (pj.contains("default")) {
                const Json& d = pj["default"];
                // The default is first read as a float whatever the declared type, then fitted to
                // it: for an Int 2.9 becomes 2 and -2.9 becomes -2, for a Bool or Trigger 0.5
                // becomes 1.
                if (d.is_boolean()) p.initial = d.get<bool>() ? 1.f : 0.f;
                else if (d.is_number()) p.initial = d.get<float>();
                else return error = "parameters: '" + p.name + "' default must be a number or boolean", false;
                if (p.type == ParamType::Int) p.initial = std::trunc(p.initial);
                if (p.type == ParamType::Bool || p.type == ParamType::Trigger) p.initial = p.initial != 0 ? 1.f : 0.f;
            }
            params.push_back(p);
        }
    }
    // Clips by name, needed only while loading. States share ownership of the clips they use, and
    // a clip that no state uses is freed on return.
    std::map<std::string, std::shared_ptr<const Motion>> clips;
    if (j.contains("clips")) {
        if (!j["clips"].is_object()) return error = "clips: expected an object of named clips", false;
        for (const auto& [clipName, cj] : j["clips"].items()) {
            auto m = std::make_shared<Motion>();
            m->name = clipName;
            std::string why;
            if (!m->fromJson(cj, why)) return error = "clips." + clipName + ": " + why, false;
            clips[clipName] = m;
        }
    }
    if (!j.contains("layers") || !j["layers"].is_array() || j["layers"].empty())
        return error = "layers: expected a non-empty array", false;
    for (const Json& lj : j["layers"]) {
        AnimLayer layer;
        if (!lj.is_object()) return error = "layers: expected objects", false;
        // The layer is not in layers yet, so the size is its own index: an unnamed first layer is
        // called "Layer 0".
        layer.name = lj.value("name", "Layer " + std::to_string(layers.size()));
        const std::string where = "layers." + layer.name + ": ";
        if (!onlyKeys(lj, {"name", "weight", "default", "states", "anyState"}, error))
            return error = where + error, false;
        if (lj.contains("weight") && !lj["weight"].is_number()) return error = where + "weight: expected a number", false;
        layer.weight = std::clamp(lj.value("weight", 1.f), 0.f, 1.f);
        if (!lj.contains("states") || !lj["states"].is_array() || lj["states"].empty())
            return error = where + "states: expected a non-empty array", false;
        // First pass over the states, names only. It also proves that each entry is an object with
        // a string name, which the second pass relies on.
        std::vector<std::string> names;
        for (const Json& sj : lj["states"]) {
            if (!sj.is_object() || !sj.contains("name") || !sj["name"].is_string())
                return error = where + "each state needs a \"name\"", false;
            names.push_back(sj["name"].get<std::string>());
            if (std::count(names.begin(), names.end(), names.back()) > 1)
                return error = where + "state '" + names.back() + "' is listed twice", false;
        }
        for (const Json& sj : lj["states"]) {
            AnimState s;
            s.name = sj["name"].get<std::string>();
            const std::string at = where + "state " + s.name + ": ";
            if (!onlyKeys(sj, {"name", "clip", "speed", "loop", "transitions"}, error)) return error = at + error, false;
            // With "clip" absent or null the motion stays null, which makes an empty state.
            if (sj.contains("clip") && !sj["clip"].is_null()) {
                if (!sj["clip"].is_string()) return error = at + "clip: expected a name", false;
                const std::string clip = sj["clip"].get<std::string>();
                // rfind with position 0 is a prefix test. "motion:Walk" loads asset "Walk",
                // cutting 7 characters, and "model:Person/Idle" loads "Person/Idle", cutting 6.
                // The prefixes are tested before the local clips, so a clip in "clips" whose own
                // name starts with one of them cannot be referenced.
                if (clip.rfind("motion:", 0) == 0 || clip.rfind("model:", 0) == 0) {
                    // "model:Person/Idle": a clip inside a model file (that kind comes with the model import).
                    const bool inModel = clip.rfind("model:", 0) == 0;
                    std::string why;
                    auto any = Assets::get().load(inModel ? "model-clip" : "motion", clip.substr(inModel ? 6 : 7), why);
                    if (!any) return error = at + why, false;
                    // The cast is not checked at run time, so both asset kinds have to deliver a
                    // Motion.
                    s.motion = std::static_pointer_cast<const Motion>(any);
                } else {
                    auto it = clips.find(clip);
                    if (it == clips.end()) return error = at + "no clip named '" + clip + "'", false;
                    s.motion = it->second;
                }
            }
            // Only finiteness is checked: zero and negative speeds pass.
            if (sj.contains("speed") && (!sj["speed"].is_number() || !std::isfinite(sj["speed"].get<double>())))
                return error = at + "speed: expected a number", false;
            s.speed = sj.value("speed", 1.f);
            // The state's own "loop" wins, even when it is false; otherwise the clip's flag
            // applies, and an empty state does not loop.
            s.loop = sj.contains("loop") ? sj.value("loop", false) : (s.motion && s.motion->loop);
            if (sj.contains("transitions")) {
                if (!sj["transitions"].is_array()) return error = at + "transitions: expected an array", false;
                for (const Json& tj : sj["transitions"]) {
                    AnimTransition t;
                    if (!readTransition(*this, names, tj, false, t, error)) return error = at + error, false;
                    s.transitions.push_back(t);
                }
            }
            layer.states.push_back(std::move(s));
        }
        // Must follow the loop above, since findState searches layer.states. Without "default" the
        // index stays 0, which is valid because an empty state list was refused.
        if (lj.contains("default")) {
            if (!lj["default"].is_string()) return error = where + "default: expected a state name", false;
            layer.defaultState = layer.findState(lj["default"].get<std::string>());
            if (layer.defaultState < 0) return error = where + "default names an unknown state", false;
        }
        // Targets resolve against this layer's names, so an any-state transition cannot lead into
        // another layer.
        if (lj.contains("anyState")) {
            if (!lj["anyState"].is_array()) return error = where + "anyState: expected an array", false;
            for (const Json& tj : lj["anyState"]) {
                AnimTransition t;
                if (!readTransition(*this, names, tj, true, t, error)) return error = where + "anyState: " + error, false;
                layer.anyState.push_back(t);
            }
        }
        layers.push_back(std::move(layer));
    }
    return true;
}

std::shared_ptr<const AnimationGraph> AnimationGraph::load(std::string_view name, std::string& error) {
    return loadJsonAsset<AnimationGraph>("anim", name, error);
}

namespace {
// Initialising this constant is what runs the registration; nothing reads the value here.
const bool registered = registerAssetKind<AnimationGraph>();
}  // namespace

}  // namespace quorvel
