#pragma once
// What both level grids share: the first-opening rule of the unlocked count,
// hiding lock icons, and the guard against a second tap while the grid is
// already leaving (one load, one ad request).
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/TypeInfo.h"
#include "platform/media/AudioSource.h"
#include "platform/ui/Button.h"
#include "progress/SavedProgress.h"

namespace quorvel {

enum class GridMode { Challenge, Survival };

// Enable rule: an absent or 0 count becomes 1 (and "1" := "1 0"); returns the count read again.
int openGridCount(SavedProgress& progress, GridMode mode);
// Raises the mode's count by one (stopping at the int32 maximum), sets its marker; returns the new count.
int addGridLevel(SavedProgress& progress, GridMode mode);
// Hides the lock icon (child 0) of the first `num` buttons, at most all of them.
void hideLockIcons(const std::vector<Ref<Button>>& buttons, int num, std::string_view who);
// Data check: a grid may not offer more levels than the level scene's per-level lists hold.
void checkGridAgainstLevelScene(std::size_t buttons, const char* scene, CheckContext& ctx);
// The by-name operations and data checks both grid classes register alike.
template <class G>
void describeGridCommon(TypeBuilder<G>& t, const char* name, const char* levelScene) {
    t.op("LoadLevel", &G::LoadLevel)
        .op("nextButtonFunction", &G::nextButtonFunction)
        .op("OkButtonClick", &G::OkButtonClick)
        .op("BackButton", &G::BackButton)
        .op("unlocklevelbutton", &G::unlocklevelbutton);
    t.check([name, levelScene](const G& g, CheckContext& ctx) {
        const std::string who(name);
        if (g.levelButton.empty()) ctx.error(who + ".levelButton is empty");
        if (!g.lockDialog || !g.loading || !g.slide) ctx.error(who + ": lockDialog, loading and slide must be set");
        checkGridAgainstLevelScene(g.levelButton.size(), levelScene, ctx);
        if (!g.template getComponent<AudioSource>()) ctx.error(who + " needs an AudioSource on its own object");
    });
}

// One warning line for a press that arrives while the grid is leaving.
void reportIgnoredWhileLeaving(std::string_view who);

}  // namespace quorvel
