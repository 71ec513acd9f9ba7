/*
 * Steps a ring of eight textures through game time and compares the one drawn with a timetable.
 * The expected times fit T0 staying for 6 seconds and the other seven for 60, a lap of 6 + 7 * 60
 * = 426, so T0 returns at 60 + 426 = 486. Before second 60 the board keeps its own look.
 */
#include <gtest/gtest.h>

#include "menus/MenusFixture.h"
#include "menus/TextureManager.h"
#include "platform/gfx/Material.h"
#include "platform/gfx/MeshDrawer.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

class TextureRingTest : public MenusTest {
protected:
    TextureManager* ring(MeshDrawer*& r) {
        SceneObject* o = t.create("Board");
        r = o->addComponent<MeshDrawer>();
        r->setSharedMaterial(0, std::make_shared<Material>());
        auto* m = o->addComponent<TextureManager>();
        for (int i = 0; i < 8; ++i) {
            auto tex = std::make_shared<Texture>();
            tex->name = "T" + std::to_string(i);
            m->textures.push_back({tex, tex->name});
        }
        return m;
    }
    // Name of the texture on show, "" for the scene's own.
    static std::string shown(MeshDrawer* r) {
        const Material* m = r->drawnMaterial(0);
        return m && m->mainTexture ? m->mainTexture->name : "";
    }
};

TEST_F(TextureRingTest, FollowsTheTimetableAndFreezesWithTheTimeScale) {
    MeshDrawer* r = nullptr;
    ring(r);
    const double dt = 0.5;
    t.step(1, dt);  // the first frame: the ring's clock starts here
    const double start = t.world().time().time;
    auto at = [&](double since) {
        // Runs only the time still left to the wanted instant, so the instants must be asked for
        // in rising order.
        t.run(start + since - t.world().time().time + 1e-6, dt);
        return shown(r);
    };
    struct Step {
        double since;
        std::string tex;
    } steps[] = {{59, ""}, {60, "T0"}, {65.5, "T0"}, {66, "T1"}, {126, "T2"}, {425, "T6"},
                 {426, "T7"}, {486, "T0"}, {492, "T1"}};
    for (const Step& s : steps) EXPECT_EQ(at(s.since), s.tex) << "at " << s.since;
    EXPECT_TRUE(t.log().linesStartingWith("error: ").empty()) << t.log().joined();
    t.world().setTimeScale(0);
    // 200 frames of 0.5 are 100 seconds: had the clock run on from 492, it would have passed the
    // change to T2 at 552.
    t.step(200, dt);
    t.world().setTimeScale(1);
    EXPECT_EQ(at(551.5), "T1");  // the paused frames moved no game time
    EXPECT_EQ(at(552.1), "T2");
}

}  // namespace
