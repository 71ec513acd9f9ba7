#pragma once
// Physics2D: the 2D colliders of one World in a Box2D world, for point queries
// ("which 2D collider is at x, y"). Nothing simulates here; colliders follow their nodes.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/World.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/SlotPool.h"

class b2World;
class b2Body;

namespace quorvel {

class FlatShape;

class Physics2D final : public WorldSystem {
public:
    static Physics2D& of(World& world) { return world.system<Physics2D>(); }
    Physics2D();
    ~Physics2D() override;

    // The collider at `point` whose object is nearest the viewer (lowest world z),
    // or null. Triggers count; layers outside `layerMask` do not.
    FlatShape* overlapPoint(const Vec2& point, std::uint32_t layerMask = kAllLayers);
    // Every collider at `point`, nearest the viewer first.
    std::vector<FlatShape*> overlapPointAll(const Vec2& point, std::uint32_t layerMask = kAllLayers);

    void add(FlatShape& c);
    void remove(FlatShape& c);
    void sync();
    std::size_t colliderCount() const;
    // Shapes enabled since the last query, waiting to be built.
    std::size_t waitingShapes() const { return dirty_.size(); }

private:
    struct Entry;
    void build(FlatShape& c);
    std::unique_ptr<b2World> world_;
    SlotPool<Entry> slots_;
    std::vector<Ref<FlatShape>> dirty_;  // built at the next query; each shape once
    std::uint64_t seenPoseVersion_ = 0;
};

}  // namespace quorvel
