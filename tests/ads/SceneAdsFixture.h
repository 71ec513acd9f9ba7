#pragma once
// The ads fixture over the real asset folder: scenes load from their files.
#include <string>

#include "ads/AdsFixture.h"
#include "platform/core/Assets.h"
#include "platform/scene/SceneManager.h"

namespace quorvel::test {

class SceneAdsTest : public AdsTest {
protected:
    SceneAdsTest() : savedRoot_(Assets::get().root()) { Assets::get().setRoot(QUORVEL_ASSETS_DIR); }
    ~SceneAdsTest() override { Assets::get().setRoot(savedRoot_); }
    // Loads a scene from its file and lets the configured load latencies pass.
    void load(const char* scene) {
        ASSERT_TRUE(SceneManager::of(t.world()).loadNow(scene)) << t.log().joined();
        t.step(120);
    }

private:
    std::string savedRoot_;
};

}  // namespace quorvel::test
