#pragma once
// TapSystem: at step 1, after the input system, a primary-pointer press that
// the UI did not consume is cast through the main camera; the first collider
// hit (triggers included) has onTap called on every component of its object.
#include "platform/core/World.h"

namespace quorvel {

class TapSystem final : public WorldSystem {
public:
    void input(World& world) override;
};

}  // namespace quorvel
