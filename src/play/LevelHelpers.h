#pragma once
// Helpers the level components share: component types,
// object templates, ray casts, scene loads and the outside services.
#include <string>

#include "platform/core/Assets.h"
#include "platform/core/Math.h"
#include "platform/core/World.h"
#include "platform/anim/AnimationController.h"
#include "platform/gfx/MeshDrawer.h"
#include "platform/gfx/Camera.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioSource.h"
#include "platform/media/ParticleSystem.h"
#include "platform/physics/BoxShape.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereShape.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Template.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace quorvel {

using TemplateRef = AssetRef<Template>;

// A copy of the template at a pose, or nullptr when the reference is empty.
SceneObject* platformInstantiate(World& world, const TemplateRef& t, const Vec3& position, const Quat& rotation);
// The object of the closest non-trigger collider hit within `range`, or nullptr.
SceneObject* platformRaycastObject(World& world, const Vec3& origin, const Vec3& direction, float range);
SceneObject& colliderObject(Shape& collider);
// Sets a UI text (a missing one is skipped).
void setText(const Ref<Text>& text, std::string value);
// Plays a clip once on a source.
void playOnce(AudioSource& source, const AssetRef<AudioClip>& clip);
std::shared_ptr<SceneLoad> platformLoadSceneAsync(World& world, const std::string& scene);
void platformKeepScreenOn(World& world);
// Trigger callbacks need the physics system in the world.
void platformEnsurePhysics(World& world);
// Opens the store page of sibling game 1 or 2 (addresses are configuration).
void platformOpenSiblingStorePage(World& world, int which);

}  // namespace quorvel
