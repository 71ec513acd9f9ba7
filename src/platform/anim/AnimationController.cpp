/*
 * Runs a layered state machine over an AnimationGraph and writes the blended pose, root motion and
 * clip events to its scene object. Between frames callers set parameters or ask for a cross-fade;
 * advance() then moves the state clocks, picks transitions with holds(), starts them through
 * begin() and applies the pose. values_ runs parallel to the graph's parameters and layers_ to its
 * layers, so one index serves both sides. built_ remembers the graph they were made for:
 * advance(), crossFade() and the parameter setters call reset() first when the controller differs,
 * which the const readers cannot do.
 */
#include "platform/anim/AnimationController.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/RootMotionReceiver.h"
#include "platform/anim/WrittenParameters.h"
#include "platform/core/ComponentLog.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Trace.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(AnimationController)

void AnimationController::describe(TypeBuilder<AnimationController>& type) {
    type.field("controller", &AnimationController::controller)
        .field("applyRootMotion", &AnimationController::applyRootMotion)
        .field("speed", &AnimationController::speed)
        .state("runtime", [](const AnimationController& a) { return a.stateJson(); })
        .loadCheck(checkWrittenParameters)
        .op("setTrigger", [](AnimationController& a, std::string name) { a.setTrigger(name); })
        .op("resetTrigger", [](AnimationController& a, std::string name) { a.resetTrigger(name); })
        .op("play", [](AnimationController& a, std::string state) { a.play(state); })
        // By name a cross-fade takes a quarter second.
        .op("crossFade", [](AnimationController& a, std::string state) { a.crossFade(state, 0.25f); });
}

void AnimationController::setController(std::shared_ptr<const AnimationGraph> c, std::string name) {
    controller.asset = std::move(c);
    // The asset is stored first because an empty name falls back to the new asset's own name.
    controller.name = name.empty() && controller.asset ? controller.asset->name : std::move(name);
    reset();
}

// Starts over on the current controller: parameters take their initial values, layers their
// default states, and bindings and damping rates are dropped. Without a controller the vectors
// stay empty, and the range checks elsewhere rely on that. reported_ is kept, so an error already
// written is not repeated after a swap.
void AnimationController::reset() {
    const AnimationGraph* c = controller.get();
    built_ = c;
    binder_.clear();
    values_.clear();
    dampSpeeds_.clear();
    layers_.clear();
    if (!c) return;
    for (const AnimParam& p : c->params) values_.push_back(p.initial);
    for (const AnimLayer& l : c->layers) {
        LayerRun run;
        run.state = l.defaultState;
        run.weight = l.weight;
        layers_.push_back(run);
    }
}

// True only the first time this component reports the pair, so a bad name used every frame writes
// one line. The newline keeps pairs such as "ab" + "c" and "a" + "bc" apart.
bool AnimationController::reportOnce(std::string_view op, std::string_view name) {
    std::string key = std::string(op) + '\n' + std::string(name);
    if (std::find(reported_.begin(), reported_.end(), key) != reported_.end()) return false;
    reported_.push_back(std::move(key));
    return true;
}

// Turns a name into an index of values_, or -1 when there is no controller, no such parameter or
// the wrong type. Callers then skip the write or return zero.
int AnimationController::checkedParam(std::string_view op, std::string_view name, std::initializer_list<ParamType> types) {
    if (built_ != controller.get()) reset();
    const AnimationGraph* c = controller.get();
    if (!c) {
        // The key leaves the parameter name out, so one line per operation covers whatever names
        // are tried without a controller.
        if (reportOnce(op, "")) componentError(*this, op, "no controller; '", name, "' not changed");
        return -1;
    }
    const int id = c->findParam(name);
    if (id < 0) {
        if (reportOnce(op, name))
            componentError(*this, op, "controller '", c->name, "' has no parameter '", name, "'");
        return -1;
    }
    const ParamType t = c->params[static_cast<std::size_t>(id)].type;
    // More than one type can be accepted, as getBool does with triggers; the message names the
    // first of the list.
    if (std::find(types.begin(), types.end(), t) == types.end()) {
        if (reportOnce(op, name))
            componentError(*this, op, "parameter '", name, "' is a ", enumName(t), ", not a ", enumName(*types.begin()));
        return -1;
    }
    return id;
}

