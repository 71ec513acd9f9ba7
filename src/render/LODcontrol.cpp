/*
 * Shows one model out of a list according to the camera's distance. onStart switches them all off,
 * the first frame with a camera turns on the model of its band, and from then on the scene is
 * touched only when the band changes. The member current carries the shown band from frame to
 * frame and moves only after a successful switch.
 */
#include "render/LODcontrol.h"

#include "platform/core/ComponentLog.h"
#include "platform/core/SceneObject.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(LODcontrol)

void LODcontrol::describe(TypeBuilder<LODcontrol>& t) {
    t.field("distRanges", &LODcontrol::distRanges)
        .field("lodModels", &LODcontrol::lodModels)
        .field("playerCam", &LODcontrol::playerCam)
        .state("current", [](const LODcontrol& c) { return Json(c.current); });
    t.check([](const LODcontrol& c, CheckContext& ctx) {
        if (c.lodModels.size() != c.distRanges.size() + 1)
            ctx.error("LODcontrol.lodModels holds " + std::to_string(c.lodModels.size()) + " models for " +
                      std::to_string(c.distRanges.size()) + " thresholds; it needs one more model than thresholds");
        if (!c.playerCam) ctx.error("LODcontrol.playerCam is not set");
        for (std::size_t i = 0; i < c.lodModels.size(); ++i) {
            const SceneObject* m = c.lodModels[i].get();
            if (!m)
                ctx.error("LODcontrol.lodModels[" + std::to_string(i) + "] is not set");
            else if (m == &c.object() || c.object().isDescendantOf(*m))
                ctx.error("LODcontrol.lodModels[" + std::to_string(i) +
                          "] is the LOD object or holds it; switching it off would stop the switcher");
        }
    });
}

void LODcontrol::reportOnce(const char* op, const char* what) {
    // The flag is shared by both messages: whichever problem comes first silences the other.
    if (reported_) return;
    reported_ = true;
    componentError(*this, op, what);
}

void LODcontrol::onStart() {
    // current keeps its initial -2, which equals no band, so the first onFrame with a camera calls
    // ChangeLod even for band 0.
    for (const Ref<SceneObject>& m : lodModels)
        if (SceneObject* o = m.get()) o->setActive(false);
}

void LODcontrol::onFrame() {
    const Camera* cam = playerCam.get();
    if (!cam) return reportOnce("Update", "playerCam is not set; the models stay as they are");
    const float d = glm::distance(cam->object().position(), object().position());
    // The last band is the default when no threshold lies above the distance. With thresholds 10
    // and 30, a distance of 10 is not below 10 and gives band 1, and 30 gives band 2.
    int level = static_cast<int>(distRanges.size());
    for (std::size_t i = 0; i < distRanges.size(); ++i)
        if (d < distRanges[i]) {
            level = static_cast<int>(i);
            break;
        }
    if (level != current) ChangeLod(level);
}

void LODcontrol::ChangeLod(int level) {
    const auto index = static_cast<std::size_t>(level);
    // Returning before current changes leaves the old model on, and the switch is tried again on
    // the next frame.
    if (index >= lodModels.size() || !lodModels[index])
        return reportOnce("ChangeLod", "no model for the band (lodModels needs one more entry than distRanges)");
    lodModels[index]->setActive(true);
    // Skipped on the first switch, when current is -2; the size test covers a list shortened since
    // the last one.
    if (current >= 0 && static_cast<std::size_t>(current) < lodModels.size())
        if (SceneObject* old = lodModels[static_cast<std::size_t>(current)].get()) old->setActive(false);
    current = level;
}

}  // namespace quorvel
