/*
 * Runs the vehicle shop: browsing, buying with saved coins, and leaving for the game or the main
 * menu. activeObjectIdx is the state the parts share: browsing changes it, and the locks, prices,
 * dialogs and camera follow it. It counts from zero, while saved ownership and the saved loadout
 * use the index plus one. Next either opens a purchase dialog or goes through LoadLevelPanel into
 * a loading routine, and Back starts a similar routine. Once leaving_ is set, both exits ignore
 * further calls.
 */
#include "menus/VehicleSelection.h"

#include <algorithm>
#include <string>

#include "platform/core/Format.h"

#include "menus/MenuHelpers.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "progress/SavedProgress.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(VehicleSelection)

namespace {
// The shop's load: like the progress load, but the loading panel is switched
// on again before the slider on every step.
Routine loadWithPanel(Component& owner, std::string scene, Ref<Slider> slider, Ref<SceneObject> panel) {
    // The handle is a local of the coroutine, so it stays alive across the frames in which the
    // routine is suspended.
    std::shared_ptr<SceneLoad> load = platformLoadSceneAsync(owner.world(), scene);
    for (;;) {
        setOn(panel, true);
        // Scales progress so that 0.9 fills the slider: 0.45 shows as 0.5, and anything above 0.9
        // is held at 1.
        if (Slider* s = slider.get()) s->setValue(std::clamp(load->progress() / 0.9f, 0.0f, 1.0f));
        // Tested after the slider update, so the last value is shown before the routine ends. A
        // failed load ends it too, rather than looping for ever.
        if (load->isDone() || load->failed()) co_return;
        co_await nextFrame();
    }
}

// The indices that carry a price. Index 0 is left out because onEnable marks vehicle 1 as owned.
int inRange(int i) { return i >= 1 && i <= 10; }
}  // namespace

void VehicleSelection::describe(TypeBuilder<VehicleSelection>& t) {
    using C = VehicleSelection;
    t.field("click", &C::click)
        .field("SettingsClick", &C::SettingsClick)
        .field("price", &C::price)
        .field("totalEarningTxt", &C::totalEarningTxt)
        .field("cameraOffset", &C::cameraOffset)
        .field("lockedImage", &C::lockedImage)
        .field("activeObjectIdx", &C::activeObjectIdx)
        .field("rightButton", &C::rightButton)
        .field("leftButton", &C::leftButton)
        .field("vehicleList", &C::vehicleList)
        .field("Vehicle2Price", &C::Vehicle2Price)
        .field("Vehicle3Price", &C::Vehicle3Price)
        .field("Vehicle4Price", &C::Vehicle4Price)
        .field("Vehicle5Price", &C::Vehicle5Price)
        .field("Vehicle6Price", &C::Vehicle6Price)
        .field("Vehicle7Price", &C::Vehicle7Price)
        .field("Vehicle8Price", &C::Vehicle8Price)
        .field("Vehicle9Price", &C::Vehicle9Price)
        .field("Vehicle10Price", &C::Vehicle10Price)
        .field("Vehicle11Price", &C::Vehicle11Price)
        .field("unlockDialog", &C::unlockDialog)
        .field("insuficientCash", &C::insuficientCash)
        .field("Car_Specs", &C::Car_Specs)
        .field("vehiclepricetext", &C::vehiclepricetext)
        .field("Car_Names", &C::Car_Names)
        .field("vehcicleselectionPanel", &C::vehcicleselectionPanel)
        .field("loading", &C::loading)
        .field("vehicleSelectionScript", &C::vehicleSelectionScript)
        .field("RewardedSuccess", &C::RewardedSuccess)
        .field("RewardedFailed", &C::RewardedFailed)
        .field("buyBtn", &C::buyBtn)
        .field("slide", &C::slide);
    t.state("isLocked", [](const C& c) { return Json(c.isLocked); });
    t.op("LeftFun", &C::LeftFun)
        .op("RightFun", &C::RightFun)
        .op("NextBtnFun", &C::NextBtnFun)
        .op("LoadLevelPanel", &C::LoadLevelPanel)
        .op("UnlockYesFun", &C::UnlockYesFun)
        .op("UnlockNoBtn", &C::UnlockNoBtn)
        .op("CashOKBtnFun", &C::CashOKBtnFun)
        .op("GiveReward", &C::GiveReward)
        .op("showAd", &C::showAd)
        .op("BackButtonFun", &C::BackButtonFun)
        .op("Wait", &C::Wait)
        .op("waitforback", &C::waitforback);
    t.check([](const C& s, CheckContext& ctx) {
        if (s.vehicleList.empty()) ctx.error("VehicleSelection.vehicleList is empty");
        const std::size_t n = s.vehicleList.size();
        // The lists run parallel to vehicleList by index, so a shorter one would leave some
        // vehicles without a name, specs or price text.
        if (s.Car_Specs.size() < n || s.Car_Names.size() < n || s.vehiclepricetext.size() < n)
            ctx.error(formatText("VehicleSelection: Car_Specs ({}), Car_Names ({}) and vehiclepricetext ({}) must "
                                  "hold at least the {} entries of vehicleList",
                                  s.Car_Specs.size(), s.Car_Names.size(), s.vehiclepricetext.size(), n));
        // The message uses i + 1 because index 1 is priced by Vehicle2Price.
        for (int i = 1; i <= 10; ++i)
            if (s.priceOf(i) < 1) ctx.error(formatText("VehicleSelection.Vehicle{}Price must be at least 1, not {}", i + 1, s.priceOf(i)));
        if (s.activeObjectIdx < 0 || (n && s.activeObjectIdx >= static_cast<int>(n)))
            ctx.error(formatText("VehicleSelection.activeObjectIdx {} is outside vehicleList", s.activeObjectIdx));
        if (!s.loading || !s.slide || !s.totalEarningTxt || !s.price)
            ctx.error("VehicleSelection: loading, slide, price and totalEarningTxt must be set");
        if (!s.getComponent<AudioSource>()) ctx.error("VehicleSelection needs an AudioSource on its own object");
    });
}

