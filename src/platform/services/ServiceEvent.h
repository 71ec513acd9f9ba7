#pragma once
// Callbacks from the offline networks to components. A callback holds a weak
// Ref to the component it is bound to: when the event arrives after that
// component was destroyed, it is dropped with one warning line, never called.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace quorvel {

// One warning line and a trace line for a callback whose listener is gone.
void reportDroppedCallback(std::string_view category, std::string_view what);

template <class R, class... Args>
struct BoundCallback {
    Ref<Component> owner;
    std::function<R(Args...)> fn;
    bool bound() const { return static_cast<bool>(fn); }
};

// A single-shot result callback (a video's show result, a sign-in answer).
template <class... Args>
class ResultCallback {
public:
    ResultCallback() = default;
    ResultCallback(Component* owner, std::function<void(Args...)> fn) : cb_{Ref<Component>(owner), std::move(fn)} {}
    bool bound() const { return cb_.bound(); }
    // Calls it if its listener is alive; true when called.
    bool deliver(std::string_view category, std::string_view what, Args... args) const {
        if (!cb_.bound()) return false;
        if (!cb_.owner) {
            reportDroppedCallback(category, what);
            return false;
        }
        cb_.fn(args...);
        return true;
    }

private:
    BoundCallback<void, Args...> cb_;
};

// An event with any number of subscribers, identified by the component they
// are bound to. Emitting walks a copy, so handlers may (un)subscribe.
template <class R, class... Args>
class ServiceEventOf {
public:
    void subscribe(Component& owner, std::function<R(Args...)> fn) {
        subs_.push_back({Ref<Component>(&owner), std::move(fn)});
    }
    // Removes the latest subscription bound to `owner`; false if there was none.
    bool unsubscribe(const Component& owner) {
        for (auto it = subs_.rbegin(); it != subs_.rend(); ++it)
            if (it->owner.get() == &owner) {
                subs_.erase(std::next(it).base());
                return true;
            }
        return false;
    }
    std::size_t size() const { return subs_.size(); }

    // Calls every live subscriber in subscription order, collecting results.
    template <class Collect>
    void emit(std::string_view category, std::string_view what, Collect&& collect, Args... args) {
        auto now = subs_;
        for (auto& s : now) {
            if (!s.owner) {
                reportDroppedCallback(category, what);
                dropDead();
                continue;
            }
            if constexpr (std::is_void_v<R>) {
                s.fn(args...);
                collect();
            } else {
                collect(s.fn(args...));
            }
        }
    }
    void emit(std::string_view category, std::string_view what, Args... args) {
        if constexpr (std::is_void_v<R>)
            emit(category, what, [] {}, args...);
        else
            emit(category, what, [](const R&) {}, args...);
    }

private:
    void dropDead() {
        subs_.erase(std::remove_if(subs_.begin(), subs_.end(), [](const auto& s) { return !s.owner; }), subs_.end());
    }
    std::vector<BoundCallback<R, Args...>> subs_;
};

template <class... Args>
using ServiceEvent = ServiceEventOf<void, Args...>;

}  // namespace quorvel
