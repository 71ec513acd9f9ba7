/*
 * Owns every scene object, walks its components through create, enable, start, per-frame hooks and
 * destruction, and steps the attached systems in a fixed order each frame. Objects enter through
 * createObject, either directly or staged in a batch whose components wait for commit;
 * activateComponent queues first starts, and runStarts drains that queue just before the frame
 * updates. Destruction has two stages: destroy only marks and queues, and runDestruction later
 * runs the hooks and frees the memory. Freeing leaves null slots in the object and hook lists, so
 * loops running over them keep their indices, and compact closes the gaps once those loops are
 * over. Each object and component stores its own slot number, which must match its list position
 * at all times.
 */
#include "platform/core/World.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/PrefStoreBase.h"

namespace quorvel {
namespace {
World* g_current = nullptr;
// Summed deltas can land a hair under a full step; without this slack that step would slip to the
// next frame.
constexpr double kStepSlack = 1e-9;
// Bounds the chain in which onDestroy hooks keep destroying further objects, so a frame cannot
// hang on it.
constexpr int kMaxDestroyRounds = 64;
}  // namespace

// Worlds nest: the newest becomes current and the destructor hands back to the one before, so they
// should end in reverse order of creation.
World::World() : previous_(g_current) { g_current = this; }

World::~World() {
    clear();
    if (g_current == this) g_current = previous_;
}

World* World::current() { return g_current; }

// ---- objects ----

SceneObject* World::createObject(std::string name, SceneObject* parent, ObjectBatch* batch) {
    if (parent && parent->destroyRequested_) {
        logError("World.createObject: parent '", parent->name(), "' is destroyed; '", name, "' not created");
        return nullptr;
    }
    // A child of a staged parent joins the parent's batch, so its components do not wake before
    // the rest of the batch.
    if (!batch && parent && parent->staged_) batch = parent->batch_;
    // A committed batch is never walked again, so an object added to it now would stay staged for
    // good.
    if (batch && !batch->open) {
        logError("World.createObject: batch already committed; '", name, "' not created");
        return nullptr;
    }
    auto owned = std::unique_ptr<SceneObject>(new SceneObject(*this, std::move(name)));
    SceneObject* o = owned.get();
    o->index_ = static_cast<std::uint32_t>(objects_.size());
    objects_.push_back(std::move(owned));
    if (parent) {
        o->parent_ = parent;
        parent->children_.push_back(o);
    }
    o->refreshActiveInHierarchy();
    if (batch) {
        o->staged_ = true;
        o->batch_ = batch;
        batch->objects.emplace_back(o);
    }
    return o;
}

void World::commit(ObjectBatch& batch) {
    if (!batch.open) return;
    // Closed before any hook runs, so a hook can neither commit the batch again nor add to it.
    batch.open = false;
    std::vector<SceneObject*> built;
    built.reserve(batch.objects.size());
    // The whole batch leaves the staged state before the first hook. Otherwise an onCreate that
    // made a child under a later object of the batch would pick up the closed batch and be
    // refused.
    for (auto& r : batch.objects)
        if (SceneObject* o = r.get()) {
            o->staged_ = false;
            o->batch_ = nullptr;
            built.push_back(o);
        }
    // Object by object in creation order, component by component. A big batch's components
    // were made long before and are out of cache: each object's are asked for a few objects
    // ahead (the object itself is in cache from the loop above).
    for (std::size_t k = 0; k < built.size(); ++k) {
        if (k + 4 < built.size())
            for (const auto& c : built[k + 4]->components_) __builtin_prefetch(c.get());
        SceneObject* o = built[k];
        // A hook of an earlier object may have destroyed this one or switched it off.
        if (o->destroyRequested_ || !o->activeInHierarchy()) continue;
        // Components that a hook adds during the walk are not visited here; the second bound
        // covers a list that shrinks.
        const std::size_t n = o->components_.size();
        for (std::size_t i = 0; i < n && i < o->components_.size(); ++i) activateComponent(*o->components_[i]);
    }
}

void World::discard(ObjectBatch& batch) {
    // Frees at once instead of queueing. Roots go first and take their subtrees with them; the
    // second loop finds those references empty and handles objects whose parent lies outside the
    // batch. Components that never ran onCreate get no onDestroy.
    batch.open = false;
    for (auto& r : batch.objects)
        if (SceneObject* o = r.get(); o && !o->parent_) destroyNow(*o);
    for (auto& r : batch.objects)
        if (SceneObject* o = r.get()) destroyNow(*o);
    batch.objects.clear();
}

void World::registerComponent(Component& c) {
    // A component enters only the lists of hooks it has, and registration order becomes the order
    // of the updates.
    const HookMask hooks = c.hooks();
    if (hooks & kHookFrame) {
        c.frameIndex_ = static_cast<std::uint32_t>(frameList_.size());
        frameList_.push_back(&c);
    }
    if (hooks & kHookPhysics) {
        c.physicsIndex_ = static_cast<std::uint32_t>(physicsList_.size());
        physicsList_.push_back(&c);
    }
    if (hooks & kHookAfterFrame) {
        c.afterIndex_ = static_cast<std::uint32_t>(afterList_.size());
        afterList_.push_back(&c);
    }
}

// Nulls the slots instead of erasing them, because a frame loop may be walking the list by index.
// Resetting to kNoSlot makes a second call harmless, which matters when a destroyed component's
// object is freed later.
void World::unlist(Component& c) {
    if (c.frameIndex_ != Component::kNoSlot) frameList_[c.frameIndex_] = nullptr;
    if (c.physicsIndex_ != Component::kNoSlot) physicsList_[c.physicsIndex_] = nullptr;
    if (c.afterIndex_ != Component::kNoSlot) afterList_[c.afterIndex_] = nullptr;
    c.frameIndex_ = c.physicsIndex_ = c.afterIndex_ = Component::kNoSlot;
    needsCompact_ = true;
}

// onCreate runs once per component, even for a disabled one; onEnable follows only if the
// component and its object are active. Each flag is set before its hook, so a call back into here
// from the hook cannot run it twice.
void World::activateComponent(Component& c) {
    if (c.destroyed_ || c.destroyRequested_) return;
    SceneObject& o = *c.object_;
    if (!c.created_) {
        c.created_ = true;
        c.onCreate();
    }
    // Checked after onCreate, which may have disabled the component, switched off the object or
    // asked for destruction.
    if (c.enabled_ && !c.on_ && o.activeInHierarchy() && !c.destroyRequested_) {
        c.on_ = true;
        c.onEnable();
        // One start per lifetime: enabling, disabling and enabling again before the next frame
        // leaves a single queue entry. on_ is read again since onEnable may have switched the
        // component off.
        if (!c.started_ && !c.startQueued_ && c.on_) {
            c.startQueued_ = true;
            pendingStarts_.emplace_back(&c);
        }
    }
}

// Destruction passes false because finishComponent stops the routines itself, after onDestroy.
// Delayed calls survive a mere deactivation.
void World::deactivateComponent(Component& c, bool stopRoutines) {
    if (c.on_) {
        c.on_ = false;
        c.onDisable();
    }
    if (stopRoutines) scheduler_.stopAll(c);
}

void World::awaken(SceneObject& object) {
    if (!object.activeInHierarchy()) return;
    // The size is read afresh each time, so components added by a hook are woken too.
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        activateComponent(*object.components_[i]);
        if (!object.activeInHierarchy()) return;  // a hook switched it off again
    }
    // Copied because hooks may attach or detach children; children added meanwhile are not visited
    // by this loop.
    const auto children = object.children_;
    for (SceneObject* child : children)
        if (child->activeInHierarchy()) awaken(*child);
}

