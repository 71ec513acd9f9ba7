/*
 * Runs CombineMeshes on small groups of props and inspects the "Combined mesh" children it adds
 * under its root. Sources are grouped by material: a sub-mesh joins the group of its own material
 * slot, and a renderer that was taken is switched off while the rest of its object stays as it
 * was. The tests place props, add the component last and step the world once, since the merge
 * happens in that step. The last test covers the data checks that refuse unsuitable objects below
 * the root.
 */
#include <gtest/gtest.h>

#include "platform/anim/Animation.h"
#include "platform/gfx/Light.h"
#include "render/CombineMeshes.h"
#include "render/LODcontrol.h"
#include "render/RenderFixture.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Finds the merged children by name and keeps child order, so an index into the result is the
// order in which the groups were created.
std::vector<MeshDrawer*> combined(SceneObject* root) {
    std::vector<MeshDrawer*> out;
    for (SceneObject* c : root->children())
        if (c->name() == "Combined mesh") out.push_back(c->getComponent<MeshDrawer>());
    return out;
}

// A box of two sub-meshes: the first four faces, then the last two.
std::shared_ptr<const Mesh> twoPartBox() {
    auto m = std::make_shared<Mesh>(Mesh::primitive(Primitive::Box));
    // Entries are first index and index count. A box face takes 6 indices, so four faces fill 0 to
    // 23 and the last two fill 24 to 35.
    m->subMeshes = {{0, 24}, {24, 12}};
    return m;
}

TEST(CombineMeshes, OneChildPerMaterialInFirstAppearanceOrderWithTheSourcesOff) {
    TestWorld t;
    const auto a = sharedMaterial("A"), b = sharedMaterial("B");
    SceneObject* root = t.create("Props");
    root->setPosition({10, 0, 5});
    // The root is moved and turned so that a merge which ignores its transform puts the vertices
    // in the wrong place.
    root->setEuler({0, 90, 0});
    // B is used before A, which tells first-appearance order apart from order by name: the
    // children must come out as B, then A.
    MeshDrawer* first = prop(t, "First", root, {12, 0, 5}, {b});
    MeshDrawer* second = prop(t, "Second", root, {10, 3, 5}, {a});
    MeshDrawer* third = prop(t, "Third", root, {10, 0, 9}, {b}, Primitive::Sphere);
    third->object().addComponent<Light>();  // stands for what a prop keeps (colliders, scripts)
    root->addComponent<CombineMeshes>();
    t.step(1, 0.02);

    const auto kids = combined(root);
    ASSERT_EQ(kids.size(), 2u);
    EXPECT_EQ(kids[0]->materials[0].asset, b.asset);
    EXPECT_EQ(kids[1]->materials[0].asset, a.asset);
    for (MeshDrawer* d : {first, second, third}) EXPECT_FALSE(d->enabled()) << d->object().name();
    EXPECT_TRUE(third->object().getComponent<Light>()->enabled());
    for (MeshDrawer* k : kids) {
        // The merged child sits at identity below the root, so the vertices have to be stored in
        // the root's space to end up where the sources were.
        EXPECT_EQ(k->object().localPosition(), Vec3(0));
        EXPECT_EQ(k->object().localScale(), Vec3(1));
        EXPECT_NEAR(glm::angle(k->object().localRotation()), 0.f, 1e-6f);
    }
    // The merged vertices lie where the sources were in the world.
    const Mesh& bMesh = kids[0]->meshData();
    // Group B holds the box First and the sphere Third; their vertices are appended with none
    // dropped or shared.
    EXPECT_EQ(bMesh.positions.size(), Mesh::primitive(Primitive::Box).positions.size() +
                                          Mesh::primitive(Primitive::Sphere).positions.size());
    const Bounds world = kids[0]->bounds();
    // The box is centred at x 12 and reaches 0.5 to each side, giving 12.5. Along z it starts at 5
    // - 0.5 = 4.5, and the sphere at z 9 ends at 9.5.
    EXPECT_NEAR(world.max.x, 12.5f, 1e-4f);
    EXPECT_NEAR(world.min.z, 4.5f, 1e-4f);
    EXPECT_NEAR(world.max.z, 9.5f, 1e-4f);
    const Bounds aWorld = kids[1]->bounds();
    EXPECT_NEAR(aWorld.center().y, 3.f, 1e-4f);
    EXPECT_EQ(t.log().linesStartingWith("error: ").size(), 0u) << t.log().joined();
}