void AnimationController::setFloat(std::string_view name, float value) {
    if (int id = checkedParam("setFloat", name, {ParamType::Float}); id >= 0) values_[static_cast<std::size_t>(id)] = value;
}
void AnimationController::setInteger(std::string_view name, int value) {
    // All parameter types share a float slot, so integers are exact only up to 16,777,216 in size.
    if (int id = checkedParam("setInteger", name, {ParamType::Int}); id >= 0)
        values_[static_cast<std::size_t>(id)] = static_cast<float>(value);
}
void AnimationController::setBool(std::string_view name, bool value) {
    if (int id = checkedParam("setBool", name, {ParamType::Bool}); id >= 0)
        values_[static_cast<std::size_t>(id)] = value ? 1.f : 0.f;
}
// The trigger stays set until a transition conditioned on it starts or resetTrigger() clears it.
// Setting it twice before then still counts once.
void AnimationController::setTrigger(std::string_view name) {
    if (int id = checkedParam("setTrigger", name, {ParamType::Trigger}); id >= 0) {
        values_[static_cast<std::size_t>(id)] = 1;
        Trace::get().write("anim", object().path() + " trigger " + std::string(name));
    }
}
void AnimationController::resetTrigger(std::string_view name) {
    if (int id = checkedParam("resetTrigger", name, {ParamType::Trigger}); id >= 0) values_[static_cast<std::size_t>(id)] = 0;
}
float AnimationController::getFloat(std::string_view name) {
    const int id = checkedParam("getFloat", name, {ParamType::Float});
    return id >= 0 ? values_[static_cast<std::size_t>(id)] : 0.f;
}
int AnimationController::getInteger(std::string_view name) {
    const int id = checkedParam("getInteger", name, {ParamType::Int});
    return id >= 0 ? static_cast<int>(values_[static_cast<std::size_t>(id)]) : 0;
}
bool AnimationController::getBool(std::string_view name) {
    const int id = checkedParam("getBool", name, {ParamType::Bool, ParamType::Trigger});
    return id >= 0 && values_[static_cast<std::size_t>(id)] != 0;
}

// Gives the index for setFloat(int, float), or -1 without an error line. The index belongs to this
// controller; after a swap it has to be looked up again.
int AnimationController::paramId(std::string_view name) const {
    const AnimationGraph* c = controller.get();
    return c ? c->findParam(name) : -1;
}

void AnimationController::setFloat(int id, float value) {
    if (built_ != controller.get()) reset();
    // The size test comes before the type test: with no controller values_ is empty, so the null
    // controller is never dereferenced.
    if (id < 0 || static_cast<std::size_t>(id) >= values_.size() ||
        controller->params[static_cast<std::size_t>(id)].type != ParamType::Float) {
        if (reportOnce("setFloat", std::to_string(id))) componentError(*this, "setFloat", "no float parameter #", id);
        return;
    }
    values_[static_cast<std::size_t>(id)] = value;
}

// Moves the value toward the target over several calls, keeping its rate of change in dampSpeeds_.
// From 0 toward 1 with damp time 0.2 and a step of 0.02, omega is 10, x is 0.2 and decay about
// 0.819; the value becomes about 0.017 and the rate about 1.64, so it starts gently and speeds up.
void AnimationController::setFloat(std::string_view name, float target, float dampTime, float deltaTime) {
    const int id = checkedParam("setFloat", name, {ParamType::Float});
    if (id < 0) return;
    // Rejected before anything is stored, since a NaN would stay in the value and rate for later
    // calls. This line is written on each bad call, not once.
    if (!(std::isfinite(target) && std::isfinite(dampTime) && std::isfinite(deltaTime) && dampTime >= 0 &&
          deltaTime >= 0)) {
        componentError(*this, "setFloat", "'", name, "': target ", target, ", damp time ", dampTime,
                       " and delta time ", deltaTime, " must be finite, the times zero or more");
        return;
    }
    const auto i = static_cast<std::size_t>(id);
    // Made on the first damped call after a reset, which leaves the vector empty.
    if (dampSpeeds_.size() != values_.size()) dampSpeeds_.assign(values_.size(), 0.f);
    float& value = values_[i];
    float& rate = dampSpeeds_[i];
    if (dampTime <= 0) {
        value = target;
        rate = 0;
        return;
    }
    if (deltaTime <= 0) return;
    // Critically damped spring toward a target held over the step (the exponential by its usual
    // polynomial stand-in).
    const float omega = 2.0f / dampTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float offset = value - target;
    const float temp = (rate + omega * offset) * deltaTime;
    rate = (rate - omega * temp) * decay;
    float next = target + (offset + temp) * decay;
    // No overshoot: stop on the target if the step would carry past it.
    if ((offset > 0) == (next - target < 0) && offset != 0) {
        // Reached when the offset has changed sign or become zero. The rate is cleared too, or the
        // next call would carry the value past the target. A value that began exactly on the
        // target is exempt and may still move by its leftover rate.
        next = target;
        rate = 0;
    }
    value = next;
}

