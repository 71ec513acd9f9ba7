#pragma once
// Step-wise routines as C++20 coroutines. A routine is a member function
// returning Routine; start it with Component::startRoutine. Its first step
// runs at once inside that call; each co_await below suspends it:
//   co_await nextFrame();          resume at the next frame's deferred step
//   co_await seconds(1.5f);        resume once 1.5 s of game time have passed
//   co_await endOfFrame();         resume after this frame's render
//   co_await until([&]{ ... });    resume on the first frame the predicate holds
// Waits count game time and freeze while the time scale is 0.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

#include "platform/core/SlabPool.h"

namespace quorvel {

class Scheduler;
class Component;

struct RoutineHandle {
    std::uint32_t index = 0;  // 0: no routine
    std::uint32_t generation = 0;
    explicit operator bool() const { return index != 0; }
    friend bool operator==(const RoutineHandle&, const RoutineHandle&) = default;
};

class Routine {
public:
    // The scheduler that resumes a routine is the one its waits go to (Scheduler::resuming()),
    // so the promise holds the routine's own handle only: a short routine's frame is 48 bytes.
    struct promise_type {
        RoutineHandle self;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;
        // Frames of routines started one after the other lie side by side.
        static void* operator new(std::size_t bytes) { return slab::allocate(bytes); }
        static void operator delete(void* p, std::size_t bytes) noexcept { slab::release(p, bytes); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    Handle release() { return std::exchange(handle_, {}); }
    bool valid() const { return static_cast<bool>(handle_); }

private:
    Handle handle_{};
};

namespace detail {
// The awaiter lives in the routine's frame across the wait, so the common waits carry no
// predicate: a short routine's frame then stays within one or two cache lines, which is
// what each resumption reads when many thousand routines wait a frame each.
struct FrameWait {
    bool endOfFrame;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
struct SecondsWait {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
struct UntilWait {
    std::function<bool()> predicate;
    bool await_ready() const { return predicate && predicate(); }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};
}  // namespace detail

inline detail::FrameWait nextFrame() { return {false}; }
// A negative wait is reported and treated as zero.
detail::SecondsWait seconds(double s);
inline detail::FrameWait endOfFrame() { return {true}; }
inline detail::UntilWait until(std::function<bool()> predicate) { return {std::move(predicate)}; }

}  // namespace quorvel
