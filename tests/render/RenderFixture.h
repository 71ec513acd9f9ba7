#pragma once
// Small worlds for the rendering utilities: shared materials, props and the checks
// `--check` runs on them.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/gfx/Material.h"
#include "platform/gfx/MeshDrawer.h"
#include "support/TestWorld.h"

namespace quorvel::test {

inline AssetRef<MaterialAsset> sharedMaterial(const std::string& name, std::string shader = "Standard") {
    auto m = std::make_shared<Material>();
    m->name = name;
    m->shader = std::move(shader);
    return {MaterialAsset::wrap(m), name};
}

inline MeshDrawer* prop(TestWorld& t, const std::string& name, SceneObject* parent, Vec3 at,
                        std::vector<AssetRef<MaterialAsset>> materials, Primitive mesh = Primitive::Box) {
    SceneObject* o = t.create(name, parent);
    o->setPosition(at);
    auto* d = o->addComponent<MeshDrawer>();
    d->mesh = mesh;
    d->materials = std::move(materials);
    return d;
}

// Every data check of every component in the world, as `--check` runs them.
inline std::vector<std::string> runChecks(World& world) {
    CheckContext ctx;
    for (const auto& o : world.allObjects())
        if (o)
            for (const auto& c : o->components())
                for (const TypeInfo* ti = &c->typeInfo(); ti; ti = ti->base)
                    for (const CheckFn& check : ti->checks) check(*c, ctx);
    return ctx.errors;
}

inline bool mentions(const std::vector<std::string>& lines, const std::string& text) {
    for (const auto& l : lines)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace quorvel::test