void World::sleep(SceneObject& object) {
    for (std::size_t i = 0; i < object.components_.size(); ++i)
        deactivateComponent(*object.components_[i], true);
    const auto children = object.children_;
    for (SceneObject* child : children) sleep(*child);
}

void World::destroy(SceneObject* object, double delaySeconds) {
    if (!object) {
        logError("World.destroy: no object (empty reference)");
        return;
    }
    if (object->destroyRequested_) {
        logError("World.destroy: '", object->name(), "' is already destroyed");
        return;
    }
    // Written as a negated comparison so that NaN is refused along with negative delays.
    if (!(delaySeconds >= 0)) {
        logError("World.destroy: '", object->name(), "' negative or invalid delay ", delaySeconds);
        return;
    }
    if (delaySeconds > 0) {
        // The object is not marked yet, so it stays usable and may still be destroyed sooner. The
        // due moment is in game time, so a time scale of 0 holds it off.
        timedDestroys_.push_back({Ref<SceneObject>(object), time_.time + delaySeconds});
        return;
    }
    // From here lookups skip the object and createObject refuses it as a parent, though its memory
    // stays until runDestruction.
    object->destroyRequested_ = true;
    destroyQueue_.emplace_back(object);
}

void World::destroy(Component* component) {
    if (!component) {
        logError("World.destroy: no component (empty reference)");
        return;
    }
    if (component->destroyRequested_) {
        logError("World.destroy: ", component->typeName(), " on '", component->object().name(),
                 "' is already destroyed");
        return;
    }
    component->destroyRequested_ = true;
    componentDestroyQueue_.emplace_back(component);
}

