#pragma once
// The engine pieces the level components use, in one place: component types,
// object templates, ray casts, scene loads and the outside services.
#include <string>

#include "platform/core/Assets.h"
#include "platform/core/Math.h"
#include "platform/core/World.h"
#include "platform/anim/Animator.h"
#include "platform/gfx/MeshRenderer.h"
#include "platform/interim/Interim.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Template.h"

namespace quorvel {

using TemplateRef = AssetRef<Template>;

// A copy of the template at a pose, or nullptr when the reference is empty.
SceneObject* platformInstantiate(World& world, const TemplateRef& t, const Vec3& position, const Quat& rotation);
// The object of the closest non-trigger collider hit within `range`, or nullptr.
SceneObject* platformRaycastObject(World& world, const Vec3& origin, const Vec3& direction, float range);
SceneObject& colliderObject(Collider& collider);
std::shared_ptr<SceneLoad> platformLoadSceneAsync(World& world, const std::string& scene);
void platformKeepScreenOn(World& world);
// Opens the store page of sibling game 1 or 2 (addresses are configuration).
void platformOpenSiblingStorePage(World& world, int which);

}  // namespace quorvel
