/*
 * Loads templates through the asset registry and builds copies of them in a world. loadTemplate
 * makes sure the loader is registered, and the loader parses the file and keeps its root entry.
 * Both forms of instantiate go through buildCopy, which fills a batch and then either commits it
 * to the world or discards it whole.
 */
#include "platform/scene/Template.h"

#include <limits>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/scene/AssetFile.h"
#include "platform/scene/SceneBuild.h"

namespace quorvel {
namespace {

// The result is handed over as a pointer to const void and loadTemplate casts it back without a
// check, so whatever is returned here, if not null, has to be a Template.
std::shared_ptr<const void> loadTemplateFile(std::string_view name, std::string& error) {
    const std::string file = "templates/" + std::string(name) + ".json";
    auto json = readAssetJson(file, error);
    if (!json) return nullptr;
    if (!json->is_object()) {
        error = file + ": expected one object entry, got " + jsonTypeName(*json);
        return nullptr;
    }
    auto t = std::make_shared<Template>();
    t->name = std::string(name);
    t->file = file;
    t->root = std::move(*json);
    return t;
}

SceneObject* buildCopy(World& world, const Template& tmpl, SceneObject* parent, const Vec3* position,
                       const Quat* rotation) {
    ObjectBatch batch;
    SceneBuild build(world, batch);
    // The build keeps the document alive; the caller's template outlives this call anyway.
    build.addTemplate(std::shared_ptr<const Template>(&tmpl, [](const Template*) {}), parent);
    // The largest possible step size lets one call do the work that an asynchronous scene load
    // spreads over frames.
    build.step(std::numeric_limits<std::size_t>::max());
    SceneObject* root = build.roots().empty() ? nullptr : build.roots().front().get();
    // A build that gave no root counts as failed even when its error list is empty.
    if (!build.errors().empty() || !root) {
        for (const auto& e : build.errors()) logError(e);
        logError("instantiate: template '", tmpl.name, "' has errors; no copy made");
        world.discard(batch);
        return nullptr;
    }
    // The pose is set before the commit, so onCreate and onEnable, which run as the copy enters
    // the world, already see it. A null pointer leaves the template's own value.
    if (position) root->setPosition(*position);
    if (rotation) root->setRotation(*rotation);
    world.commit(batch);
    return root;
}

}  // namespace

void registerTemplateAssets() {
    if (!Assets::get().hasKind(Template::kAssetKind)) Assets::get().registerKind(Template::kAssetKind, loadTemplateFile);
}

std::shared_ptr<const Template> loadTemplate(std::string_view name, std::string& error) {
    registerTemplateAssets();
    return std::static_pointer_cast<const Template>(Assets::get().load(Template::kAssetKind, name, error));
}

SceneObject* instantiate(World& world, const Template& tmpl, const Vec3& position, const Quat& rotation,
                         SceneObject* parent) {
    return buildCopy(world, tmpl, parent, &position, &rotation);
}

SceneObject* instantiate(World& world, const Template& tmpl, SceneObject* parent) {
    return buildCopy(world, tmpl, parent, nullptr, nullptr);
}

}  // namespace quorvel
