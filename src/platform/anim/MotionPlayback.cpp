/*
 * Applies clips to scene objects and fires their events. bind resolves a clip's node paths once
 * and keeps the result, which applyMotion then uses to write sampled values, blended by weight.
 * Events take two steps: collectEvents gathers what a span of play time covers, and dispatchEvents
 * runs the operations afterwards, since an operation may destroy the animator.
 */
#include "platform/anim/MotionPlayback.h"

#include <cmath>

#include "platform/core/ComponentLog.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Trace.h"
#include "platform/gfx/MeshDrawer.h"

namespace quorvel {

// Clips are matched by pointer, so the node search and its error messages run only while a clip
// has no entry in bound_.
const MotionBinder::Bound& MotionBinder::bind(const Component& owner, const std::shared_ptr<const Motion>& motion) {
    for (const Bound& b : bound_)
        if (b.motion == motion) return b;
    Bound b;
    b.motion = motion;
    SceneObject& root = owner.object();
    for (const MotionCurve& c : motion->curves) {
        SceneObject* node = c.node.empty() ? &root : root.findChild(c.node);
        if (!node)
            componentError(owner, "bind", "clip '", motion->name, "' animates missing node '", c.node, "'");
        // Missing nodes and renderers are stored as null rather than skipped, because applyMotion
        // finds them by curve index.
        b.nodes.emplace_back(node);
        MeshDrawer* r = nullptr;
        if (node && (c.property == CurveProperty::MaterialFloat || c.property == CurveProperty::MaterialVector)) {
            r = node->getComponent<MeshDrawer>();
            if (!r || static_cast<std::size_t>(c.slot) >= r->materialCount()) {
                componentError(owner, "bind", "clip '", motion->name, "' animates material parameter '", c.param,
                               "' of '", node->name(), "', which has no material in slot ", c.slot);
                r = nullptr;
            }
        }
        b.renderers.emplace_back(r);
    }
    bound_.push_back(std::move(b));
    return bound_.back();
}

// Below full weight the sample is mixed into the node's current value: 2 with a sample of 6 at
// weight 0.25 gives 3. Clips applied one after another therefore build on each other, and their
// order matters.
void applyMotion(const MotionBinder::Bound& bound, float clipTime, float weight) {
    if (weight <= 0) return;
    const bool full = weight >= 1;
    const auto& curves = bound.motion->curves;
    for (std::size_t i = 0; i < curves.size(); ++i) {
        const MotionCurve& c = curves[i];
        SceneObject* node = bound.nodes[i].get();
        if (!node) continue;
        const Vec4 v = c.sample(clipTime);
        switch (c.property) {
            case CurveProperty::Position:
                node->setLocalPosition(full ? Vec3(v) : glm::mix(node->localPosition(), Vec3(v), weight));
                break;
            case CurveProperty::Scale:
                node->setLocalScale(full ? Vec3(v) : glm::mix(node->localScale(), Vec3(v), weight));
                break;
            case CurveProperty::Rotation: {
                const Quat q(v.w, v.x, v.y, v.z);
                node->setLocalRotation(full ? q : glm::slerp(node->localRotation(), q, weight));
                break;
            }
            case CurveProperty::MaterialFloat:
            case CurveProperty::MaterialVector: {
                MeshDrawer* r = bound.renderers[i].get();
                Material* m = r ? r->material(static_cast<std::size_t>(c.slot)) : nullptr;
                if (!m) break;
                if (c.property == CurveProperty::MaterialFloat)
                    m->setFloat(c.param, full ? v.x : glm::mix(m->getFloat(c.param, v.x), v.x, weight));
                else
                    m->setVector(c.param, full ? v : glm::mix(m->getVector(c.param, v), v, weight));
                break;
            }
        }
    }
}

// The span excludes t0 and includes t1, so consecutive steps neither repeat nor lose an event.
// fresh includes t0 as well, for events right at the start.
void collectEvents(const Motion& motion, double t0, double t1, bool fresh, bool looping, std::vector<FiredEvent>& out) {
    if (motion.events.empty() || t1 < t0 || (t1 == t0 && !fresh)) return;
    const double len = motion.length;
    for (const MotionEvent& e : motion.events) {
        int passes = 0;
        if (!looping || len <= 0) {
            passes = (fresh ? e.time >= t0 : e.time > t0) && e.time <= t1 ? 1 : 0;
        } else {
            // Count k >= 0 with t0 < e + k·len <= t1.
            const double hi = std::floor((t1 - e.time) / len);
            // Passes are the difference of the two floors. With length 2, an event at 0.5 and a
            // step from 0.4 to 4.6, hi is 2 and lo is -1, so it fires 3 times, at 0.5, 2.5 and
            // 4.5.
            double lo = std::floor((t0 - e.time) / len);
            if (fresh && std::fmod(t0 - e.time, len) == 0) lo -= 1;  // an event exactly at the start
            // Keeps occurrences before the first pass (k < 0) out of the count.
            lo = std::max(lo, -1.0);
            passes = hi > lo ? static_cast<int>(std::min(hi - lo, static_cast<double>(kMaxPassesPerStep))) : 0;
        }
        for (int k = 0; k < passes; ++k) out.push_back({motion.name, e.op, e.arg});
    }
}

void dispatchEvents(Component& owner, const std::vector<FiredEvent>& events) {
    if (events.empty()) return;
    Ref<Component> self(&owner);
    for (const FiredEvent& e : events) {
        if (!self) return;  // an event destroyed its animator
        Component* target = nullptr;
        // Only the first live component with the operation gets the event. The walk ends before
        // callOp, which may change the component list.
        for (const auto& c : owner.object().components())
            if (!c->destroyed() && c->typeInfo().findOp(e.op)) {
                target = c.get();
                break;
            }
        if (!target) {
            componentError(owner, "event", "clip '", e.clip, "': no component on '", owner.object().name(),
                           "' has an operation '", e.op, "'");
            continue;
        }
        Trace::get().write("anim", owner.object().path() + " event " + e.op);
        target->callOp(e.op, e.arg);
    }
}

}  // namespace quorvel
