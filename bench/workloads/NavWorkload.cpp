// nav_100, nav_1000 and their _noavoid variants: a 200 m × 200 m ground of
// 40 × 40 cells of 5 m with 100 cells blocked by 5 × 3 × 5 m boxes, a baked
// navigation mesh, and agents walking at 3.5 m/s to random free points.
#include <fmt/format.h>

#include "Layouts.h"
#include "Workload.h"
#include "components/NavWanderer.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavMeshSource.h"
#include "platform/nav/NavWorld.h"
#include "platform/physics/BoxShape.h"

namespace quorvel::workloads {
namespace {

constexpr int kBlockedCells = 100;

// The wanderers' callbacks point into grid_, so this object must stay alive and in place for as
// long as the world can call them.
class NavWorkload : public Workload {
public:
    NavWorkload(int agents, bool avoidance) : agents_(agents), avoidance_(avoidance) {}

    void build(World& world) override {
        // The grid is drawn before the agents' start points, because drawFreePoint reads the
        // blocked cells.
        grid_ = drawNavGrid(kBlockedCells);
        SceneObject* ground = world.createObject("Ground");
        // Half the 1 m thickness below zero, which puts the walking surface at y = 0.
        ground->setLocalPosition({0, -0.5f, 0});
        ground->addComponent<BoxShape>()->size = {2 * NavGrid::kHalfSize, 1, 2 * NavGrid::kHalfSize};
        ground->addComponent<NavMeshSource>();
        for (int cell = 0; cell < NavGrid::kCells * NavGrid::kCells; ++cell) {
            if (!grid_.blocked[static_cast<std::size_t>(cell)]) continue;
            SceneObject* box = world.createObject("Block");
            // cellCentre lies on the ground; raising the 3 m box by half its height stands it
            // there.
            box->setLocalPosition(grid_.cellCentre(cell) + Vec3(0, 1.5f, 0));
            box->addComponent<BoxShape>()->size = {NavGrid::kCellSize, 3, NavGrid::kCellSize};
            box->addComponent<NavMeshSource>()->walkable = false;
        }
        // Baked once the ground and all blocks exist, so that the mesh takes in both. A failed
        // bake is logged and the agents are still created.
        if (!NavWorld::of(world).bake(world).ok) logError("nav workload: the navigation mesh did not bake");

        // Captured as a pointer, so the callbacks read the member grid and copy nothing.
        const NavGrid* grid = &grid_;
        for (int i = 0; i < agents_; ++i) {
            SceneObject* o = world.createObject(fmt::format("Agent{}", i));
            o->setLocalPosition(grid_.drawFreePoint());
            auto* agent = o->addComponent<NavAgent>();
            agent->speed = 3.5f;
            agent->obstacleAvoidance = avoidance_;
            auto* wanderer = o->addComponent<NavWanderer>();
            // Later targets come from the same generator as the start points, so the order in
            // which wanderers ask for them affects where each one goes.
            wanderer->drawTarget = [grid] { return grid->drawFreePoint(); };
            wanderers_.emplace_back(wanderer);
        }
    }
    std::string checks(World&) const override {
        long long arrivals = 0, queries = 0;
        // Refs that give null are left out of both sums, but the agents figure is the number of
        // refs made in build.
        for (const auto& ref : wanderers_)
            if (const NavWanderer* w = ref.get()) {
                arrivals += w->arrivals;
                queries += w->pathQueries;
            }
        return fmt::format("agents={} arrivals={} path_queries={}", wanderers_.size(), arrivals, queries);
    }

private:
    int agents_;
    bool avoidance_;
    NavGrid grid_;
    std::vector<Ref<NavWanderer>> wanderers_;
};

}  // namespace

std::unique_ptr<Workload> makeNavWorkload(int agents, bool avoidance) {
    return std::make_unique<NavWorkload>(agents, avoidance);
}

}  // namespace quorvel::workloads
