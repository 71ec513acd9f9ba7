#pragma once
// A component that moves its object itself (a character mover, a navigation
// agent) implements this; an animator with root motion on hands it the clip's
// displacement instead of moving the object directly.
#include "platform/core/Math.h"

namespace quorvel {

class RootMotionReceiver {
public:
    virtual ~RootMotionReceiver() = default;
    // `displacement` is in world space, this frame's share of the clip's root movement;
    // `dt` is the frame's game time. Called every animated frame while root motion is on,
    // with a zero displacement too, so a receiver can keep falling while the clip stands still.
    virtual void takeRootMotion(const Vec3& displacement, float dt) = 0;
};

}  // namespace quorvel
