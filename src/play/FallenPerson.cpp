/*
 * Chooses which outfit appears on the copy standing in for a person who was shot. All the work
 * happens once, in onCreate: it finds the person through the current GamePlay, gathers the meshes
 * that person draws, and takes the first child drawing one of them. Bad data does not stop the
 * fall: without a person or a match an error is logged and the first outfit is used.
 */
#include "play/FallenPerson.h"

#include <algorithm>
#include <vector>

#include "platform/core/ComponentLog.h"
#include "platform/core/SceneObject.h"
#include "platform/gfx/MeshDrawer.h"
#include "play/GamePlay.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(FallenPerson)

void FallenPerson::describe(TypeBuilder<FallenPerson>&) {}

namespace {

// The meshes an object and everything below it draw, switched off or not.
std::vector<const Mesh*> drawnMeshes(const SceneObject& o) {
    std::vector<const Mesh*> meshes;
    // The true argument takes in switched-off drawers, which matters on both sides: the rifle has
    // already deactivated the person, and the outfits start inactive. Mesh addresses are
    // collected, so a match means the same Mesh object, not merely equal geometry.
    for (const MeshDrawer* d : o.getComponentsInChildren<MeshDrawer>(true)) meshes.push_back(&d->meshData());
    return meshes;
}

bool drawsAnyOf(const SceneObject& o, const std::vector<const Mesh*>& meshes) {
    for (const Mesh* m : drawnMeshes(o))
        if (std::find(meshes.begin(), meshes.end(), m) != meshes.end()) return true;
    return false;
}

// The person the rifle switched off: child 0 of the level being played.
SceneObject* hitPerson() {
    const GamePlay* level = GamePlay::instance.get();
    SceneObject* levelObject = level ? level->currentLevelObject() : nullptr;
    return levelObject ? levelObject->child(0) : nullptr;
}

}  // namespace

void FallenPerson::onCreate() {
    const std::vector<SceneObject*>& outfits = object().children();
    if (outfits.empty()) {
        componentError(*this, "onCreate", "no outfits below it; nothing falls");
        return;
    }
    SceneObject* person = hitPerson();
    SceneObject* shown = nullptr;
    if (!person) {
        componentError(*this, "onCreate", "no person in the current level; the first outfit falls");
    } else {
        const std::vector<const Mesh*> worn = drawnMeshes(*person);
        for (SceneObject* outfit : outfits)
            if (!worn.empty() && drawsAnyOf(*outfit, worn)) {
                shown = outfit;
                break;
            }
        if (!shown) componentError(*this, "onCreate", person->path(), " wears none of its outfits; the first falls");
    }
    // Without a person there is no rotation to copy, so the first outfit keeps its own.
    if (!shown) shown = outfits.front();
    if (person) shown->setRotation(person->rotation());
    shown->setActive(true);
}

}  // namespace quorvel
