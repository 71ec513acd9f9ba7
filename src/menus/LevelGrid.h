#pragma once
// What both level grids share: the first-opening rule of the unlocked count,
// hiding lock icons, and the guard against a second tap while the grid is
// already leaving (one load, one ad request).
#include <string_view>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/TypeInfo.h"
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
// One warning line for a press that arrives while the grid is leaving.
void reportIgnoredWhileLeaving(std::string_view who);

}  // namespace quorvel
