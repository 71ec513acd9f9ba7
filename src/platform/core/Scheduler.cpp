/*
 * Runs delayed calls and coroutine steps in order of due time, with a sequence number to break
 * ties. Calls and routines sit in slot arrays whose freed slots are reused; queued entries name a
 * slot by index and generation, so cancelling leaves the entry queued and dispatch() drops it
 * later as stale. A routine that awaits finds its scheduler through g_resuming and queues itself
 * again as a timed entry, a one-frame wait or an end-of-frame wait. A frame goes through
 * beginFrame(), runDue() and runEndOfFrame() in that order, and timed work added during runDue()
 * is held back until that run is over.
 */
#include "platform/core/Scheduler.h"

#include <algorithm>
#include <utility>

#include "platform/core/Component.h"
#include "platform/core/Log.h"

namespace quorvel {
namespace {
// Due times are sums of float steps; a hair of slack keeps "due now" from slipping a frame.
constexpr double kDueSlack = 1e-7;

// Set just while resume() is inside a routine's step and null outside of one, so the awaiters
// below may use it unchecked when a routine suspends there.
Scheduler* g_resuming = nullptr;  // main thread only, like the world
}  // namespace

Scheduler* Scheduler::resuming() { return g_resuming; }

// Swallowing the exception keeps it from leaving coro.resume(); the coroutine then goes on to its
// final suspend point.
void Routine::promise_type::unhandled_exception() noexcept {
    logError("routine ended by an exception");
}

detail::SecondsWait seconds(double s) {
    // Written as a negated comparison so that NaN, which fails every comparison, is caught along
    // with negative values.
    if (!(s >= 0)) {
        logError("seconds: negative or invalid wait ", s, ", waiting 0");
        s = 0;
    }
    return {s};
}

void detail::FrameWait::await_suspend(Routine::Handle h) const {
    Scheduler* s = Scheduler::resuming();
    if (endOfFrame)
        s->waitEndOfFrame(h.promise().self);
    else
        s->waitNextFrame(h.promise().self);
}

void detail::SecondsWait::await_suspend(Routine::Handle h) const {
    Scheduler::resuming()->waitSeconds(h.promise().self, seconds);
}

void detail::UntilWait::await_suspend(Routine::Handle h) {
    Scheduler::resuming()->waitUntil(h.promise().self, std::move(predicate));
}

Scheduler::~Scheduler() {
    // start() took the coroutine frames over from their Routine objects, so those still live have
    // to be destroyed here.
    for (auto& r : routines_)
        if (r.live && r.coro) r.coro.destroy();
}

void Scheduler::push(Entry e) {
    // Without the detour a call that schedules itself with delay 0 would be due again at once, and
    // the loop in runDue() would not end.
    if (inRunDue_)
        deferred_.push_back(e);
    else
        pushTimed(e);
}

void Scheduler::pushTimed(const Entry& e) {
    // Everything in the list has been taken: start over at the front and reuse the storage.
    if (inOrderHead_ == inOrder_.size()) {
        inOrder_.clear();
        inOrderHead_ = 0;
    }
    // Appending is allowed when the last entry is not later than the new one. With a last due time
    // of 5.0, an entry due at 5.5 is appended and one due at 3.0 goes to the heap.
    if (inOrder_.empty() || !Later{}(inOrder_.back(), e))
        inOrder_.push_back(e);
    else
        heap_.push(e);
}

// The pointer leads into one of the two stores, so it holds only until the next push or pop there.
const Scheduler::Entry* Scheduler::nextTimed() const {
    const Entry* a = inOrderHead_ < inOrder_.size() ? &inOrder_[inOrderHead_] : nullptr;
    const Entry* b = heap_.empty() ? nullptr : &heap_.top();
    if (!a) return b;
    if (!b) return a;
    return Later{}(*a, *b) ? b : a;
}

// Must pick the same store as nextTimed() did, and needs at least one entry left, since it pops
// the heap whenever the list does not win.
void Scheduler::popTimed() {
    const Entry* a = inOrderHead_ < inOrder_.size() ? &inOrder_[inOrderHead_] : nullptr;
    if (a && (heap_.empty() || !Later{}(*a, heap_.top()))) {
        ++inOrderHead_;
        // Keep the taken part from growing without end while entries keep coming.
        if (inOrderHead_ >= 4096 && inOrderHead_ * 2 >= inOrder_.size()) {
            // Erasing waits until at least half the list is taken, so it never moves more entries
            // than it drops: at head 4096 a list of 8192 is compacted, one of 10000 not before
            // head 5000.
            inOrder_.erase(inOrder_.begin(), inOrder_.begin() + static_cast<std::ptrdiff_t>(inOrderHead_));
            inOrderHead_ = 0;
        }
    } else {
        heap_.pop();
    }
}

// ---- delayed calls ----

void Scheduler::schedule(Component& owner, std::string name, double delay, double repeat,
                         std::function<void()> fn) {
    std::uint32_t index;
    if (!freeCalls_.empty()) {
        index = freeCalls_.back();
        freeCalls_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(calls_.size());
        calls_.emplace_back();
    }
    CallRecord& rec = calls_[index];
    rec.live = true;
    rec.owner = Ref<Component>(&owner);
    rec.name = std::move(name);
    rec.repeat = repeat;
    rec.fn = std::move(fn);
    auto& list = owner.work().calls;
    // Remembering the position in the owner's list lets detachCall() remove the call without a
    // search.
    rec.ownerSlot = static_cast<std::uint32_t>(list.size());
    list.push_back(index);
    ++liveCalls_;
    push({now_ + delay, seq_++, EntryKind::Call, index, rec.generation});
}

// Owner lists are unordered; removal swaps the last entry into the hole.
void Scheduler::detachCall(Component& owner, std::uint32_t index) {
    if (!owner.work_) return;
    const std::uint32_t slot = calls_[index].ownerSlot;
    auto& list = owner.work_->calls;
    if (slot >= list.size() || list[slot] != index) return;
    list[slot] = list.back();
    // The entry moved into the hole must learn its new slot, or its own removal would later miss
    // it. If the removed entry was the last one, this changes nothing.
    calls_[list[slot]].ownerSlot = slot;
    list.pop_back();
}

void Scheduler::detachRoutine(Component& owner, std::uint32_t index) {
    if (!owner.work_) return;
    const std::uint32_t slot = routineExtras_[index].ownerSlot;
    auto& list = owner.work_->routines;
    if (slot >= list.size() || list[slot].index != index) return;
    list[slot] = list.back();
    routineExtras_[list[slot].index].ownerSlot = slot;
    list.pop_back();
}

void Scheduler::freeCall(std::uint32_t index) {
    CallRecord& rec = calls_[index];
    if (!rec.live) return;
    if (Component* c = rec.owner.get()) detachCall(*c, index);
    rec.live = false;
    rec.fn = nullptr;
    rec.owner.reset();
    // Makes entries still queued for this slot stale. If a call of generation 1 is cancelled and
    // the slot reused, the old entry carries 1, the record 2, and dispatch() skips it.
    ++rec.generation;
    freeCalls_.push_back(index);
    --liveCalls_;
}

void Scheduler::cancel(Component& owner, std::string_view name) {
    if (!owner.work_) return;
    // Works on a copy, because freeCall() reorders and shrinks the owner's list.
    const auto ids = owner.work_->calls;
    for (std::uint32_t id : ids)
        if (calls_[id].name == name) freeCall(id);
}

void Scheduler::cancelAll(Component& owner) {
    if (!owner.work_) return;
    const auto ids = owner.work_->calls;
    for (std::uint32_t id : ids) freeCall(id);
}

bool Scheduler::pending(const Component& owner, std::string_view name) const {
    // An empty name asks whether the owner has any pending call at all.
    if (!owner.work_) return false;
    for (std::uint32_t id : owner.work_->calls)
        if (name.empty() || calls_[id].name == name) return true;
    return false;
}

// ---- routines ----

Scheduler::RoutineRecord* Scheduler::routine(RoutineHandle h) {
    // Slot 0 is filled from the start and never handed out, so index 0 means no routine.
    if (h.index == 0 || h.index >= routines_.size()) return nullptr;
    RoutineRecord& r = routines_[h.index];
    return (r.live && r.generation == h.generation) ? &r : nullptr;
}

const Scheduler::RoutineRecord* Scheduler::routine(RoutineHandle h) const {
    return const_cast<Scheduler*>(this)->routine(h);
}

RoutineHandle Scheduler::start(Component& owner, std::string name, Routine routineValue) {
    Routine::Handle coro = routineValue.release();
    if (!coro) return {};
    std::uint32_t index;
    if (!freeRoutines_.empty()) {
        index = freeRoutines_.back();
        freeRoutines_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(routines_.size());
        routines_.emplace_back();
        routineExtras_.emplace_back();
    }
    RoutineRecord& rec = routines_[index];
    rec.live = true;
    rec.running = false;
    rec.stopRequested = false;
    routineExtras_[index].owner = Ref<Component>(&owner);
    routineExtras_[index].name = std::move(name);
    rec.coro = coro;
    const RoutineHandle handle{index, rec.generation};
    // Has to be set before the first step, because the awaiters read it to know which routine to
    // queue.
    coro.promise().self = handle;
    auto& owned = owner.work().routines;
    routineExtras_[index].ownerSlot = static_cast<std::uint32_t>(owned.size());
    owned.push_back(handle);
    ++liveRoutines_;
    // The first step may run the routine to its end, in which case the handle returned below is
    // already stale.
    resume(index);
    return handle;
}

void Scheduler::resume(std::uint32_t index) {
    RoutineRecord& rec = routines_[index];
    rec.running = true;
    Routine::Handle coro = rec.coro;
    // Steps nest when a routine starts another one; the outer scheduler is put back once the inner
    // step returns.
    Scheduler* outer = std::exchange(g_resuming, this);
    coro.resume();
    g_resuming = outer;
    // `rec` may have moved if the routine started others; look it up again.
    RoutineRecord& after = routines_[index];
    // Cleared before finishRoutine(), which would otherwise take the step as still going on and
    // just set stopRequested again.
    after.running = false;
    if (coro.done() || after.stopRequested) finishRoutine(index);
}

void Scheduler::finishRoutine(std::uint32_t index) {
    RoutineRecord& rec = routines_[index];
    if (!rec.live) return;
    if (rec.running) {  // stopped from inside its own step: end it once the step returns
        rec.stopRequested = true;
        return;
    }
    RoutineExtra& extra = routineExtras_[index];
    if (Component* c = extra.owner.get()) detachRoutine(*c, index);
    // The record is retired and its slot given back before the coroutine is destroyed, so code run
    // by that destruction finds the routine gone and may take the slot again. Neither `rec` nor
    // `extra` may be used after destroy(), as both arrays can grow during it.
    Routine::Handle coro = rec.coro;
    rec.coro = {};
    rec.live = false;
    extra.predicate = nullptr;
    extra.owner.reset();
    ++rec.generation;
    freeRoutines_.push_back(index);
    --liveRoutines_;
    if (coro) coro.destroy();  // runs the routine's local destructors; may start or stop others
}

void Scheduler::stop(RoutineHandle handle) {
    if (routine(handle)) finishRoutine(handle.index);
}

void Scheduler::stop(Component& owner, std::string_view name) {
    if (!owner.work_) return;
    const auto handles = owner.work_->routines;
    // Ending one routine can end others in the copied list, so each handle is checked again before
    // use.
    for (RoutineHandle h : handles)
        if (routine(h) && routineExtras_[h.index].name == name) finishRoutine(h.index);
}

void Scheduler::stopAll(Component& owner) {
    if (!owner.work_) return;
    const auto handles = owner.work_->routines;
    for (RoutineHandle h : handles) stop(h);
}

bool Scheduler::running(RoutineHandle handle) const {
    const RoutineRecord* r = routine(handle);
    // A routine that was stopped during its own step counts as not running, though its record
    // lives until the step returns.
    return r && !r->stopRequested;
}

void Scheduler::waitNextFrame(RoutineHandle r) {
    nextFrame_.push_back({seq_++, false, r.index, r.generation});
}

void Scheduler::waitSeconds(RoutineHandle r, double s) {
    push({now_ + s, seq_++, EntryKind::Resume, r.index, r.generation});
}

void Scheduler::waitEndOfFrame(RoutineHandle r) {
    endOfFrame_.push_back({seq_++, false, r.index, r.generation});
}

void Scheduler::waitUntil(RoutineHandle r, std::function<bool()> predicate) {
    // The predicate is kept beside the routine and not in the wait, which stays small; it is first
    // tested when the wait comes due, not here.
    if (routine(r)) routineExtras_[r.index].predicate = std::move(predicate);
    nextFrame_.push_back({seq_++, true, r.index, r.generation});
}

// ---- frame steps ----

void Scheduler::dispatch(const Entry& e) {
    if (e.kind == EntryKind::Call) {
        CallRecord& rec = calls_[e.index];
        if (!rec.live || rec.generation != e.generation) return;
        Component* owner = rec.owner.get();
        if (!owner) return freeCall(e.index);
        std::function<void()> fn;
        if (rec.repeat > 0) {
            fn = rec.fn;  // keep the record for the next round
            // Counted from the current time and not from the missed due time, so a late frame
            // causes no burst of catch-up calls: with repeat 0.5, a call due at 1.0 but run at
            // 1.02 comes back at 1.52. Queued before the call runs, so a cancel from inside `fn`
            // makes this entry stale.
            push({now_ + rec.repeat, seq_++, EntryKind::Call, e.index, rec.generation});
        } else {
            fn = std::move(rec.fn);
            freeCall(e.index);  // free first so the call may schedule itself again
        }
        // Runs from a local copy, since the call may cancel its own record or schedule others and
        // so move calls_.
        if (fn) fn();
        return;
    }
    RoutineRecord* rec = routine({e.index, e.generation});
    if (!rec || rec->stopRequested) return;
    if (e.kind == EntryKind::Until) {
        // Moved out for the call: the predicate may start routines (the lists grow) or stop this one.
        std::function<bool()> predicate = std::move(routineExtras_[e.index].predicate);
        // An until-wait without a predicate counts as fulfilled and resumes.
        if (predicate && !predicate()) {
            if (!routine({e.index, e.generation})) return;
            routineExtras_[e.index].predicate = std::move(predicate);
            // Keeps the old sequence number, so a routine that is still waiting does not lose its
            // place to waits requested after it.
            nextFrame_.push_back({e.seq, true, e.index, e.generation});
            return;
        }
        // The predicate may have returned true and yet stopped its own routine.
        if (!routine({e.index, e.generation})) return;
    }
    resume(e.index);
}

// Many routines wait one frame each: fetching a few records and frames ahead hides the miss on each.
void Scheduler::prefetchRoutines(const std::vector<Wait>& waits, std::size_t next) const {
    // The record is fetched 16 waits ahead so that it is likely in cache when, 8 waits ahead, its
    // coroutine address is read from it.
    if (next + 16 < waits.size() && waits[next + 16].index < routines_.size())
        __builtin_prefetch(&routines_[waits[next + 16].index]);
    if (next + 8 < waits.size() && waits[next + 8].index < routines_.size())
        if (const Routine::Handle coro = routines_[waits[next + 8].index].coro) __builtin_prefetch(coro.address());
}

void Scheduler::beginFrame() {
    // Waits left over from frozen frames keep their place ahead of the new ones.
    if (frameDue_.empty())
        frameDue_.swap(nextFrame_);  // the usual case: no copy
    else
        frameDue_.insert(frameDue_.end(), nextFrame_.begin(), nextFrame_.end());
    nextFrame_.clear();
}

void Scheduler::runDue(double now, bool frozen) {
    now_ = now;
    // A frozen frame moves the clock but leaves timed entries and one-frame waits queued.
    if (frozen) return;
    inRunDue_ = true;
    // One-frame waits are all due now: they go after everything due earlier and
    // merge with entries due exactly now by scheduling order, without the heap.
    // The list being run swaps with a kept one, so neither is allocated anew each frame.
    std::vector<Wait>& waits = runningWaits_;
    waits.clear();
    waits.swap(frameDue_);
    const auto bySeq = [](const Wait& a, const Wait& b) { return a.seq < b.seq; };
    // Until-waits that were queued again carry old numbers behind newer ones, for example 20 then
    // 3, so the list is not always sorted.
    if (!std::is_sorted(waits.begin(), waits.end(), bySeq)) std::stable_sort(waits.begin(), waits.end(), bySeq);
    std::size_t next = 0;
    for (;;) {
        const Entry* top = nextTimed();
        const bool heapDue = top && top->due <= now_ + kDueSlack;
        // Example at now 2.0: an entry due at 1.9 runs before all waits. One due at 2.0 with
        // number 5 runs after a wait numbered 3 but before a wait numbered 7.
        if (next < waits.size() && (!heapDue || (top->due >= now_ - kDueSlack && waits[next].seq < top->seq))) {
            prefetchRoutines(waits, next);
            dispatch(waits[next++].entry());
            continue;
        }
        if (!heapDue) break;
        // Copied because popTimed() may drop or move the entry that `top` points to.
        const Entry e = *top;
        popTimed();
        dispatch(e);
    }
    inRunDue_ = false;
    waits.clear();
    for (const Entry& e : deferred_) pushTimed(e);
    deferred_.clear();
}

void Scheduler::runEndOfFrame(bool frozen) {
    if (frozen || endOfFrame_.empty()) return;
    std::vector<Wait>& waits = runningEndOfFrame_;
    waits.clear();
    // The swap empties endOfFrame_ first, so a routine that waits for the end of frame again in
    // this step runs at the next call, not in this loop.
    waits.swap(endOfFrame_);
    for (const Wait& w : waits) dispatch(w.entry());
    waits.clear();
}

}  // namespace quorvel