bool AnimationController::validLayer(std::string_view op, int layer) {
    if (built_ != controller.get()) reset();
    if (layer >= 0 && static_cast<std::size_t>(layer) < layers_.size()) return true;
    if (reportOnce(op, "#" + std::to_string(layer)))
        componentError(*this, op, "no layer ", layer, " (", layers_.size(), " layers)");
    return false;
}

// During a cross-fade this is true for the source state only, as currentStateName() reports the
// source until the fade ends; isInNextState() answers for the destination.
bool AnimationController::isInState(int layer, std::string_view state) {
    if (!validLayer("isInState", layer)) return false;
    const AnimLayer& def = controller->layers[static_cast<std::size_t>(layer)];
    if (def.findState(state) < 0) {
        if (reportOnce("isInState", state))
            componentError(*this, "isInState", "layer '", def.name, "' has no state '", state, "'");
        return false;
    }
    return currentStateName(layer) == state;
}

bool AnimationController::isInNextState(int layer, std::string_view state) {
    if (!validLayer("isInNextState", layer)) return false;
    const LayerRun& run = layers_[static_cast<std::size_t>(layer)];
    // Outside a fade there is no next state, so the answer is false. An unknown state name is
    // false too, without an error line.
    return run.from >= 0 && controller->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(run.state)].name == state;
}

bool AnimationController::inTransition(int layer) const {
    return layer >= 0 && static_cast<std::size_t>(layer) < layers_.size() && layers_[static_cast<std::size_t>(layer)].from >= 0;
}

// Reads the graph rather than layers_, so it works before the first reset. Anything not found
// gives 1, not 0.
float AnimationController::stateLength(int layer, std::string_view state) const {
    const AnimationGraph* c = controller.get();
    if (!c || layer < 0 || static_cast<std::size_t>(layer) >= c->layers.size()) return 1;
    const AnimLayer& def = c->layers[static_cast<std::size_t>(layer)];
    const int i = def.findState(state);
    return i < 0 ? 1.0f : def.states[static_cast<std::size_t>(i)].length();
}

std::string AnimationController::currentStateName(int layer) const {
    if (layer < 0 || static_cast<std::size_t>(layer) >= layers_.size() || !controller) return {};
    const LayerRun& run = layers_[static_cast<std::size_t>(layer)];
    return controller->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(run.from >= 0 ? run.from : run.state)].name;
}

// Counts whole passes as well as the fraction, because the clock is not wrapped for loops: 5
// seconds into a state of length 2 gives 2.5. During a fade it is the source's time.
double AnimationController::normalizedTime(int layer) const {
    if (layer < 0 || static_cast<std::size_t>(layer) >= layers_.size() || !controller) return 0;
    const LayerRun& run = layers_[static_cast<std::size_t>(layer)];
    const AnimState& s = controller->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(run.from >= 0 ? run.from : run.state)];
    return (run.from >= 0 ? run.fromTime : run.time) / s.length();
}

void AnimationController::crossFade(std::string_view state, float duration, int layer) {
    if (built_ != controller.get()) reset();
    if (!controller) {
        if (reportOnce("crossFade", "")) componentError(*this, "crossFade", "no controller; state '", state, "'");
        return;
    }
    int target = -1;
    for (std::size_t l = 0; l < layers_.size() && target < 0; ++l) {
        // A negative layer searches them in order and the first one with the state wins. A layer
        // number out of range skips them all and ends in the error below, so layers_ is not
        // indexed with it.
        if (layer >= 0 && static_cast<int>(l) != layer) continue;
        target = controller->layers[l].findState(state);
        if (target >= 0) layer = static_cast<int>(l);
    }
    if (target < 0) {
        if (reportOnce("crossFade", state)) {
            // The layer is only overwritten on a match, so here it still tells whether the caller
            // named one.
            if (layer < 0)
                componentError(*this, "crossFade", "no layer has a state '", state, "'");
            else
                componentError(*this, "crossFade", "layer ", layer, " has no state '", state, "'");
        }
        return;
    }
    // Into the state already playing too: it starts again from its start (a shot's animation per shot).
    LayerRun& run = layers_[static_cast<std::size_t>(layer)];
    AnimTransition t;
    t.to = target;
    t.duration = std::max(duration, 0.f);
    // This transition has no conditions, so no trigger is used up.
    std::vector<int> none;
    begin(run, t, none);
}

// Layer 0 stores the weight as well, but advance() plays it at full weight regardless.
void AnimationController::setLayerWeight(int layer, float weight) {
    if (!validLayer("setLayerWeight", layer)) return;
    layers_[static_cast<std::size_t>(layer)].weight = std::clamp(weight, 0.f, 1.f);
}