// onDestroy (if onCreate ran), then its delayed calls and routines end.
void World::finishComponent(Component& c) {
    c.destroyRequested_ = true;
    if (c.created_ && !c.destroyed_) {
        c.destroyed_ = true;
        c.onDestroy();
    }
    // Also covers components whose onCreate never ran.
    c.destroyed_ = true;
    // Comes after onDestroy so that anything the hook itself scheduled is ended as well.
    scheduler_.cancelAll(c);
    scheduler_.stopAll(c);
}

void World::destroyComponentNow(Component& c) {
    // The queue may name a component already finished; its hooks must not run twice.
    if (c.destroyed_) return;
    deactivateComponent(c, false);
    finishComponent(c);
    unlist(c);
}

void World::destroyNow(SceneObject& object) {
    // Whole subtree, parent before children.
    std::vector<SceneObject*> subtree{&object};
    // The list grows while it is walked, giving level order: a root with children A and B, where A
    // has child C, yields root, A, B, C.
    for (std::size_t i = 0; i < subtree.size(); ++i)
        for (SceneObject* c : subtree[i]->children_) subtree.push_back(c);
    // Marks the whole subtree before any hook runs, so no hook can attach a new child to it.
    for (SceneObject* o : subtree) o->destroyRequested_ = true;
    // Every onDisable in the subtree runs before the first onDestroy.
    for (SceneObject* o : subtree)
        for (std::size_t i = 0; i < o->components_.size(); ++i) deactivateComponent(*o->components_[i], false);
    for (SceneObject* o : subtree) {
        for (std::size_t i = 0; i < o->components_.size(); ++i) finishComponent(*o->components_[i]);
        // Systems are told while the object and its components are still in memory.
        for (auto& s : systems_) s.system->objectDestroyed(*this, *o);
    }
    if (object.parent_) {
        auto& sib = object.parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), &object), sib.end());
        object.parent_ = nullptr;
    }
    // Free children first so no freed parent is ever reachable from a live child.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        SceneObject* o = *it;
        // The hook lists hold plain pointers, so they must let go before the components are freed.
        for (auto& c : o->components_) unlist(*c);
        objects_[o->index_].reset();
    }
    needsCompact_ = true;
}

void World::runDestruction() {
    if (!timedDestroys_.empty()) {
        std::vector<TimedDestroy> keep;
        for (auto& t : timedDestroys_) {
            SceneObject* o = t.object.get();
            if (!o || o->destroyRequested_) continue;
            // The tolerance absorbs rounding: ten frames of 0.1 sum to 0.9999999999999999, which
            // still meets a due time of 1.0.
            if (t.due <= time_.time + 1e-7) {
                o->destroyRequested_ = true;
                destroyQueue_.emplace_back(o);
            } else {
                keep.push_back(t);
            }
        }
        timedDestroys_.swap(keep);
    }
    for (int round = 0; round < kMaxDestroyRounds; ++round) {
        if (destroyQueue_.empty() && componentDestroyQueue_.empty()) return;
        // Taken out before the hooks run; whatever they queue waits for the next round.
        auto comps = std::move(componentDestroyQueue_);
        componentDestroyQueue_.clear();
        // All component hooks run before any of these components is freed, so they can still reach
        // one another.
        for (auto& r : comps)
            if (Component* c = r.get()) destroyComponentNow(*c);
        // Free destroyed components from their objects.
        for (auto& r : comps)
            if (Component* c = r.get()) {
                auto& list = c->object_->components_;
                list.erase(std::remove_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; }),
                           list.end());
            }
        auto objs = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& r : objs)
            if (SceneObject* o = r.get()) destroyNow(*o);
    }
    logError("World.destroy: destruction still cascading after ", kMaxDestroyRounds, " rounds; rest next frame");
}

