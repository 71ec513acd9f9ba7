#pragma once
// LODcontrol: keeps exactly one of its models on, chosen every frame by the camera's
// distance: the first threshold (in array order, unsorted) above the distance picks
// its band, past all of them the last model. The new model goes on before the old one
// goes off, so no frame shows neither.
#include <vector>

#include "platform/core/Component.h"
#include "platform/gfx/Camera.h"

namespace quorvel {

class SceneObject;

class LODcontrol : public Component {
    QUORVEL_COMPONENT(LODcontrol, Component)
public:
    std::vector<float> distRanges;
    std::vector<Ref<SceneObject>> lodModels;
    Ref<Camera> playerCam;

    int currentLevel() const { return current; }

private:
    void onStart() override;
    void onFrame() override;
    void ChangeLod(int level);
    // One error line per component for broken data; the frame goes on.
    void reportOnce(const char* op, const char* what);

    int current = -2;
    bool reported_ = false;
};

}  // namespace quorvel
