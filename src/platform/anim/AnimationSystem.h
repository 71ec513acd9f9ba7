#pragma once
// Step 7 of the frame: every enabled animator and clip animation advances by
// the frame's game time, fires its clip events and applies root motion.
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/World.h"

namespace quorvel {

// What the system advances; AnimationController and Animation implement it.
class Animated {
public:
    virtual ~Animated() = default;
    virtual void advance(float dt) = 0;
};

class AnimationSystem final : public WorldSystem {
public:
    static AnimationSystem& of(World& world) { return world.system<AnimationSystem>(); }
    void add(Component& owner, Animated& animated);
    void remove(Component& owner);
    void animate(World& world, float dt) override;
    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        Ref<Component> owner;
        Animated* animated;
    };
    std::vector<Entry> entries_;
    bool holes_ = false;
};

}  // namespace quorvel
