/*
 * Drives the main menu from engine callbacks and button ops. Enabling it asks for a banner, then
 * uses a saved counter and a saved rated mark to decide whether the rate dialog opens. Buttons
 * switch scene objects through setOn, so an unset reference is skipped, and ad calls are made only
 * when the facade is present. Play hands over to the level selection objects, and quitting goes
 * through the Yes button of the exit dialog.
 */
#include "menus/MainMenu.h"

#include "ads/CallingAds.h"
#include "menus/MenuHelpers.h"
#include "platform/input/Input.h"
#include "platform/services/Services.h"
#include "progress/SavedProgress.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(MainMenu)

void MainMenu::describe(TypeBuilder<MainMenu>& t) {
    t.field("maincamera", &MainMenu::maincamera)
        .field("exitDialog", &MainMenu::exitDialog)
        .field("Loading", &MainMenu::Loading)
        .field("MainMenupanel", &MainMenu::MainMenupanel)
        .field("LevelSelectionPanel", &MainMenu::LevelSelectionPanel)
        .field("mainmenuscript", &MainMenu::mainmenuscript)
        .field("LevelSelectionScript", &MainMenu::LevelSelectionScript)
        .field("RateUsDialog", &MainMenu::RateUsDialog)
        .field("click", &MainMenu::click)
        .field("slide", &MainMenu::slide);
    t.op("ShowRateDialog", &MainMenu::ShowRateDialog)
        .op("Play", &MainMenu::Play)
        .op("RateUsButton", &MainMenu::RateUsButton)
        .op("RateUsNow", &MainMenu::RateUsNow)
        .op("Exit", &MainMenu::Exit)
        .op("ExitDialogYesButton", &MainMenu::ExitDialogYesButton)
        .op("ExitDialogNoButton", &MainMenu::ExitDialogNoButton)
        .op("InHouseAd", &MainMenu::InHouseAd)
        .op("MoreAppButton", &MainMenu::MoreAppButton);
    t.check([](const MainMenu& m, CheckContext& ctx) {
        if (!m.exitDialog) ctx.error("MainMenu.exitDialog is not set");
        if (!m.RateUsDialog) ctx.error("MainMenu.RateUsDialog is not set");
        if (!m.LevelSelectionPanel || !m.LevelSelectionScript)
            ctx.error("MainMenu.LevelSelectionPanel and LevelSelectionScript must be set");
        // playClickSound looks for the AudioSource on this component's own object, so one placed
        // elsewhere in the scene does not count.
        if (!m.getComponent<AudioSource>()) ctx.error("MainMenu needs an AudioSource on its own object");
    });
}

void MainMenu::onCreate() {
    maincamera = Camera::main(world());
    platformKeepScreenOn(world());
}

void MainMenu::onEnable() {
    if (CallingAds* ads = menuAds("MainMenu.onEnable")) ads->bannerTR();
    SavedProgress progress = SavedProgress::of(world().prefs());
    const int n = progress.showRateDialog();
    const int r = progress.alreadyRated();
    // The count is tested before it is advanced, so the dialog opens on one enable in four: a
    // stored 0, 4 or 8 opens it, a 5 does not.
    if (r == 0 && n % 4 == 0) ShowRateDialog();
    if (r == 1) setOn(RateUsDialog, false);
    // Stops at the int limit instead of overflowing. The limit leaves remainder 3 when divided by
    // 4, so a counter stuck there no longer opens the dialog.
    progress.setShowRateDialog(saturatingAdd(n, 1));
}

void MainMenu::onFrame() {
    if (Input::of(world()).key("Escape")) setOn(exitDialog, true);
}

void MainMenu::ShowRateDialog() { setOn(RateUsDialog, true); }

void MainMenu::Play() {
    playClickSound();
    // A missing facade skips just the ad calls; the panel switches below still run.
    if (CallingAds* ads = menuAds("MainMenu.Play")) {
        ads->HideBaner();
        ads->ShowBannerNetInterstitial();
    }
    setOn(mainmenuscript, false);
    setOn(LevelSelectionScript, true);
    setOn(MainMenupanel, false);
    setOn(LevelSelectionPanel, true);
}

void MainMenu::RateUsButton() {
    playClickSound();
    // The tap itself counts as rated, as the mark is saved before the store page opens.
    SavedProgress::of(world().prefs()).setAlreadyRated();
    openStorePage(world(), StorePage::Game);
}

void MainMenu::RateUsNow() {
    SavedProgress::of(world().prefs()).setAlreadyRated();
    setOn(RateUsDialog, false);
    openStorePage(world(), StorePage::Game);
}

void MainMenu::Exit() { setOn(exitDialog, true); }

void MainMenu::ExitDialogYesButton() {
    playClickSound();
    Services::of(world()).quit(0);
}

void MainMenu::ExitDialogNoButton() {
    playClickSound();
    setOn(exitDialog, false);
}

void MainMenu::InHouseAd() { openStorePage(world(), StorePage::Sibling); }

void MainMenu::MoreAppButton() {
    playClickSound();
    openStorePage(world(), StorePage::Maker);
}

void MainMenu::playClickSound() { playClick(*this, click, "MainMenu.playClickSound"); }

}  // namespace quorvel