std::string VehicleSelection::balanceText(int coins) { return " $ " + std::to_string(coins); }
std::string VehicleSelection::purchasedBalanceText(int coins) { return " " + std::to_string(coins) + " $"; }

int VehicleSelection::priceOf(int index) const {
    // The order matters, as position gives the vehicle: index 1 reads Vehicle2Price and index 10
    // reads Vehicle11Price. An index outside that range gives 0, which unlockFunction refuses to
    // sell.
    const int prices[] = {Vehicle2Price, Vehicle3Price, Vehicle4Price, Vehicle5Price, Vehicle6Price,
                          Vehicle7Price, Vehicle8Price, Vehicle9Price, Vehicle10Price, Vehicle11Price};
    return inRange(index) ? prices[index - 1] : 0;
}

void VehicleSelection::onCreate() {
    instance = this;
    mainCamera = Camera::main(world());
    logInfo("Start");
}

void VehicleSelection::onEnable() {
    SavedProgress progress = SavedProgress::of(world().prefs());
    setText(totalEarningTxt, balanceText(progress.totalEarning()));
    // A starting value; setLocks works out the real one on the next frame.
    isLocked = false;
    progress.setVehicleOwned(1);
}

bool VehicleSelection::showIndexValid(const char* op) const {
    // The bounds are tested before the element is read, and the last test rejects an empty
    // reference.
    if (activeObjectIdx >= 0 && activeObjectIdx < static_cast<int>(vehicleList.size()) && vehicleList[activeObjectIdx])
        return true;
    logError("VehicleSelection.", op, ": activeObjectIdx ", activeObjectIdx, " is not a loadout of vehicleList");
    return false;
}

void VehicleSelection::onFrame() {
    // The after-purchase text stays on show until the next frame's refresh.
    if (purchaseFrame_ != static_cast<long long>(time().frame))
        setText(totalEarningTxt, balanceText(SavedProgress::of(world().prefs()).totalEarning()));
    // Comes before the early returns, so the lock display stays current even with no camera or no
    // valid vehicle.
    setLocks();
    Camera* camera = mainCamera.get();
    if (!camera || activeObjectIdx < 0 || activeObjectIdx >= static_cast<int>(vehicleList.size())) return;
    SceneObject* shown = vehicleList[activeObjectIdx].get();
    if (!shown) return;
    SceneObject& cam = camera->object();
    const Vec3 c = cam.position();
    // A point 0.4 units behind the vehicle along the camera's present view direction, then moved
    // by cameraOffset.
    const Vec3 target = shown->position() - 0.4f * cam.forward() + cameraOffset;
    // The share of the remaining distance covered in this frame. A delta of 0.02 gives 0.1, a
    // tenth of the gap; the cap at 1 keeps a long frame from overshooting the target.
    const float k = std::min(5.0f * time().delta, 1.0f);
    cam.setPosition(c + (target - c) * k);
    cam.setRotation(shown->rotation());
}

