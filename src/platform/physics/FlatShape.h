#pragma once
// FlatShape: the base of the 2D colliders. They lie in the object's XY plane
// (world X and Y, turned by the object's rotation about Z) and answer point queries.
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

class b2Shape;

namespace quorvel {

class FlatShape : public Component {
    QUORVEL_COMPONENT(FlatShape, Component)
public:
    Vec2 offset{0};
    bool isTrigger = false;

    // Call after changing a field at run time.
    void refresh();
    bool inWorld() const { return slot_ != 0; }

    // Engine side: the shape with the object's scale applied, or null after one error line.
    virtual std::unique_ptr<b2Shape> makeShape(const Vec2& scale) const = 0;

protected:
    void onEnable() override;
    void onDisable() override;
    void reportBad(const std::string& what) const;

private:
    friend class Physics2D;
    std::uint32_t slot_ = 0;
    bool queued_ = false;  // waits in Physics2D's list of shapes to build
};

}  // namespace quorvel
