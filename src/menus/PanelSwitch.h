#pragma once
// PanelSwitch: scene wiring for buttons that only move between panels (open
// the shop, close a dialog): Switch() turns every `off` object off, then every
// `on` object on, and plays the click.
#include <vector>

#include "platform/core/Component.h"
#include "play/LevelHelpers.h"

namespace quorvel {

class PanelSwitch : public Component {
    QUORVEL_COMPONENT(PanelSwitch, Component)
public:
    std::vector<Ref<SceneObject>> off;
    std::vector<Ref<SceneObject>> on;
    AssetRef<AudioClip> click;

    void Switch();
};

}  // namespace quorvel