// Moves survivors down in order and rewrites their slots: A, null, B becomes A, B with B's slot
// going from 2 to 1. Must not run while a loop is walking these lists by index.
void World::compact() {
    if (!needsCompact_) return;
    needsCompact_ = false;
    std::size_t w = 0;
    for (std::size_t r = 0; r < objects_.size(); ++r)
        if (objects_[r]) {
            objects_[r]->index_ = static_cast<std::uint32_t>(w);
            if (w != r) objects_[w] = std::move(objects_[r]);
            ++w;
        }
    objects_.resize(w);
    compactList(frameList_, &Component::frameIndex_);
    compactList(physicsList_, &Component::physicsIndex_);
    compactList(afterList_, &Component::afterIndex_);
    // The starts of destroyed components would otherwise wait for the next frame's runStarts,
    // so a world cleared or unloaded and built again without a frame kept every one.
    std::erase_if(pendingStarts_, [](const Ref<Component>& c) { return c.empty(); });
}

void World::compactList(std::vector<Component*>& list, std::uint32_t Component::*slot) {
    std::size_t w = 0;
    for (std::size_t r = 0; r < list.size(); ++r)
        if (Component* c = list[r]) {
            c->*slot = static_cast<std::uint32_t>(w);
            list[w++] = c;
        }
    list.resize(w);
}

void World::unloadScene() {
    // Queues roots only, since destroyNow takes the children along. Surviving roots and those of
    // an uncommitted batch stay. The gaps remain until a later compact.
    for (auto& o : objects_)
        if (o && !o->parent_ && !o->survives_ && !o->staged_) {
            o->destroyRequested_ = true;
            destroyQueue_.emplace_back(o.get());
        }
    runDestruction();
}

void World::clear() {
    // Unlike unloadScene, this takes surviving and staged roots too, and drops the pending timed
    // destructions.
    for (auto& o : objects_)
        if (o && !o->parent_) {
            o->destroyRequested_ = true;
            destroyQueue_.emplace_back(o.get());
        }
    timedDestroys_.clear();
    runDestruction();
    compact();
}

// ---- lookups ----

SceneObject* World::find(std::string_view nameOrPath) const {
    // With a slash, the first part names a root and the rest is looked up below it:
    // "Menu/Panel/Ok" asks root "Menu" for "Panel/Ok". If that fails, the next root of the same
    // name is tried. Without a slash, an object at any depth matches, earliest in the list first.
    const auto slash = nameOrPath.find('/');
    if (slash != std::string_view::npos) {
        const std::string_view rootName = nameOrPath.substr(0, slash);
        for (const auto& o : objects_)
            if (o && !o->parent_ && !o->destroyRequested_ && o->activeInHierarchy() && o->name() == rootName)
                if (SceneObject* f = o->findChild(nameOrPath.substr(slash + 1)); f && f->activeInHierarchy())
                    return f;
        return nullptr;
    }
    for (const auto& o : objects_)
        if (o && !o->destroyRequested_ && o->activeInHierarchy() && o->name() == nameOrPath) return o.get();
    return nullptr;
}

SceneObject* World::findWithTag(std::string_view tag) const {
    for (const auto& o : objects_)
        if (o && !o->destroyRequested_ && o->activeInHierarchy() && o->tag() == tag) return o.get();
    return nullptr;
}

std::vector<SceneObject*> World::findAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    for (const auto& o : objects_)
        if (o && !o->destroyRequested_ && o->activeInHierarchy() && o->tag() == tag) out.push_back(o.get());
    return out;
}

std::vector<SceneObject*> World::roots() const {
    // Roots marked for destruction are still included until they are freed.
    std::vector<SceneObject*> out;
    for (const auto& o : objects_)
        if (o && !o->parent_ && !o->staged_) out.push_back(o.get());
    return out;
}

// ---- frame ----

void World::setTimeScale(float scale) {
    // NaN, negative and infinite values leave the old scale in place; 0 is valid and freezes game
    // time.
    if (!(scale >= 0) || !std::isfinite(scale)) {
        logError("World.setTimeScale: invalid time scale ", scale);
        return;
    }
    time_.timeScale = scale;
}

void World::requestQuit(int exitCode) {
    quitRequested_ = true;
    exitCode_ = exitCode;
}

