#pragma once
// Ref<T>: a weak handle to a scene object or component. It reads as empty once
// the target is destroyed; nothing holds raw pointers across frames.
#include <string_view>
#include <type_traits>

#include "platform/core/HandleTable.h"

namespace quorvel {

class SceneObject;
class Component;

void reportEmptyRef(std::string_view who, std::string_view what);

// Anything a Ref can point at carries its handle.
class Referenceable {
public:
    Referenceable() : handle_(HandleTable::get().allocate(this)) {}
    Referenceable(const Referenceable&) = delete;
    Referenceable& operator=(const Referenceable&) = delete;
    Handle handle() const { return handle_; }

protected:
    ~Referenceable() { HandleTable::get().release(handle_); }

private:
    Handle handle_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {  // NOLINT: implicit on purpose, like a pointer
        if (target) {
            handle_ = static_cast<const Referenceable*>(target)->handle();
            cached_ = target;
        }
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(U& target) : Ref(static_cast<T*>(&target)) {}

    // The target, or nullptr once it is gone.
    T* get() const {
        void* live = HandleTable::get().resolve(handle_);
        return live ? cached_ : nullptr;
    }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    bool empty() const { return get() == nullptr; }
    // The target, or nullptr after one error line "error: <who>: empty reference <what>".
    // Use where the data model says the reference must be set:
    //   if (auto* g = gamePlay.require("WeaponScript.Fire", "gamePlay")) g->LevelComplete();
    T* require(std::string_view who, std::string_view what = {}) const {
        T* p = get();
        if (!p) reportEmptyRef(who, what);
        return p;
    }
    void reset() { *this = Ref(); }
    Handle handle() const { return handle_; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

private:
    Handle handle_{};
    T* cached_ = nullptr;
};

}  // namespace quorvel
