/*
 * Cycles a material's texture by a chain of delayed calls. onStart schedules the first step, and
 * each step sets its texture through show() and schedules the next by name, with the eighth
 * leading back to the first.
 */
#include "menus/TextureManager.h"

#include "platform/core/Format.h"

#include "platform/core/Log.h"
#include "platform/gfx/Material.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(TextureManager)

void TextureManager::describe(TypeBuilder<TextureManager>& t) {
    using C = TextureManager;
    t.field("textures", &C::textures).field("obj", &C::obj).field("rend", &C::rend);
    t.op("Change1", &C::Change1)
        .op("Change2", &C::Change2)
        .op("Change3", &C::Change3)
        .op("Change4", &C::Change4)
        .op("Change5", &C::Change5)
        .op("Change6", &C::Change6)
        .op("Change7", &C::Change7)
        .op("Change8", &C::Change8);
    t.check([](const C& m, CheckContext& ctx) {
        if (m.textures.size() < kRing)
            ctx.error(formatText("TextureManager.textures holds {} textures; the ring needs {}", m.textures.size(), kRing));
        if (!m.getComponent<MeshDrawer>()) ctx.error("TextureManager needs a MeshDrawer on its own object");
    });
}

void TextureManager::onStart() {
    // Replaces whatever the scene wired into obj and rend with this component's own object and
    // drawer.
    obj = &object();
    rend = getComponent<MeshDrawer>();
    invoke("Change1", kFirstDelay);
}

void TextureManager::show(int index, const char* next, double delay) {
    MeshDrawer* r = rend.require("TextureManager.Change", "rend");
    Material* m = r ? r->material(0) : nullptr;
    if (m) {
        if (index < static_cast<int>(textures.size()))
            m->mainTexture = textures[index].asset;
        else
            logError("TextureManager.Change", index + 1, ": textures has no element ", index);
    }
    // Outside the checks above, so a missing renderer, material or texture costs one step but does
    // not stop the ring.
    invoke(next, delay);
}

// The short delay applies to this step alone: Change1 runs at 60 s, Change2 at 66, Change3 at 126
// and Change8 at 426, then Change1 again at 486.
void TextureManager::Change1() { show(0, "Change2", kShortDelay); }
void TextureManager::Change2() { show(1, "Change3", kDelay); }
void TextureManager::Change3() { show(2, "Change4", kDelay); }
void TextureManager::Change4() { show(3, "Change5", kDelay); }
void TextureManager::Change5() { show(4, "Change6", kDelay); }
void TextureManager::Change6() { show(5, "Change7", kDelay); }
void TextureManager::Change7() { show(6, "Change8", kDelay); }
void TextureManager::Change8() { show(7, "Change1", kDelay); }

}  // namespace quorvel