TEST(CombineMeshes, EachSubMeshJoinsItsOwnSlotsMaterialSoATwoMaterialPropDrawsTheSame) {
    TestWorld t;
    const auto a = sharedMaterial("A"), b = sharedMaterial("B"), c = sharedMaterial("C");
    SceneObject* root = t.create("Props");
    MeshDrawer* twoPart = prop(t, "Stall", root, {0, 0, 0}, {a, b});
    // Replaces the plain box that prop() set up, so slots A and B each have a sub-mesh to draw.
    twoPart->setMesh(twoPartBox());
    // A second material on a one-part mesh: its group gets nothing and stays an empty child.
    prop(t, "Crate", root, {3, 0, 0}, {a, c});
    root->addComponent<CombineMeshes>();
    t.step(1, 0.02);
    const auto kids = combined(root);
    ASSERT_EQ(kids.size(), 3u);
    EXPECT_EQ(kids[0]->meshData().indices.size(), 24u + 36u);  // the stall's first part and the whole crate
    EXPECT_EQ(kids[1]->meshData().indices.size(), 12u);        // the stall's second part
    EXPECT_EQ(kids[1]->materials[0].asset, b.asset);
    EXPECT_TRUE(kids[2]->meshData().indices.empty());
    EXPECT_EQ(kids[2]->materials[0].asset, c.asset);
}

TEST(CombineMeshes, PropsItCannotTakeKeepTheirRenderersAndHiddenOnesStayHidden) {
    TestWorld t;
    const auto a = sharedMaterial("A");
    SceneObject* root = t.create("Props");
    MeshDrawer* kept = prop(t, "Kept", root, {0, 0, 0}, {a});
    MeshDrawer* noMesh = prop(t, "NoMesh", root, {1, 0, 0}, {a}, Primitive::None);
    // The first slot is empty and the second is filled: a later material doesn't make up for a
    // missing first one.
    MeshDrawer* noMaterial = prop(t, "NoMaterial", root, {2, 0, 0}, {AssetRef<MaterialAsset>{}, a});
    // The two hidden props carry materials nobody else uses, so a group made for either would show
    // up as an additional child.
    MeshDrawer* hidden = prop(t, "Hidden", root, {3, 0, 0}, {sharedMaterial("OnlyHidden")});
    hidden->setEnabled(false);
    MeshDrawer* asleep = prop(t, "Asleep", root, {4, 0, 0}, {sharedMaterial("OnlyAsleep")});
    asleep->object().setActive(false);
    root->addComponent<CombineMeshes>();
    t.step(1, 0.02);

    const auto kids = combined(root);
    ASSERT_EQ(kids.size(), 1u);  // only A: neither the disabled nor the inactive renderer adds a key
    EXPECT_EQ(kids[0]->meshData().indices.size(), 36u);  // the kept box alone
    EXPECT_FALSE(kept->enabled());
    EXPECT_TRUE(noMesh->enabled());
    EXPECT_TRUE(noMaterial->enabled());
    // Hidden was off before the merge and is still off. Asleep keeps its renderer flag because
    // only its object is inactive, so waking it later shows it again.
    EXPECT_FALSE(hidden->enabled());
    EXPECT_TRUE(asleep->enabled());
    EXPECT_FALSE(asleep->object().activeSelf());
    // Only the missing material is reported; the prop without a mesh is passed over without a
    // line.
    EXPECT_EQ(t.log().linesStartingWith("error: ").size(), 1u) << t.log().joined();
    EXPECT_TRUE(t.log().contains("'Props/NoMaterial' has no first material"));
    // Created after both passes: the children are never combined themselves.
    t.step(5, 0.02);
    EXPECT_EQ(combined(root).size(), 1u);
}

TEST(CombineMeshes, CheckRefusesALodGroupOrAnAnimatedObjectUnderIt) {
    TestWorld t;
    SceneObject* root = t.create("Props");
    root->addComponent<CombineMeshes>();
    SceneObject* clean = t.create("Clean", root);
    (void)clean;
    // Baseline: a plain child gives no findings, so the errors below come from the two objects
    // added next.
    EXPECT_EQ(runChecks(t.world()), std::vector<std::string>{});
    SceneObject* lod = t.create("Tree", root);
    lod->addComponent<LODcontrol>()->lodModels = {lod};
    // Placed two levels down, because the check has to search all descendants and not just direct
    // children.
    t.create("Windmill", t.create("Yard", root))->addComponent<Animation>();
    const auto errors = runChecks(t.world());
    EXPECT_TRUE(mentions(errors, "'Props/Tree' holds a LODcontrol")) << ::testing::PrintToString(errors);
    EXPECT_TRUE(mentions(errors, "'Props/Yard/Windmill' is animated"));
}

}  // namespace
