#pragma once
// Objects that survive scene loads come back with every reload of the scene
// that holds them. The copy that arrives second finds the first one still
// alive and removes itself before it subscribes to anything, so each event is
// handled once and the class-wide slot keeps the first one.
#include <string_view>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

namespace quorvel {

// True when another object of the same name, surviving scene loads, already
// carries a T. The caller's object is then switched off (so nothing else on it
// wakes) and destroyed, with one warning line.
template <class T>
bool removeIfDuplicateSurvivor(T& self) {
    SceneObject& mine = self.object();
    for (T* other : self.world().template findComponents<T>(true)) {
        SceneObject& theirs = other->object();
        if (&theirs == &mine || theirs.destroyed() || other->destroyed()) continue;
        if (theirs.name() != mine.name() || !theirs.root()->survivesSceneLoads()) continue;
        logWarning(self.typeName(), ": a second '", mine.name(), "' came with the scene; it removes itself");
        mine.setActive(false);
        self.world().destroy(&mine);
        return true;
    }
    return false;
}

}  // namespace quorvel
