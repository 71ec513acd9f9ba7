// The shader loader's include step (no GL needed): shared parts by plain name from the
// shader folder, nested, with every bad line refused.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/gfx/gl/GlShader.h"
#include "support/TestWorld.h"

namespace quorvel::test {
namespace {

TEST(ShaderIncludes, PartsComeInPlaceNestedAndBadLinesAreRefused) {
    TempDir dir;
    std::ofstream(dir.file("Outer.glsl")) << "float outer;\n  #include \"Inner.glsl\"\n";
    // Outer.glsl pulls this part in on its last line, so the expected text below shows that
    // exactly one line break must separate "float inner;" from "void main() {}".
    std::ofstream(dir.file("Inner.glsl")) << "float inner;";  // no final newline
    // Includes itself, so no finite expansion exists and only the nesting limit can end it.
    std::ofstream(dir.file("Loop.glsl")) << "#include \"Loop.glsl\"\n";
    std::string source = "#version 330 core\n// #include \"Nowhere.glsl\" in a comment stays\n#include \"Outer.glsl\"\nvoid main() {}\n";
    std::string error;
    ASSERT_TRUE(GlShader::expandIncludes(dir.path().string(), source, error)) << error;
    // Compares the whole text: the indented include inside Outer.glsl is replaced along with its
    // leading spaces, and the commented-out one survives although Nowhere.glsl was never written.
    EXPECT_EQ(source, "#version 330 core\n// #include \"Nowhere.glsl\" in a comment stays\nfloat outer;\nfloat inner;\nvoid main() {}\n");

    struct Case {
        const char* line;
        // Only part of the message is matched, so the loader may add context around it.
        const char* error;
    } cases[] = {
        {"#include \"Missing.glsl\"", "Missing.glsl: cannot read the included file"},
        {"#include \"../assets/Outer.glsl\"", "bad include line"},
        {"#include \"/etc/passwd\"", "bad include line"},
        {"#include <Outer.glsl>", "bad include line"},
        {"#include \"Loop.glsl\"", "includes nest more than 8 deep"},
    };
    for (const Case& c : cases) {
        // Built anew for each case because expandIncludes rewrites the text it is given.
        std::string text = std::string("#version 330 core\n") + c.line + "\n";
        std::string why;
        EXPECT_FALSE(GlShader::expandIncludes(dir.path().string(), text, why)) << c.line;
        EXPECT_NE(why.find(c.error), std::string::npos) << c.line << ": " << why;
    }
}

}  // namespace
}  // namespace quorvel::test
