#include "menus/Splash.h"

#include "menus/MenuHelpers.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(Splash)

void Splash::describe(TypeBuilder<Splash>& t) { t.op("ActivePanel", &Splash::ActivePanel); }

void Splash::onStart() {
    platformKeepScreenOn(world());
    invoke("ActivePanel", kDelaySeconds);
}

// The load lives as long as its handle: the splash keeps it until the scene changes.
void Splash::ActivePanel() { load_ = platformLoadSceneAsync(world(), "MainMenu"); }

}  // namespace quorvel
