// Shader variants without GL: which features a source takes, the key they make and the
// defines put after the #version line.
#include <gtest/gtest.h>

#include "platform/gfx/gl/GlShader.h"
#include "platform/gfx/gl/RenderSystem.h"
#include "platform/gfx/gl/ShaderVariants.h"
#include "support/TestWorld.h"

namespace quorvel::test {
namespace {

ShaderFeatures everything() {
    ShaderFeatures f;
    f.lights = 8;
    f.shadowLight = 0;
    f.pointLights = f.spotLights = f.fog = f.specular = f.texture = f.cutout = f.skin = true;
    return f;
}

TEST(ShaderVariants, DefinesFollowTheVersionLineAndSayOnlyWhatIsOn) {
    EXPECT_EQ(withDefines("#version 330 core\nvoid main() {}\n", "#define A\n"),
              "#version 330 core\n#define A\nvoid main() {}\n");
    EXPECT_EQ(withDefines("// first\n  #version 330 core\nx", "#define A\n"), "// first\n  #version 330 core\n#define A\nx");
    EXPECT_EQ(withDefines("void main() {}", "#define A\n"), "#define A\nvoid main() {}");

    ShaderFeatures one;
    one.lights = 1;
    EXPECT_EQ(one.defines(), "#define VARIANT 1\n#define HAS_LIGHTS\n#define LIGHT_COUNT 1\n");
    EXPECT_EQ(ShaderFeatures().defines(), "#define VARIANT 1\n");
    ShaderFeatures many = everything();
    many.lights = 12;  // clamped to the shader's 8
    many.shadowLight = 3;
    const std::string d = many.defines();
    for (const char* want : {"LIGHT_COUNT 8\n", "SHADOW_LIGHT 3\n", "HAS_POINT_LIGHTS\n", "HAS_SPOT_LIGHTS\n", "HAS_FOG\n",
                             "HAS_SPECULAR\n", "HAS_TEXTURE\n", "HAS_CUTOUT\n", "HAS_SKIN\n"})
        EXPECT_NE(d.find(want), std::string::npos) << want;
}

TEST(ShaderVariants, KeysTellEveryFeatureApart) {
    ShaderFeatures base;
    base.lights = 2;
    base.shadowLight = 0;
    std::vector<ShaderFeatures> cases(12, base);
    cases[1].lights = 3;
    cases[2].shadowLight = -1;
    cases[3].shadowLight = 1;
    cases[4].pointLights = true;
    cases[5].spotLights = true;
    cases[6].fog = true;
    cases[7].specular = true;
    cases[8].texture = true;
    cases[9].cutout = true;
    cases[10].skin = true;
    cases[11].lights = 8;
    for (std::size_t i = 0; i < cases.size(); ++i)
        for (std::size_t j = i + 1; j < cases.size(); ++j) EXPECT_NE(cases[i].key(), cases[j].key()) << i << " " << j;
}

TEST(ShaderVariants, OnlyTheFeaturesASourceUsesMakeItsVariants) {
    // The built-in lit shader uses every feature.
    std::string vs = "#include \"Standard.vert\"", fs = "#include \"Standard.frag\"", error;
    const std::string dir = builtinShaderDir();
    ASSERT_TRUE(GlShader::expandIncludes(dir, vs, error)) << error;
    ASSERT_TRUE(GlShader::expandIncludes(dir, fs, error)) << error;
    const ShaderFeatures all = ShaderFeatures::usedBy(vs + fs);
    EXPECT_EQ(all.key(), everything().key());

    // One that tests the skin alone; a macro named in a comment or only defined does not count.
    const ShaderFeatures skinOnly = ShaderFeatures::usedBy(
        "#define HAS_FOG\n// HAS_TEXTURE, LIGHT_COUNT\n/* SHADOW_LIGHT\n HAS_SPECULAR */\n#ifdef HAS_SKIN\n#endif\n");
    ShaderFeatures a = everything(), b;
    b.skin = true;
    EXPECT_EQ(a.within(skinOnly).key(), b.key());
    EXPECT_EQ(a.within(ShaderFeatures::usedBy("void main() {}")).key(), ShaderFeatures().key());

    // A shadow light past the lights drawn reads no map; point and spot kinds need lights.
    ShaderFeatures odd;
    odd.lights = 1;
    odd.shadowLight = 2;
    EXPECT_EQ(odd.within(all).shadowLight, -1);
    ShaderFeatures none;
    none.pointLights = none.spotLights = true;
    EXPECT_FALSE(none.within(all).pointLights);
    EXPECT_FALSE(none.within(all).spotLights);
}

}  // namespace
}  // namespace quorvel::test