bool VehicleSelection::lockedNow() const {
    // An index outside 0 to 10 counts as not locked. Inside it, index 3 asks about vehicle 4.
    if (activeObjectIdx < 0 || activeObjectIdx > 10) return false;
    return !SavedProgress::of(world().prefs()).ownsVehicle(activeObjectIdx + 1);
}

void VehicleSelection::setLocks() {
    // Both are cleared first, so an owned vehicle shows neither and a locked one gets both back
    // below.
    setOn(buyBtn, false);
    setOn(lockedImage, false);
    isLocked = lockedNow();
    if (isLocked) {
        setOn(buyBtn, true);
        setOn(lockedImage, true);
    }
}

void VehicleSelection::RightFun() {
    SettingsClickSound();
    step(+1);
}

void VehicleSelection::LeftFun() {
    SettingsClickSound();
    step(-1);
}

void VehicleSelection::step(int by) {
    const int n = static_cast<int>(vehicleList.size());
    if (n == 0) return logError("VehicleSelection: vehicleList is empty");
    activeObjectIdx += by;
    // Wraps at both ends: with 11 vehicles, stepping right from 10 gives 0 and stepping left from
    // 0 gives 10.
    if (activeObjectIdx >= n) activeObjectIdx = 0;
    if (activeObjectIdx < 0) activeObjectIdx = n - 1;
    // Everything goes off before the chosen entry goes on, so the previous vehicle does not stay
    // visible beside the new one.
    setAllObjectsFalse(vehicleList);
    setObjectActive(vehicleList, activeObjectIdx);
    setLeftRightButtons(activeObjectIdx, 0, n - 1);
    if (activeObjectIdx < static_cast<int>(vehiclepricetext.size()))
        setText(price, "$" + std::to_string(vehiclepricetext[activeObjectIdx]));
    else
        logError("VehicleSelection: vehiclepricetext has no entry ", activeObjectIdx);
}

void VehicleSelection::setAllObjectsFalse(const std::vector<Ref<SceneObject>>& mlist) {
    for (std::size_t i = 0; i < mlist.size(); ++i) {
        setOn(mlist[i], false);
        // Names and specs are bounded by their own sizes, so a shorter list is not read past its
        // end.
        if (i < Car_Names.size()) setOn(Car_Names[i], false);
        if (i < Car_Specs.size()) setOn(Car_Specs[i], false);
    }
}

void VehicleSelection::setObjectActive(const std::vector<Ref<SceneObject>>& mlist, int n) {
    // A negative n becomes a huge unsigned value, fails the three size tests and switches nothing
    // on.
    const auto i = static_cast<std::size_t>(n);
    if (i < Car_Specs.size()) setOn(Car_Specs[i], true);
    if (i < Car_Names.size()) setOn(Car_Names[i], true);
    if (i < mlist.size()) setOn(mlist[i], true);
}

void VehicleSelection::setLeftRightButtons(int number, int min, int max) {
    // For a range of 0 to 10, index 0 leaves just the right button, index 10 just the left, and
    // those between show both.
    if (number != min && number != max) {
        setOn(rightButton, true);
        setOn(leftButton, true);
    }
    if (number == min) {
        setOn(leftButton, false);
        setOn(rightButton, true);
    }
    if (number == max) {
        setOn(rightButton, false);
        setOn(leftButton, true);
    }
}

void VehicleSelection::NextBtnFun() {
    if (leaving_) return logWarning("VehicleSelection.NextBtnFun: ignored, a scene load is under way");
    playClickSound();
    // Worked out afresh, since the value from the last frame may predate a purchase or a step.
    isLocked = lockedNow();
    if (isLocked) return showDialogs();
    if (!showIndexValid("NextBtnFun")) return;
    // The index was checked just above, so the loop stays inside the list.
    for (int i = 0; i <= activeObjectIdx; ++i) setOn(vehicleList[i], false);
    setOn(loading, true);
    // leaving_ is not set here, because LoadLevelPanel would then refuse this very call.
    LoadLevelPanel();
}

