#include "menus/Splash.h"

#include "menus/MenuPlatform.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(Splash)

void Splash::describe(TypeBuilder<Splash>& t) { t.op("ActivePanel", &Splash::ActivePanel); }

void Splash::onStart() {
    platformKeepScreenOn(world());
    invoke("ActivePanel", kDelaySeconds);
}

void Splash::ActivePanel() { platformLoadSceneAsync(world(), "MainMenu"); }

}  // namespace quorvel
