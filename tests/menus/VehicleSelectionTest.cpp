/*
 * Builds a complete shop out of plain objects and drives it through the calls its buttons make:
 * arrows, next, unlock, reward and back. Saved progress carries the balance and the ownership, and
 * the tests write it directly to set up a case and read it back afterwards. Calls such as the
 * arrows change the panels at once, while the lock state and the regular balance text are brought
 * up to date by the next frame, which is why many checks come after a step.
 */
#include <gtest/gtest.h>

#include "menus/MenusFixture.h"
#include "menus/VehicleSelection.h"
#include "platform/gfx/Camera.h"
#include "platform/ui/Text.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

class ShopTest : public MenusTest {
protected:
    // Loadout n sits at list index n - 1 and at x = 4 * (n - 1), and only the first starts on
    // show.
    VehicleSelection* shop(int loadouts = 11) {
        SceneObject* cam = t.create("Main Camera");
        cam->setTag("MainCamera");
        cam->addComponent<Camera>();
        SceneObject* o = script("Shop");
        auto* s = o->addComponent<VehicleSelection>();
        s->click = s->SettingsClick = clickClip(assets);
        s->price = t.create("Price")->addComponent<Text>();
        s->totalEarningTxt = t.create("Balance")->addComponent<Text>();
        s->lockedImage = panel("Lock");
        s->rightButton = panel("Right", true);
        s->leftButton = panel("Left", true);
        for (int i = 0; i < loadouts; ++i) {
            s->vehicleList.emplace_back(panel("Loadout" + std::to_string(i + 1), i == 0));
            s->vehicleList.back()->setPosition({float(i) * 4, 0, 0});
            s->Car_Names.emplace_back(panel("Name" + std::to_string(i + 1), i == 0));
            s->Car_Specs.emplace_back(panel("Stats" + std::to_string(i + 1), i == 0));
            s->vehiclepricetext.push_back(100 * i);
        }
        // The charged prices are separate fields from the labels and are kept equal to them here:
        // loadout k + 2 costs 100 * (k + 1), so loadout 11 costs 1000 and its label at index 10
        // reads "$1000".
        int* prices[] = {&s->Vehicle2Price, &s->Vehicle3Price, &s->Vehicle4Price, &s->Vehicle5Price,
                         &s->Vehicle6Price, &s->Vehicle7Price, &s->Vehicle8Price, &s->Vehicle9Price,
                         &s->Vehicle10Price, &s->Vehicle11Price};
        for (int k = 0; k < 10; ++k) *prices[k] = 100 * (k + 1);
        s->unlockDialog = panel("UnlockDialog");
        s->insuficientCash = panel("InsufficientCash");
        s->loading = panel("Loading");
        s->buyBtn = panel("Buy");
        s->slide = t.create("Slider")->addComponent<Slider>();
        // Switching on wakes the shop at once: the first loadout's ownership and the balance text
        // are there before any step.
        o->setActive(true);
        return s;
    }
    std::string balanceText(VehicleSelection* s) { return s->totalEarningTxt->text; }
};

TEST_F(ShopTest, EmptyStoreOwnsTheFirstLoadoutOnlyAndShowsTheBalance) {
    VehicleSelection* s = shop();
    EXPECT_EQ(progress().vehicleOwnership(1), 1);
    EXPECT_EQ(balanceText(s), " $ 0");
    t.step();
    EXPECT_FALSE(s->locked());
    s->RightFun();
    t.step();
    EXPECT_TRUE(s->locked());
    EXPECT_TRUE(s->lockedImage->activeSelf());
    EXPECT_TRUE(s->buyBtn->activeSelf());
    s->NextBtnFun();
    EXPECT_TRUE(s->insuficientCash->activeSelf());
    EXPECT_EQ(activeScene(), "");
}

TEST_F(ShopTest, ArrowsWrapAroundAndHideTheArrowPastAnEnd) {
    VehicleSelection* s = shop();
    // With eleven loadouts, left from index 0 wraps to 10, and right from 10 comes back to 0.
    s->LeftFun();
    EXPECT_EQ(s->activeObjectIdx, 10);
    EXPECT_FALSE(s->rightButton->activeSelf());
    EXPECT_TRUE(s->leftButton->activeSelf());
    EXPECT_TRUE(s->vehicleList[10]->activeSelf());
    EXPECT_FALSE(s->vehicleList[0]->activeSelf());
    EXPECT_EQ(s->price->text, "$1000");
    s->RightFun();
    EXPECT_EQ(s->activeObjectIdx, 0);
    EXPECT_FALSE(s->leftButton->activeSelf());
    EXPECT_TRUE(s->rightButton->activeSelf());
    s->RightFun();
    EXPECT_TRUE(s->leftButton->activeSelf());
    EXPECT_TRUE(s->rightButton->activeSelf());
    EXPECT_TRUE(s->Car_Names[1]->activeSelf());
    EXPECT_TRUE(s->Car_Specs[1]->activeSelf());
}

