#pragma once
// Shape: the base of every 3D collider component. A collider joins the
// physics world while it is enabled and its object is active; non-trigger
// colliders on an object or below a RigidBody form that body's compound shape,
// the rest are static (or follow their body, for triggers).
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

class btCollisionShape;

namespace quorvel {

class RigidBody;

class Shape : public Component {
    QUORVEL_COMPONENT(Shape, Component)
public:
    Vec3 center{0};
    bool isTrigger = false;
    // Physic material.
    float friction = 0.6f;
    float bounciness = 0;

    // Call after changing a field at run time (shape, trigger flag, material).
    void refresh();
    void setTrigger(bool on) { isTrigger = on, refresh(); }
    void setCenter(const Vec3& c) { center = c, refresh(); }
    // The RigidBody this collider moves with, if any (nearest enabled one up the tree).
    RigidBody* attachedRigidBody() const;
    // In the physics world right now.
    bool inWorld() const { return entry_ != 0; }

    // Engine side. The shape with the object's scale applied, or null after one
    // error line (bad sizes leave the collider out of the world).
    virtual std::unique_ptr<btCollisionShape> makeShape(const Vec3& scale) const = 0;
    // World-space triangles of the collider (three points each), for navigation baking.
    virtual void appendTriangles(std::vector<Vec3>& out) const = 0;

protected:
    void onEnable() override;
    void onDisable() override;
    // Logs "error: <Type> on '<object>': <what>" for bad sizes.
    void reportBad(const std::string& what) const;
    // The eight corners of a local box (center offset and object pose applied) as 12 triangles.
    void appendBox(std::vector<Vec3>& out, const Vec3& halfExtents) const;

private:
    friend class PhysicsWorld;
    std::uint32_t entry_ = 0;  // slot of the physics body holding it (0: none)
    int childIndex_ = 0;       // its child in that body's compound shape
};

}  // namespace quorvel
