/*
 * Packs a draw material into the layout of the uniform block, and compares a linked program's
 * block with that same struct, so that bytes packed here land at the offsets the program reads.
 */
#include "platform/gfx/gl/MaterialBlock.h"

#include <epoxy/gl.h>

#include <cstddef>

#include "platform/gfx/gl/RenderList.h"

namespace quorvel {

MaterialBlockData materialBlockOf(const DrawMaterial& m) {
    MaterialBlockData d;
    d.colour = Vec4(m.colour);
    d.mainTexST = Vec4(m.textureScale, m.textureOffset);
    d.alphaCutoff = m.alphaCutoff;
    // Of the named floats, just _Glossiness has a place in the block; when the material lacks it,
    // glossiness keeps the struct's 0.
    for (const auto& [name, value] : m.floats)
        if (name == "_Glossiness") d.glossiness = value;
    return d;
}

bool materialBlockMatches(unsigned program, unsigned index, std::string& error) {
    struct Member {
        const char* name;
        GLint offset;
    };
    const Member members[] = {{"uColour", offsetof(MaterialBlockData, colour)},
                              {"uMainTexST", offsetof(MaterialBlockData, mainTexST)},
                              {"uAlphaCutoff", offsetof(MaterialBlockData, alphaCutoff)},
                              {"_Glossiness", offsetof(MaterialBlockData, glossiness)}};
    GLint size = 0;
    glGetActiveUniformBlockiv(program, index, GL_UNIFORM_BLOCK_DATA_SIZE, &size);
    // The struct is two vec4s (32 bytes), two floats (8) and 8 bytes of padding, so the program
    // must report 48.
    if (size != static_cast<GLint>(sizeof(MaterialBlockData)))
        return error = std::string(kMaterialBlockName) + " is " + std::to_string(size) + " bytes, not " +
                       std::to_string(sizeof(MaterialBlockData)),
               false;
    for (const Member& m : members) {
        GLuint u = GL_INVALID_INDEX;
        glGetUniformIndices(program, 1, &m.name, &u);
        GLint offset = -1, block = -1;
        // A name that is no active uniform leaves block at -1, which equals no real block index,
        // so the test below fails. GL also reports -1 for a uniform outside any block.
        if (u != GL_INVALID_INDEX) {
            glGetActiveUniformsiv(program, 1, &u, GL_UNIFORM_OFFSET, &offset);
            glGetActiveUniformsiv(program, 1, &u, GL_UNIFORM_BLOCK_INDEX, &block);
        }
        if (block != static_cast<GLint>(index) || offset != m.offset)
            return error = std::string(kMaterialBlockName) + ": " + m.name + " is not at byte " +
                           std::to_string(m.offset),
                   false;
    }
    return true;
}

}  // namespace quorvel
