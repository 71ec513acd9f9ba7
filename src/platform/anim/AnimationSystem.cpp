/*
 * Keeps a list of owner and Animated pairs and advances each live one by the frame's time. remove
 * only blanks entries, and animate erases them after its walk, so indexes hold while advance adds
 * or removes animators.
 */
#include "platform/anim/AnimationSystem.h"

#include <algorithm>

namespace quorvel {

void AnimationSystem::add(Component& owner, Animated& animated) {
    // Adding a live pair again does nothing. A blanked entry never matches, so adding after remove
    // appends a new one.
    for (const Entry& e : entries_)
        if (e.animated == &animated && e.owner.get() == &owner) return;
    entries_.push_back({Ref<Component>(&owner), &animated});
}

void AnimationSystem::remove(Component& owner) {
    for (Entry& e : entries_)
        if (e.owner.get() == &owner) {
            e.animated = nullptr;
            holes_ = true;
        }
}

void AnimationSystem::animate(World&, float dt) {
    // Events may enable or disable animators: walk by index, new ones wait a frame.
    const std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Entry& e = entries_[i];
        if (!e.animated || !e.owner) {
            holes_ = true;
            continue;
        }
        e.animated->advance(dt);
    }
    if (holes_) {
        std::erase_if(entries_, [](const Entry& e) { return !e.animated || !e.owner; });
        holes_ = false;
    }
}

}  // namespace quorvel
