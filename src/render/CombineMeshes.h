#pragma once
// CombineMeshes: at start, merges the meshes of its active subtree into one mesh per
// material on new "Combined mesh" children and switches the source renderers off;
// the source objects keep everything else (colliders, scripts). Nothing runs per frame.
#include "platform/core/Component.h"

namespace quorvel {

class CombineMeshes : public Component {
    QUORVEL_COMPONENT(CombineMeshes, Component)
private:
    void onStart() override;
};

}  // namespace quorvel