void World::runStarts() {
    // Starts queued by an onStart fall beyond n and wait for the next frame; only the first n
    // entries are erased below.
    const std::size_t n = pendingStarts_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = pendingStarts_[i].get();
        if (!c || !c->startQueued_) continue;
        // Cleared even if the start is skipped, so a component switched off before its start is
        // queued again when it is next enabled.
        c->startQueued_ = false;
        if (c->on_ && !c->started_ && !c->destroyRequested_ && !c->object_->destroyRequested_) {
            c->started_ = true;
            c->onStart();
        }
    }
    pendingStarts_.erase(pendingStarts_.begin(), pendingStarts_.begin() + static_cast<std::ptrdiff_t>(n));
}

void World::frame(double realDelta) {
    // Kept so that a frame run from inside another world's code gives that world back at the end.
    World* outer = g_current;
    g_current = this;
    ++time_.frame;
    Log::get().setFrame(time_.frame);
    FrameStepTimer steps(stepTiming_ ? &stepTimes_ : nullptr);
    scheduler_.beginFrame();

    // 1. Input.
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i].system->input(*this);
    steps.done(0);

    // 2. Time.
    const double real = std::clamp(std::isfinite(realDelta) ? realDelta : 0.0, 0.0, Time::kMaxFrame);
    const double delta = real * time_.timeScale;
    time_.unscaledDelta = static_cast<float>(real);
    time_.delta = static_cast<float>(delta);
    time_.time += delta;
    time_.realTime += real;
    scheduler_.setNow(time_.time);
    steps.done(1);

    // 3. Physics steps.
    physicsAccumulator_ += delta;
    while (physicsAccumulator_ + kStepSlack >= Time::kPhysicsStep) {
        physicsAccumulator_ -= Time::kPhysicsStep;
        time_.inPhysicsStep = true;
        // Hooks read the fixed step as delta here; the frame's own value is put back after each
        // step.
        time_.delta = static_cast<float>(Time::kPhysicsStep);
        // Components added during a step join from the next one. Starts run after physics, so a
        // new component gets its first onFrame before its first onPhysicsStep.
        const std::size_t n = physicsList_.size();
        for (std::size_t i = 0; i < n; ++i)
            if (Component* c = physicsList_[i]; c && c->on_ && c->started_) c->onPhysicsStep();
        for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i].system->physicsStep(*this, Time::kPhysicsStep);
        time_.inPhysicsStep = false;
        time_.delta = static_cast<float>(delta);
    }
    // The slack can let a step through slightly early and leave a tiny negative remainder.
    if (physicsAccumulator_ < 0) physicsAccumulator_ = 0;
    steps.done(2);

    // 4. Pending starts.
    runStarts();
    steps.done(3);

    // 5. Frame updates. Prefetching a few ahead hides the miss on each component.
    {
        // Hooks may grow the list (new components): index it afresh, never keep its storage.
        const std::size_t n = frameList_.size();
        for (std::size_t i = 0; i < n; ++i) {
            // A component is more than one cache line (the class's own fields follow the base's).
            if (i + 12 < n)
                if (const char* ahead = reinterpret_cast<const char*>(frameList_[i + 12])) {
                    __builtin_prefetch(ahead);
                    __builtin_prefetch(ahead + 64);
                }
            // The slot is null if the component was unlisted, and the flags are read at its turn,
            // so one disabled earlier in this loop is skipped.
            if (Component* c = frameList_[i]; c && c->on_ && c->started_) c->onFrame();
        }
    }
    steps.done(4);

    // 6. Delayed calls and routine resumptions.
    const bool frozen = time_.timeScale == 0;
    scheduler_.runDue(time_.time, frozen);
    steps.done(5);

    // 7. Animation.
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i].system->animate(*this, time_.delta);
    steps.done(6);

    // 8. After-frame updates.
    {
        const std::size_t n = afterList_.size();
        for (std::size_t i = 0; i < n; ++i)
            if (Component* c = afterList_[i]; c && c->on_ && c->started_) c->onAfterFrame();
    }
    steps.done(7);

    // 9. Render, then end-of-frame routines.
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i].system->render(*this);
    scheduler_.runEndOfFrame(frozen);
    steps.done(8);

    // 10. Deferred destruction, then systems (scene activation), then the store.
    runDestruction();
    compact();
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i].system->endFrame(*this);
    // Closes the gaps left by anything the systems destroyed in endFrame.
    compact();
    // Last, so that preferences written by onDestroy or endFrame belong to this frame's commit.
    if (prefs_) prefs_->commitFrame();
    steps.done(9);
    // With no world current before the call, this one stays current.
    g_current = outer ? outer : this;
}

}  // namespace quorvel