float AnimationController::layerWeight(int layer) const {
    if (layer < 0 || static_cast<std::size_t>(layer) >= layers_.size()) return 0;
    return layers_[static_cast<std::size_t>(layer)].weight;
}

// All conditions must hold, so a transition without any holds at once. Equals and NotEqual compare
// floats exactly.
bool AnimationController::holds(const AnimTransition& t) const {
    for (const AnimCondition& c : t.conditions) {
        const float v = values_[static_cast<std::size_t>(c.param)];
        bool ok = false;
        switch (c.mode) {
            case ConditionMode::If: ok = v != 0; break;
            case ConditionMode::IfNot: ok = v == 0; break;
            case ConditionMode::Greater: ok = v > c.threshold; break;
            case ConditionMode::Less: ok = v < c.threshold; break;
            case ConditionMode::Equals: ok = v == c.threshold; break;
            case ConditionMode::NotEqual: ok = v != c.threshold; break;
        }
        if (!ok) return false;
    }
    return true;
}

void AnimationController::begin(LayerRun& run, const AnimTransition& t, std::vector<int>& consumed) {
    // Triggers are only noted here; advance() resets them once the other layers have had their
    // turn.
    for (const AnimCondition& c : t.conditions)
        if (controller->params[static_cast<std::size_t>(c.param)].type == ParamType::Trigger) consumed.push_back(c.param);
    if (t.duration > 0) {
        // A fade interrupted by a new one keeps only its destination as the source.
        run.from = run.state;
        // The outgoing state's clock is copied before it is restarted below. That lets a state
        // fade into itself, with the old and new passes running on separate clocks.
        run.fromTime = run.time;
        run.fromFresh = run.fresh;
        run.fade = 0;
        run.fadeDuration = t.duration;
    } else {
        run.from = -1;
    }
    run.state = t.to;
    run.time = 0;
    run.fresh = true;
}

// Moves one state's clock and gathers what it passed on the way. A state with no weight still
// advances but fires no events. Only the base layer adds root motion, scaled by weight, so a fade
// a quarter done mixes 0.25 of the destination's movement with 0.75 of the source's.
void AnimationController::stepState(const AnimState& s, double& time, bool& fresh, float dt, float weight, bool base, Vec3& root) {
    const double t0 = time;
    // Backward play stops at the start of the state; there is no upper limit.
    const double t1 = std::max(0.0, t0 + static_cast<double>(dt) * s.speed);
    if (s.motion) {
        if (weight > 0) collectEvents(*s.motion, t0, t1, fresh, s.loop, events_);
        if (base && applyRootMotion) root += s.motion->rootDelta(t0, t1, s.loop) * weight;
    }
    time = t1;
    fresh = false;
}

