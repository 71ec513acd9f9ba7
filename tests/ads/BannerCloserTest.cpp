#include <gtest/gtest.h>

#include "ads/AdsFixture.h"
#include "ads/BannerCloser.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

class BannerCloserTest : public AdsTest {
protected:
    BannerCloser* closer() { return t.create("Closer")->addComponent<BannerCloser>(); }
};

TEST_F(BannerCloserTest, FindsTheControllerSurvivesAndClosesTheBannerOnce) {
    BannerNetController* c = bannerAds();
    t.step();
    BannerCloser* x = closer();
    EXPECT_EQ(x->controller(), c);
    EXPECT_EQ(x->bannerAdsObject(), &c->object());
    EXPECT_TRUE(x->object().survivesSceneLoads());
    c->BannerTR();
    x->closeBanner();
    x->closeBanner();  // a second close in the same frame does nothing more
    EXPECT_TRUE(liveBanners().empty());
    t.step();
    EXPECT_TRUE(t.world().findComponents<BannerCloser>(true).empty());
    EXPECT_EQ(errors(), 0u) << t.log().joined();
}

TEST_F(BannerCloserTest, WithoutBannerAdsItSaysSoAndStillRemovesItself) {
    BannerCloser* x = closer();
    x->closeBanner();
    t.step();
    EXPECT_EQ(t.log().linesStartingWith("error: "),
              (std::vector<std::string>{"error: BannerCloser.Awake: no 'BannerAds' object with a BannerNetController",
                                        "error: BannerCloser.closeBanner: empty reference 'bannerAdsScript'"}));
    EXPECT_TRUE(t.world().findComponents<BannerCloser>(true).empty());
}

TEST_F(BannerCloserTest, ASecondCopyFromAReloadedSceneRemovesItself) {
    bannerAds();
    t.step();
    BannerCloser* first = closer();
    t.world().unloadScene();
    BannerCloser* second = closer();
    EXPECT_TRUE(second->isDuplicate());
    t.step();
    auto left = t.world().findComponents<BannerCloser>(true);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0], first);
}

}  // namespace
