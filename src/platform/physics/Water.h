#pragma once
// Water: a lake or pond whose surface lies at the object's height, centred on
// it. It gives a MeshDrawer on the same object a grid surface of `size` and
// advances the material parameter "_WaveTime" every frame (the Water shader
// moves the surface with it; a Curved material is left shared and unclocked), and keeps a child "WaterVolume" tagged
// `volumeTag` with a trigger box from `depth` below the surface to
// `aboveSurface` over it: what swims or wades is inside that trigger.
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace quorvel {

struct Mesh;
class BoxShape;

class Water : public Component {
    QUORVEL_COMPONENT(Water, Component)
public:
    Vec2 size{40, 40};           // metres along X and Z
    float depth = 4;             // metres below the surface
    float aboveSurface = 1;      // the volume's top above the surface
    int cells = 32;              // surface grid cells per side
    float waveSpeed = 1;         // "_WaveTime" units per second
    std::string volumeTag = "underWater";

    static constexpr const char* kVolumeName = "WaterVolume";

    // Call after changing a field at run time: the volume and the surface follow.
    void refresh();
    // The volume's trigger (made when the component is enabled).
    BoxShape* volume() const;
    std::shared_ptr<Mesh> buildSurface() const;
    bool contains(const Vec3& worldPoint) const;

protected:
    void onEnable() override;
    void onFrame() override;

private:
    void placeVolume();
    Ref<BoxShape> volume_;
};

}  // namespace quorvel
