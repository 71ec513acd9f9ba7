#pragma once
// Joint: ties this object's RigidBody to `connectedBody` (or to the world when
// none is set) at `anchor`, given in this object's local space. The joint is
// made once both bodies are in the world, made again if a body is rebuilt, and
// broken for good when the connected body is destroyed.
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

class btTypedConstraint;
class btRigidBody;
class btTransform;

namespace quorvel {

class RigidBody;

class Joint : public Component {
    QUORVEL_COMPONENT(Joint, Component)
public:
    Joint();
    ~Joint() override;
    Ref<RigidBody> connectedBody;
    Vec3 anchor{0};
    bool enableCollision = false;  // between the two bodies

    bool active() const { return constraint_ != nullptr; }
    // Call after changing a field at run time.
    void refresh();

    // Engine side: the Bullet joint between body a and b (null: the world) at a world
    // anchor, with the joint's axis in world space.
    virtual std::unique_ptr<btTypedConstraint> makeConstraint(btRigidBody& a, btRigidBody* b, const Vec3& worldAnchor,
                                                              const Vec3& worldAxis) const = 0;
    virtual Vec3 localAxis() const = 0;

protected:
    // Joint frames in each body's space whose `frameMain` axis lies along `axis`.
    static void frames(const btRigidBody& a, const btRigidBody* b, const Vec3& anchor, const Vec3& axis,
                       const Vec3& frameMain, btTransform& frameA, btTransform& frameB);

protected:
    void onEnable() override;
    void onDisable() override;

private:
    friend class PhysicsWorld;
    std::unique_ptr<btTypedConstraint> constraint_;
};

}  // namespace quorvel
