#pragma once
// Deferred work of the frame: named delayed calls and routine resumptions,
// run in order of due time, ties in scheduling order.
#include <cstdint>
#include <functional>
#include <queue>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace quorvel {

class Component;

class Scheduler {
public:
    Scheduler() = default;
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Delayed calls. repeat > 0 makes the call come back every `repeat` seconds.
    void schedule(Component& owner, std::string name, double delay, double repeat, std::function<void()> fn);
    void cancel(Component& owner, std::string_view name);
    void cancelAll(Component& owner);
    bool pending(const Component& owner, std::string_view name) const;

    // Routines. The first step runs inside start().
    RoutineHandle start(Component& owner, std::string name, Routine routine);
    void stop(RoutineHandle handle);
    void stop(Component& owner, std::string_view name);
    void stopAll(Component& owner);
    bool running(RoutineHandle handle) const;
    std::size_t liveRoutines() const { return liveRoutines_; }
    std::size_t pendingCalls() const { return liveCalls_; }

    // Frame steps. `now` is the current game time.
    // Step 1 of a frame: one-frame waits requested until now become due at this frame's step 6;
    // those requested later in the frame (a routine started by a press) wait for the next one.
    void beginFrame();
    void runDue(double now, bool frozen);
    void runEndOfFrame(bool frozen);
    double now() const { return now_; }
    void setNow(double now) { now_ = now; }

    // Used by the awaiters in Routine.h: the scheduler whose routine is running its step.
    static Scheduler* resuming();
    void waitNextFrame(RoutineHandle r);
    void waitSeconds(RoutineHandle r, double s);
    void waitEndOfFrame(RoutineHandle r);
    void waitUntil(RoutineHandle r, std::function<bool()> predicate);

private:
    enum class EntryKind : std::uint8_t { Call, Resume, Until };
    struct Entry {
        double due;
        std::uint64_t seq;
        EntryKind kind;
        std::uint32_t index;
        std::uint32_t generation;
    };
    // A one-frame wait (next frame's step 6, or this frame's step 9) has no due time; half an
    // Entry, since many thousand of them may be written and read every frame.
    struct Wait {
        std::uint64_t seq : 63;
        std::uint64_t until : 1;  // an until-wait, else a plain resumption
        std::uint32_t index;
        std::uint32_t generation;
        Entry entry() const { return {0, seq, until ? EntryKind::Until : EntryKind::Resume, index, generation}; }
    };
    struct Later {
        bool operator()(const Entry& a, const Entry& b) const {
            return a.due != b.due ? a.due > b.due : a.seq > b.seq;
        }
    };
    struct CallRecord {
        std::uint32_t generation = 1;
        bool live = false;
        std::uint32_t ownerSlot = 0;  // position in the owner's list of pending calls
        Ref<Component> owner;
        std::string name;
        double repeat = 0;
        std::function<void()> fn;
    };
    // What each resumption reads, kept small so many routines resume from few cache lines;
    // the rest (owner, name, until-predicate) sits beside it in routineExtras_.
    struct RoutineRecord {
        Routine::Handle coro{};
        std::uint32_t generation = 1;
        bool live = false;
        bool running = false;
        bool stopRequested = false;
    };
    struct RoutineExtra {
        std::uint32_t ownerSlot = 0;  // position in the owner's list of live routines
        Ref<Component> owner;
        std::string name;
        std::function<bool()> predicate;
    };

    void push(Entry e);
    void detachCall(Component& owner, std::uint32_t index);
    void detachRoutine(Component& owner, std::uint32_t index);
    void dispatch(const Entry& e);
    void prefetchRoutines(const std::vector<Wait>& waits, std::size_t next) const;
    void resume(std::uint32_t index);
    void finishRoutine(std::uint32_t index);
    void freeCall(std::uint32_t index);
    RoutineRecord* routine(RoutineHandle h);
    const RoutineRecord* routine(RoutineHandle h) const;

    // Timed entries in (due, seq) order across two stores: entries pushed in that order
    // (the usual case: same delays, one after the other) append to `inOrder_` at no cost;
    // only the others go through the heap. Taking the earlier head of the two keeps one order.
    void pushTimed(const Entry& e);
    const Entry* nextTimed() const;
    void popTimed();
    std::priority_queue<Entry, std::vector<Entry>, Later> heap_;
    std::vector<Entry> inOrder_;
    std::size_t inOrderHead_ = 0;
    std::vector<Entry> deferred_;    // scheduled while runDue runs: eligible from the next frame
    std::vector<Wait> nextFrame_;   // nextFrame/until waits requested this frame, in scheduling order
    std::vector<Wait> frameDue_;    // the waits due at this frame's step 6 (requested in earlier frames)
    std::vector<Wait> endOfFrame_;
    std::vector<Wait> runningWaits_, runningEndOfFrame_;  // the lists being run, storage kept
    std::vector<CallRecord> calls_{1};
    std::vector<std::uint32_t> freeCalls_;
    std::vector<RoutineRecord> routines_{1};
    std::vector<RoutineExtra> routineExtras_{1};  // same index as routines_
    std::vector<std::uint32_t> freeRoutines_;
    std::uint64_t seq_ = 0;
    double now_ = 0;
    bool inRunDue_ = false;
    std::size_t liveRoutines_ = 0;
    std::size_t liveCalls_ = 0;
};

}  // namespace quorvel
