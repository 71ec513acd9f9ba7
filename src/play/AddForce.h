#pragma once
// AddForce: one push when enabled; the object is gone 3 s later.
#include "platform/core/Component.h"

namespace quorvel {

class AddForce : public Component {
    QUORVEL_COMPONENT(AddForce, Component)
public:
    float speed = 0;
    int actionNo = 0;

    void onEnable() override;
    void Action(int no);
    void OffMesh();
};

}  // namespace quorvel
