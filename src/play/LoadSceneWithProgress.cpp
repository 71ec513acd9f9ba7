/*
 * Couples a scene load to a slider as a coroutine that resumes once per frame; a missing slider
 * does not stop the load.
 */
#include "play/LoadSceneWithProgress.h"

#include <algorithm>

#include "platform/core/World.h"

namespace quorvel {

Routine loadSceneWithProgress(Component& owner, std::string scene, Ref<Slider> slider) {
    std::shared_ptr<SceneLoad> load = platformLoadSceneAsync(owner.world(), scene);
    for (;;) {
        // A progress of 0.45 shows as 0.5, and 0.9 already fills the slider. Setting it before the
        // exit test lets the final value show.
        if (Slider* s = slider.get()) s->setValue(std::clamp(load->progress() / 0.9f, 0.0f, 1.0f));
        if (load->isDone() || load->failed()) co_return;
        co_await nextFrame();
    }
}

}  // namespace quorvel