// The price is 100, so 99 falls one short, 100 leaves 0 and 101 leaves 1. INT_MAX checks that a
// full balance survives the comparison and the subtraction.
TEST_F(ShopTest, BuyingWithTooLittleExactlyEnoughAndMoreCoins) {
    struct Case {
        int balance;
        bool buys;
        int after;
    } cases[] = {{99, false, 99}, {100, true, 0}, {101, true, 1}, {INT_MAX, true, INT_MAX - 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.balance);
        progress().setTotalEarning(c.balance);
        // The saved values outlive each pass, so a purchase in the case before would leave loadout
        // 2 owned.
        t.prefs().writeInt("Vehicle2", 0);
        VehicleSelection* s = shop();
        s->RightFun();  // loadout 2, price 100
        t.step();
        s->NextBtnFun();
        EXPECT_EQ(s->unlockDialog->activeSelf(), c.buys);
        EXPECT_EQ(s->insuficientCash->activeSelf(), !c.buys);
        Button* yes = uiButton(s->object(), "UnlockYesFun");
        // Pressed in the 99 case as well, where the unlock dialog never opened: balance and
        // ownership must then stay as they were.
        pressInNextFrame("UnlockYesFun");
        pressInNextFrame("UnlockYesFun");  // a double tap pays once
        t.step();  // the presses land at step 1, the shop's refresh runs at step 5 of the same frame
        EXPECT_EQ(progress().totalEarning(), c.after);
        EXPECT_EQ(progress().ownsVehicle(2), c.buys);
        if (c.buys) {
            EXPECT_EQ(balanceText(s), VehicleSelection::purchasedBalanceText(c.after)) << "until the next refresh";
            t.step();
            EXPECT_EQ(balanceText(s), VehicleSelection::balanceText(c.after));
            EXPECT_FALSE(s->locked());
        }
        // The button is bound to this pass's shop, so both go before the next pass makes its own
        // pair for the same operation.
        t.world().destroy(&yes->object());
        t.world().destroy(&s->object());
        t.step();
    }
}

TEST_F(ShopTest, NextChecksTheLockAtTheMomentOfTheTap) {
    progress().setTotalEarning(500);
    VehicleSelection* s = shop();
    s->RightFun();
    s->RightFun();
    s->RightFun();  // loadout 4
    t.step();
    EXPECT_TRUE(s->locked());
    progress().setVehicleOwned(4);  // bought elsewhere this frame: no stale lock
    s->NextBtnFun();
    EXPECT_FALSE(s->insuficientCash->activeSelf());
    EXPECT_EQ(progress().vehicle(), 4);
    // Vehicles are saved counting from 1 and textures from 0, so loadout 4 is stored as 4 and 3.
    EXPECT_EQ(progress().texture(), 3);
    EXPECT_TRUE(s->loading->activeSelf());
    // The list is back on the first loadout by the time the load starts, though the saved choice
    // is the fourth.
    EXPECT_TRUE(s->vehicleList[0]->activeSelf());
    EXPECT_FALSE(s->vehicleList[3]->activeSelf());
    s->NextBtnFun();  // ignored: the load is under way
    s->BackButtonFun();
    finishLoad();
    EXPECT_EQ(activeScene(), "GamePlay");
    // The space after "load" keeps "scene load-failed" lines out of the count. One line means that
    // neither the second Next nor Back started another load.
    EXPECT_EQ(traced("scene load "), 1u);
}

// Prices exist for loadouts 2 to 11 only. With thirteen, left from index 0 wraps to 12, and Next
// saves that as vehicle 13.
TEST_F(ShopTest, LoadoutsPastTheEleventhAreNeverLocked) {
    VehicleSelection* s = shop(13);
    s->LeftFun();  // index 12
    t.step();
    EXPECT_FALSE(s->locked());
    s->NextBtnFun();
    EXPECT_EQ(progress().vehicle(), 13);
}

TEST_F(ShopTest, RewardAddsFiveHundredAndStopsAtTheLimit) {
    VehicleSelection* s = shop();
    s->GiveReward();
    s->GiveReward();
    // The saved balance changes with each call; the text follows only after the step.
    EXPECT_EQ(progress().totalEarning(), 1000);
    t.step();
    EXPECT_EQ(balanceText(s), " $ 1000");
    // Ten below the limit, a plain addition of 500 would overflow, so the sum has to stop at
    // INT_MAX.
    progress().setTotalEarning(INT_MAX - 10);
    s->GiveReward();
    EXPECT_EQ(progress().totalEarning(), INT_MAX);
}

TEST_F(ShopTest, BackShowsTheFirstLoadoutAndLoadsTheMenu) {
    VehicleSelection* s = shop();
    s->RightFun();
    s->RightFun();
    s->BackButtonFun();
    EXPECT_TRUE(s->vehicleList[0]->activeSelf());
    EXPECT_FALSE(s->vehicleList[2]->activeSelf());
    EXPECT_TRUE(s->rightButton->activeSelf());
    EXPECT_FALSE(s->leftButton->activeSelf());
    EXPECT_TRUE(s->loading->activeSelf());
    finishLoad();
    EXPECT_EQ(activeScene(), "MainMenu");
}

TEST_F(ShopTest, CameraGlidesTowardTheLoadoutOnShow) {
    VehicleSelection* s = shop();
    s->RightFun();  // loadout 2 at x = 4
    SceneObject& cam = Camera::main(t.world())->object();
    // The blend factor here is five times the frame time: 0.1 gives 0.5, and half of the way from
    // 0 to 4 is 2.
    t.step(1, 0.1);  // t = 0.5: half way
    EXPECT_NEAR(cam.position().x, 2.0f, 1e-4);
    // Five times 0.5 would be 2.5; without the clamp the camera would shoot past x = 4.
    t.step(1, 0.5);  // t clamps at 1: arrives
    EXPECT_NEAR(cam.position().x, 4.0f, 1e-4);
    EXPECT_NEAR(cam.position().z, -0.4f, 1e-4);
}

}  // namespace
