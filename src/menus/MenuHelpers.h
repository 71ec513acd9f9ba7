#pragma once
// Helpers the menu components share: switching scene
// objects, click sounds, the ad facade, store links and the saturating
// counter arithmetic of the menus and the shop.
#include <climits>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "play/LevelHelpers.h"

namespace quorvel {

class CallingAds;

// Switches an object on or off; an empty reference is skipped (optional scene wiring).
inline void setOn(const Ref<SceneObject>& object, bool on) {
    if (SceneObject* o = object.get()) o->setActive(on);
}

// Plays `clip` once on the component's own audio source; without one, one error line naming `who`.
void playClick(Component& self, const AssetRef<AudioClip>& clip, std::string_view who);

// The ad facade's single instance, or nullptr after one error line naming `who`.
CallingAds* menuAds(std::string_view who);

enum class StorePage { Game, Maker, Sibling };
void openStorePage(World& world, StorePage page);

// a + b, stopping at the int32 limits.
inline int saturatingAdd(int a, int b) {
    const long long r = static_cast<long long>(a) + b;
    return r > INT_MAX ? INT_MAX : r < INT_MIN ? INT_MIN : static_cast<int>(r);
}

// A level number as a grid button sends it: plain decimal digits only, 1..count.
std::optional<int> parseLevelNumber(std::string_view text, int count);

}  // namespace quorvel
