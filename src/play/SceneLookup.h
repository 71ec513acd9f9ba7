#pragma once
// Data checks run while a scene is still being built (its objects are not yet
// visible to the world's lookups): find the first component of a type among
// every object of the world, built or not.
#include "platform/core/World.h"

namespace quorvel {

template <class T>
const T* findInBuiltScene(const World& world) {
    for (const auto& o : world.allObjects())
        if (o)
            if (const T* t = o->getComponent<T>()) return t;
    return nullptr;
}

}  // namespace quorvel

namespace quorvel {

// The first object named `name` among every object of the world, built or not.
inline const SceneObject* findObjectInBuiltScene(const World& world, std::string_view name) {
    for (const auto& o : world.allObjects())
        if (o && o->name() == name) return o.get();
    return nullptr;
}

}  // namespace quorvel
