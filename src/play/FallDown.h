#pragma once
// FallDown: its object drops under gravity once the person has been hit.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace quorvel {

class FallDown : public Component {
    QUORVEL_COMPONENT(FallDown, Component)
public:
    // Kept for scene compatibility; no operation sets or reads it.
    static inline Ref<FallDown> instance;

    void onFrame() override;
};

}  // namespace quorvel
