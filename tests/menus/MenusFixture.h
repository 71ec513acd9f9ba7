#pragma once
// A headless world with the ad facade in place, a folder of empty level and
// menu scenes to load, and builders for the menu objects the scenes carry.
#include <string>
#include <vector>

#include "ads/AdsFixture.h"
#include "platform/core/Trace.h"
#include "platform/media/AudioSource.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiFrame.h"
#include "progress/SavedProgress.h"
#include "support/AssetFolder.h"

namespace quorvel::test {

class MenusTest : public AdsTest {
protected:
    MenusTest() {
        for (const char* scene : {"MainMenu", "GamePlay", "GamePlaySurvival", "GamePlayChallenge"})
            assets.write(std::string("scenes/") + scene + ".json", R"({"objects": []})");
        bannerAds();
        facade();
        settle();
        Trace::get().startCapture();
    }
    ~MenusTest() override { Trace::get().stopCapture(); }

    SavedProgress progress() { return SavedProgress(t.prefs()); }
    // Trace lines containing `text` so far.
    std::size_t traced(const std::string& text) const {
        std::size_t n = 0;
        for (const std::string& l : Trace::get().captured()) n += l.find(text) != std::string::npos;
        return n;
    }
    std::string activeScene() { return SceneManager::of(t.world()).activeScene(); }
    // Steps until a scene load started earlier has finished (headless worlds wait for the
    // parse, so this is a matter of frames: the build is sliced across them).
    void finishLoad() {
        for (int i = 0; i < 2000 && traced("scene load") == 0 && traced("scene load-failed") == 0; ++i) t.step();
    }
    // A script object, switched off, with a click source: fields go in before it wakes.
    SceneObject* script(const std::string& name) {
        SceneObject* o = t.create(name);
        o->setActive(false);
        o->addComponent<AudioSource>();
        return o;
    }
    SceneObject* panel(const std::string& name, bool on = false) {
        SceneObject* o = t.create(name);
        o->setActive(on);
        return o;
    }
    // `n` level buttons, each with its lock icon as child 0 (shown).
    std::vector<Ref<Button>> levelButtons(int n) {
        std::vector<Ref<Button>> out;
        for (int i = 0; i < n; ++i) {
            SceneObject* b = t.create("Level" + std::to_string(i + 1));
            t.create("Lock", b);
            out.emplace_back(b->addComponent<Button>());
        }
        return out;
    }
    static bool lockShown(const Ref<Button>& b) { return b->object().child(0)->activeSelf(); }
    // A button on a screen-filling canvas, bound to `op` of `target`: scripted presses of it land
    // at step 1 of the next frame, the way a player's tap does.
    Button* uiButton(SceneObject& target, const std::string& op) {
        if (!canvas_) {
            canvas_ = t.create("Canvas");
            canvas_->addComponent<Canvas>();
            canvas_->addComponent<UiFrame>();
        }
        SceneObject* o = t.create(op + "Button", canvas_);
        o->addComponent<UiFrame>()->sizeDelta = {40, 40};
        o->addComponent<Image>();
        auto* b = o->addComponent<Button>();
        b->bindings.push_back({&target, "", op, {}});
        return b;
    }
    void pressInNextFrame(const std::string& op) { t.input().feedPress({op, {}, ""}); }
    SceneObject* canvas_ = nullptr;

    AssetFolder assets;
};

}  // namespace quorvel::test

namespace quorvel::test {

// The engine's click sound, copied into the test's assets folder.
inline AssetRef<AudioClip> clickClip(const AssetFolder& folder) {
    std::filesystem::create_directories(folder.path() / "audio");
    std::filesystem::copy_file(std::string(QUORVEL_ASSETS_DIR) + "/audio/click.wav", folder.file("audio/click.wav"),
                               std::filesystem::copy_options::overwrite_existing);
    std::string error;
    AssetRef<AudioClip> c;
    c.name = "click";
    c.asset = std::static_pointer_cast<const AudioClip>(Assets::get().load("clip", "click", error));
    return c;
}

}  // namespace quorvel::test