void AnimationController::advance(float dt) {
    if (built_ != controller.get()) reset();
    const AnimationGraph* c = controller.get();
    if (!c) return;
    const float d = dt * speed;
    events_.clear();
    Vec3 root(0);
    std::vector<int> consumed;
    for (std::size_t l = 0; l < layers_.size(); ++l) {
        LayerRun& run = layers_[l];
        const AnimLayer& def = c->layers[l];
        const float w = l == 0 ? 1.f : run.weight;  // the base layer always counts fully
        float f = 1;
        if (run.from >= 0) {
            // The absolute value lets a fade finish under negative speed. With a fade of 0.25 and
            // steps of 0.1, f is 0.4, then 0.8, and the third step ends the fade.
            run.fade += std::abs(d);
            if (run.fade >= run.fadeDuration)
                run.from = -1;
            else
                f = run.fade / run.fadeDuration;
        }
        stepState(def.states[static_cast<std::size_t>(run.state)], run.time, run.fresh, d, w * f, l == 0, root);
        if (run.from >= 0)
            stepState(def.states[static_cast<std::size_t>(run.from)], run.fromTime, run.fromFresh, d, w * (1 - f), l == 0, root);
        // Transitions are only looked for outside a fade, so a trigger set during one waits for
        // its end. Any-state transitions go before the state's own, and the first that holds wins.
        if (run.from < 0) {
            const AnimState& s = def.states[static_cast<std::size_t>(run.state)];
            const AnimTransition* fire = nullptr;
            for (const AnimTransition& t : def.anyState)
                if ((t.to != run.state || t.canTransitionToSelf) && holds(t)) {
                    fire = &t;
                    break;
                }
            if (!fire) {
                // Compared without wrapping, so in a looping state an exit time of 0.9 stays
                // reached on later passes.
                const double normalized = run.time / s.length();
                for (const AnimTransition& t : s.transitions)
                    if ((!t.hasExitTime || normalized >= t.exitTime) && holds(t)) {
                        fire = &t;
                        break;
                    }
            }
            // A fade begun here has progress 0, so this frame still shows the source; the new
            // state's clock first moves on the next advance.
            if (fire) begin(run, *fire, consumed);
        }
        // Pose: the source fully, then the destination by the fade's progress, each by the layer weight.
        float progress = 1;
        if (run.from >= 0) {
            progress = run.fadeDuration > 0 ? run.fade / run.fadeDuration : 1.f;
            const AnimState& from = def.states[static_cast<std::size_t>(run.from)];
            // The source keeps w·(1 - progress) of the result, the destination w·progress.
            const float rest = 1 - w * progress;
            // The destination is applied afterwards and leaves only "rest" of what is there, so
            // the source is scaled up to compensate. With w 0.5 and progress 0.5, rest is 0.75 and
            // the factor 1/3; 1/3 of 0.75 is the wanted 0.25. The threshold avoids dividing by
            // almost zero near the end of a full-weight fade.
            const float fromFactor = rest > 1e-6f ? w * (1 - progress) / rest : 1.f;
            if (from.motion)
                applyMotion(binder_.bind(*this, from.motion), from.motion->clipTime(run.fromTime, from.loop), fromFactor);
        }
        const AnimState& cur = def.states[static_cast<std::size_t>(run.state)];
        if (cur.motion) applyMotion(binder_.bind(*this, cur.motion), cur.motion->clipTime(run.time, cur.loop), w * progress);
    }
    // Every layer sees a trigger in the frame it is consumed; then it resets.
    for (int p : consumed) values_[static_cast<std::size_t>(p)] = 0;
    // Gets the plain dt, not the one scaled by speed, and is called even when the movement is
    // zero.
    if (applyRootMotion) moveRoot(root, dt);
    if (!events_.empty()) {
        // Handlers run last and on a local list, so they can call back into this component. A
        // trigger they set outlives the reset above and is seen by the next advance.
        const std::vector<FiredEvent> fired = std::move(events_);
        events_.clear();
        dispatchEvents(*this, fired);
    }
}

// Turns the movement from the object's own axes by its rotation. The first active
// RootMotionReceiver takes it, zero included, and the object is then not moved here; without a
// receiver the object is translated directly.
void AnimationController::moveRoot(const Vec3& local, float dt) {
    SceneObject& o = object();
    const Vec3 displacement = local == Vec3(0) ? Vec3(0) : o.rotation() * local;
    for (const auto& c : o.components())
        if (auto* receiver = dynamic_cast<RootMotionReceiver*>(c.get()); receiver && c->isActiveAndEnabled()) {
            receiver->takeRootMotion(displacement, dt);
            return;
        }
    if (displacement != Vec3(0)) o.translate(displacement);
}

Json AnimationController::stateJson() const {
    Json j = Json::object();
    const AnimationGraph* c = controller.get();
    // Being const, this cannot rebuild, so it stays an empty object until the vectors match the
    // controller; indexing values_ below depends on that.
    if (!c || built_ != c) return j;
    Json params = Json::object();
    for (std::size_t i = 0; i < c->params.size(); ++i) {
        const AnimParam& p = c->params[i];
        const float v = values_[i];
        if (p.type == ParamType::Float) params[p.name] = v;
        else if (p.type == ParamType::Int) params[p.name] = static_cast<int>(v);
        else params[p.name] = v != 0;
    }
    j["parameters"] = params;
    Json layers = Json::array();
    for (std::size_t l = 0; l < layers_.size(); ++l) {
        const LayerRun& run = layers_[l];
        Json lj = {{"name", c->layers[l].name},
                   {"state", currentStateName(static_cast<int>(l))},
                   {"normalizedTime", normalizedTime(static_cast<int>(l))},
                   {"weight", run.weight}};
        // "state" above names the source during a fade, so the destination is given separately.
        if (run.from >= 0) lj["next"] = c->layers[l].states[static_cast<std::size_t>(run.state)].name;
        // The clip on show: during a cross-fade the source's, as for the state.
        const AnimState& shown = c->layers[l].states[static_cast<std::size_t>(run.from >= 0 ? run.from : run.state)];
        if (shown.motion) {
            lj["clip"] = shown.motion->name;
            if (!shown.motion->included.empty()) lj["includes"] = shown.motion->included;
        }
        layers.push_back(lj);
    }
    j["layers"] = layers;
    return j;
}

}  // namespace quorvel
