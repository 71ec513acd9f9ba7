#pragma once
// A headless world with the offline services and the ad components' class-wide
// state reset, plus helpers that build the objects the scenes carry.
#include <gtest/gtest.h>

#include "ads/BannerNetController.h"
#include "ads/CallingAds.h"
#include "ads/InterstitialListeners.h"
#include "ads/Video.h"
#include "platform/services/BannerNetwork.h"
#include "platform/services/InterstitialNetwork.h"
#include "platform/services/Services.h"
#include "platform/services/VideoNetwork.h"
#include "support/TestWorld.h"

namespace quorvel::test {

class AdsTest : public ::testing::Test {
protected:
    AdsTest() {
        BannerNetController::instance.reset();
        CallingAds::instance.reset();
        Video::ifVideoDialogue = false;
        Video::videoFinished = false;
    }

    Services& services() { return Services::of(t.world()); }
    BannerNetwork& banners() { return services().banners(); }
    VideoNetwork& videoNet() { return services().video(); }
    InterstitialNetwork& interNet() { return services().interstitialNet(); }
    std::size_t count(const std::string& line) { return t.log().count(line); }
    std::size_t errors() { return t.log().linesStartingWith("error: ").size(); }

    // "BannerAds" with its controller, as the splash scene carries it.
    BannerNetController* bannerAds() {
        SceneObject* o = t.create("BannerAds");
        o->setActive(false);  // fields first, then wake, as a scene load does
        auto* c = o->addComponent<BannerNetController>();
        c->banner_ID = "test-banner";
        c->inter_ID = "test-interstitial";
        c->Reward_Video_ID = "test-rewarded";
        o->setActive(true);
        return c;
    }
    CallingAds* facade() { return t.create("CallingAds")->addComponent<CallingAds>(); }
    InterstitialListeners* listener() { return t.create("InterstitialListeners")->addComponent<InterstitialListeners>(); }
    // The video network initialised and its placements ready.
    void videoReady() {
        videoNet().initialize("test-game", true);
        t.step(services().settings().videoLatencyFrames + 1);
    }
    // Lets every pending answer of the networks arrive.
    void settle(int frames = 5) { t.step(frames); }
    // The banners on screen or loading, oldest first.
    std::vector<BannerNetwork::BannerView> liveBanners() { return banners().banners(); }

    TestWorld t;
};

}  // namespace quorvel::test
