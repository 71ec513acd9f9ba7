#pragma once
// TextureManager: steps its own renderer's material through a ring of eight
// textures on a fixed timetable of named delayed calls (game time).
#include <vector>

#include "platform/core/Component.h"
#include "platform/gfx/MeshDrawer.h"
#include "platform/gfx/Texture.h"
#include "play/LevelHelpers.h"

namespace quorvel {

class TextureManager : public Component {
    QUORVEL_COMPONENT(TextureManager, Component)
public:
    static constexpr int kRing = 8;
    static constexpr double kFirstDelay = 60, kShortDelay = 6, kDelay = 60;

    std::vector<AssetRef<Texture>> textures;
    Ref<SceneObject> obj;
    Ref<MeshDrawer> rend;

    // Before the first frame: takes its object and renderer, schedules "Change1".
    void onStart() override;

    void Change1();
    void Change2();
    void Change3();
    void Change4();
    void Change5();
    void Change6();
    void Change7();
    void Change8();

private:
    // Shows element `index` on the renderer's own material, then schedules `next`.
    void show(int index, const char* next, double delay);
};

}  // namespace quorvel
