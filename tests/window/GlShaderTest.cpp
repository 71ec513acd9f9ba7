// A program remembers the uniform values set through it and skips repeats: what the
// GL program holds must still be the last value set, across programs and relinks.
#include <epoxy/gl.h>

#include "platform/gfx/gl/GlShader.h"
#include "platform/gfx/gl/MaterialBlock.h"
#include "window/GlFixture.h"

namespace quorvel::test {
namespace {

using GlShaderTest = GlTest;

const char* const kVertex =
    "#version 330 core\nlayout(location = 0) in vec3 aPosition;\nuniform float _Bright;\n"
    "void main() { gl_Position = vec4(aPosition * _Bright, 1.0); }\n";
const char* const kFragment =
    "#version 330 core\nuniform vec4 _Tint;\nuniform int uMode;\nout vec4 o;\n"
    "void main() { o = uMode == 1 ? _Tint : vec4(0.0); }\n";

Vec4 tintOf(const GlShader& s) {
    Vec4 v(-1);
    glGetUniformfv(s.id(), s.location("_Tint"), &v.x);
    return v;
}
int modeOf(const GlShader& s) {
    GLint v = -1;
    glGetUniformiv(s.id(), s.location("uMode"), &v);
    return v;
}

TEST_F(GlShaderTest, HeldValuesFollowEverySetAcrossProgramsAndRelinks) {
    GlShader a, b;
    std::string error;
    ASSERT_TRUE(a.build(kVertex, kFragment, error)) << error;
    ASSERT_TRUE(b.build(kVertex, kFragment, error)) << error;
    ASSERT_EQ(a.materialParams().size(), 2u);
    const GlShader::Param* tint = nullptr;
    for (const auto& p : a.materialParams())
        if (p.name == "_Tint") tint = &p;
    ASSERT_NE(tint, nullptr);

    const Vec4 red(1, 0, 0, 1), green(0, 1, 0, 1);
    a.use();
    a.set(*tint, red);
    a.set("uMode", 1);
    b.use();
    b.set("_Tint", green);  // another program: its own values
    a.use();
    EXPECT_EQ(tintOf(a), red);
    EXPECT_EQ(tintOf(b), green);
    a.set("_Tint", green);  // by name and by parameter: one remembered value
    a.set(*tint, red);
    EXPECT_EQ(tintOf(a), red) << "red, green, red: the last one holds";
    a.set("uMode", 0);
    a.set("uMode", 1);
    EXPECT_EQ(modeOf(a), 1);

    // Relinking resets the program's uniforms to 0; the remembered values must go with them.
    ASSERT_TRUE(a.build(kVertex, kFragment, error)) << error;
    a.use();
    EXPECT_EQ(tintOf(a), Vec4(0));
    for (const auto& p : a.materialParams())
        if (p.name == "_Tint") a.set(p, red);
    a.set("uMode", 1);
    EXPECT_EQ(tintOf(a), red) << "set again after the relink";
    EXPECT_EQ(modeOf(a), 1);
    glUseProgram(0);
}

// The renderer writes MaterialBlock by its own layout: a shader whose block is laid out
// otherwise would read colours from the wrong bytes, so it does not build.
TEST_F(GlShaderTest, AMaterialBlockMustHaveTheRenderersLayout) {
    const std::string vertex = "#version 330 core\nlayout(location = 0) in vec3 aPosition;\n"
                               "void main() { gl_Position = vec4(aPosition, 1.0); }\n";
    const auto fragment = [](const std::string& members) {
        return "#version 330 core\nlayout(std140) uniform MaterialBlock {\n" + members +
               "};\nuniform vec4 _Tint;\nout vec4 o;\n"
               "void main() { o = uColour * uMainTexST * uAlphaCutoff * _Glossiness + _Tint; }\n";
    };
    struct Case {
        const char* what;
        std::string members;
        const char* error;  // empty: builds
    };
    const Case cases[] = {
        {"the layout", "vec4 uColour; vec4 uMainTexST; float uAlphaCutoff; float _Glossiness;", ""},
        {"two members swapped", "vec4 uMainTexST; vec4 uColour; float uAlphaCutoff; float _Glossiness;",
         "uColour is not at byte 0"},
        {"a member more", "vec4 uColour; vec4 uMainTexST; float uAlphaCutoff; float _Glossiness; vec4 uExtra;",
         "is 64 bytes, not 48"},
    };
    for (const Case& c : cases) {
        GlShader s;
        std::string error;
        const bool built = s.build(vertex, fragment(c.members), error);
        if (std::string(c.error).empty()) {
            ASSERT_TRUE(built) << c.what << ": " << error;
            EXPECT_TRUE(s.hasMaterialBlock()) << c.what;
            // The block's _Glossiness goes with the block; _Tint stays a parameter.
            ASSERT_EQ(s.materialParams().size(), 1u) << c.what;
            EXPECT_EQ(s.materialParams()[0].name, "_Tint") << c.what;
            GLint binding = -1;
            glGetActiveUniformBlockiv(s.id(), glGetUniformBlockIndex(s.id(), kMaterialBlockName), GL_UNIFORM_BLOCK_BINDING,
                                      &binding);
            EXPECT_EQ(binding, static_cast<GLint>(kMaterialBlockBinding)) << c.what;
        } else {
            EXPECT_FALSE(built) << c.what;
            EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
            EXPECT_EQ(s.id(), 0u) << c.what;
        }
    }
}

}  // namespace
}  // namespace quorvel::test
