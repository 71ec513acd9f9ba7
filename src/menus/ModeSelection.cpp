/*
 * Turns a mode number into a set of panel switches. Mode switches one grid's panel and script
 * object on and the other grid's off, then closes the selection panel and its script object. It
 * keeps no state, so the result depends on the number and the wired references alone.
 */
#include "menus/ModeSelection.h"

#include "menus/MenuHelpers.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(ModeSelection)

void ModeSelection::describe(TypeBuilder<ModeSelection>& t) {
    t.field("MainMenupanel", &ModeSelection::MainMenupanel)
        .field("LevelChallengePanel", &ModeSelection::LevelChallengePanel)
        .field("LevelSurvivalPanel", &ModeSelection::LevelSurvivalPanel)
        .field("mainmenuscript", &ModeSelection::mainmenuscript)
        .field("LevelChallenegeScript", &ModeSelection::LevelChallenegeScript)
        .field("LevelSurvivalScript", &ModeSelection::LevelSurvivalScript)
        .field("ModeSelectionPanel", &ModeSelection::ModeSelectionPanel)
        .field("ModeSelectionScript", &ModeSelection::ModeSelectionScript)
        .field("click", &ModeSelection::click);
    t.op("Mode", &ModeSelection::Mode);
    t.check([](const ModeSelection& m, CheckContext& ctx) {
        // setOn skips empty references silently, so without this check an unset grid would show up
        // merely as a button that opens nothing.
        if (!m.LevelChallengePanel || !m.LevelChallenegeScript || !m.LevelSurvivalPanel || !m.LevelSurvivalScript)
            ctx.error("ModeSelection: both grids' panels and script objects must be set");
        if (!m.getComponent<AudioSource>()) ctx.error("ModeSelection needs an AudioSource on its own object");
    });
}

void ModeSelection::Mode(int mode) {
    if (mode == 1) {
        playClickSound();
        setOn(LevelChallengePanel, true);
        setOn(LevelChallenegeScript, true);
        setOn(LevelSurvivalPanel, false);
        setOn(LevelSurvivalScript, false);
    } else if (mode == 2) {
        playClickSound();
        setOn(LevelSurvivalScript, true);
        setOn(LevelChallengePanel, false);
        setOn(LevelChallenegeScript, false);
        setOn(LevelSurvivalPanel, true);
    } else {
        // Leaves before the shared lines below; otherwise an unknown mode would close the
        // selection panel with no grid opened in its place.
        return;
    }
    // Done last for both modes, after the chosen grid is on and the click has been played.
    setOn(ModeSelectionPanel, false);
    setOn(ModeSelectionScript, false);
}

void ModeSelection::playClickSound() { playClick(*this, click, "ModeSelection.playClickSound"); }

}  // namespace quorvel
