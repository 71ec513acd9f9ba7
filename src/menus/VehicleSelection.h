#pragma once
// VehicleSelection: the loadout shop. A showroom the camera glides through,
// arrows that wrap around, purchases with coins and the choice of a loadout
// that "GamePlay" then plays with.
#include <vector>

#include "platform/core/Component.h"
#include "play/LevelHelpers.h"

namespace quorvel {

class VehicleSelection : public Component {
    QUORVEL_COMPONENT(VehicleSelection, Component)
public:
    // The most recently created shop.
    static inline Ref<VehicleSelection> instance;
    static constexpr int kReward = 500;

    AssetRef<AudioClip> click;
    AssetRef<AudioClip> SettingsClick;
    Ref<Text> price;
    Ref<Text> totalEarningTxt;
    Vec3 cameraOffset{0, 0, 0};
    Ref<SceneObject> lockedImage;
    int activeObjectIdx = 0;
    Ref<SceneObject> rightButton;
    Ref<SceneObject> leftButton;
    std::vector<Ref<SceneObject>> vehicleList;
    int Vehicle2Price = 0, Vehicle3Price = 0, Vehicle4Price = 0, Vehicle5Price = 0, Vehicle6Price = 0;
    int Vehicle7Price = 0, Vehicle8Price = 0, Vehicle9Price = 0, Vehicle10Price = 0, Vehicle11Price = 0;
    Ref<SceneObject> unlockDialog;
    Ref<SceneObject> insuficientCash;
    std::vector<Ref<SceneObject>> Car_Specs;
    std::vector<int> vehiclepricetext;
    std::vector<Ref<SceneObject>> Car_Names;
    Ref<SceneObject> vehcicleselectionPanel;
    Ref<SceneObject> loading;
    Ref<SceneObject> vehicleSelectionScript;
    Ref<SceneObject> RewardedSuccess;
    Ref<SceneObject> RewardedFailed;
    Ref<SceneObject> buyBtn;
    Ref<Slider> slide;

    void onCreate() override;
    void onEnable() override;
    void onFrame() override;

    void LeftFun();
    void RightFun();
    void NextBtnFun();
    void LoadLevelPanel();
    void UnlockYesFun();
    void UnlockNoBtn();
    void CashOKBtnFun();
    void GiveReward();
    void showAd();
    void BackButtonFun();

    bool locked() const { return isLocked; }
    // The charged price of loadout 2..11 (index 1..10); 0 for any other index.
    int priceOf(int index) const;
    static std::string balanceText(int coins);          // " $ 120"
    static std::string purchasedBalanceText(int coins);  // " 120 $"

private:
    void setLeftRightButtons(int number, int min, int max);
    void setAllObjectsFalse(const std::vector<Ref<SceneObject>>& mlist);
    void setObjectActive(const std::vector<Ref<SceneObject>>& mlist, int n);
    void setLocks();
    void showDialogs();
    void unlockFunction();
    void playClickSound();
    void SettingsClickSound();
    void step(int by);
    // True when the loadout on show is 2..11 and not owned, read from the store now.
    bool lockedNow() const;
    bool showIndexValid(const char* op) const;
    Routine Wait();
    Routine waitforback();

    Ref<Camera> mainCamera;
    bool isLocked = false;
    bool leaving_ = false;  // a scene load has started
    long long purchaseFrame_ = -1;  // the frame whose press bought a loadout
};

}  // namespace quorvel