void VehicleSelection::LoadLevelPanel() {
    // These checks repeat those of NextBtnFun because this method is also registered as an op and
    // can be called directly.
    if (leaving_) return logWarning("VehicleSelection.LoadLevelPanel: ignored, a scene load is under way");
    if (!showIndexValid("LoadLevelPanel")) return;
    // The valid index also proves that the list is not empty, so element 0 exists.
    setOn(vehicleList[0], true);
    SavedProgress::of(world().prefs()).confirmLoadout(activeObjectIdx + 1);
    // Set before the routine starts, so a second tap cannot start another load.
    leaving_ = true;
    startRoutine("Wait");
}

void VehicleSelection::showDialogs() {
    const int i = activeObjectIdx;
    const SavedProgress progress = SavedProgress::of(world().prefs());
    // A balance equal to the price is enough: at a price of 500, 500 coins open the unlock dialog
    // and 499 open the cash dialog.
    if (inRange(i) && progress.totalEarning() >= priceOf(i) && !progress.ownsVehicle(i + 1))
        setOn(unlockDialog, true);
    else
        setOn(insuficientCash, true);
}

void VehicleSelection::UnlockYesFun() {
    playClickSound();
    unlockFunction();
    setText(totalEarningTxt, purchasedBalanceText(SavedProgress::of(world().prefs()).totalEarning()));
    // Marks this frame so that onFrame does not overwrite the text just set if it runs later in
    // the same frame.
    purchaseFrame_ = static_cast<long long>(time().frame);
    setOn(unlockDialog, false);
}

void VehicleSelection::unlockFunction() {
    const int i = activeObjectIdx;
    SavedProgress progress = SavedProgress::of(world().prefs());
    // Ownership is checked again at the moment of purchase, so a second Yes for the same vehicle
    // does not charge twice.
    if (!inRange(i) || progress.ownsVehicle(i + 1)) return;
    const int cost = priceOf(i);
    const int balance = progress.totalEarning();
    if (cost < 1 || balance < cost) return;
    // With 800 coins and a cost of 300, 500 are saved.
    progress.setTotalEarning(balance - cost);
    progress.setVehicleOwned(i + 1);
    setOn(buyBtn, false);
}

void VehicleSelection::UnlockNoBtn() {
    playClickSound();
    setOn(unlockDialog, false);
}

void VehicleSelection::CashOKBtnFun() {
    playClickSound();
    setOn(insuficientCash, false);
}

void VehicleSelection::GiveReward() {
    playClickSound();
    SavedProgress progress = SavedProgress::of(world().prefs());
    // Stops at the int limit rather than wrapping a large balance to a negative one. The shown
    // total is refreshed by onFrame, not here.
    progress.setTotalEarning(saturatingAdd(progress.totalEarning(), kReward));
}

void VehicleSelection::showAd() { playClickSound(); }

void VehicleSelection::BackButtonFun() {
    if (leaving_) return logWarning("VehicleSelection.BackButtonFun: ignored, a scene load is under way");
    playClickSound();
    // Limits the loop to the list's end; an empty list gives -1 and the loop does not run.
    const int last = std::min(activeObjectIdx, static_cast<int>(vehicleList.size()) - 1);
    for (int i = 0; i <= last; ++i) setOn(vehicleList[i], false);
    if (!vehicleList.empty()) setOn(vehicleList[0], true);
    // These button states match index 0, the vehicle switched on just above.
    setOn(rightButton, true);
    setOn(leftButton, false);
    leaving_ = true;
    // The loading panel needs no switch here, as the routine turns it on at its first step.
    startRoutine("waitforback");
}

void VehicleSelection::playClickSound() { playClick(*this, click, "VehicleSelection.playClickSound"); }
void VehicleSelection::SettingsClickSound() { playClick(*this, SettingsClick, "VehicleSelection.SettingsClickSound"); }

// Wait and waitforback are started by name from LoadLevelPanel and BackButtonFun, so a rename must
// also change those strings and the ops in describe.
Routine VehicleSelection::Wait() { return loadWithPanel(*this, "GamePlay", slide, loading); }
Routine VehicleSelection::waitforback() { return loadWithPanel(*this, "MainMenu", slide, loading); }

}  // namespace quorvel
