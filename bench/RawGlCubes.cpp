/*
 * Draws many copies of one mesh with a single instanced call. init builds the shader program,
 * packs the mesh into static buffers and records their layout in a vertex array. frame relies on
 * all of that, so it may run only after init has returned true. Each frame uploads the model
 * matrices again before drawing, and the destructor needs the GL context still current to release
 * the objects.
 */
#include "RawGlCubes.h"

#include <epoxy/gl.h>

#include <cstdio>

namespace quorvel {
namespace {

// A mat4 attribute takes four consecutive locations, so aModel fills 3 to 6, one per column,
// matching the loop at the end of init.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 3) in mat4 aModel;
uniform mat4 uViewProj;
out vec3 vNormal;
void main() {
    vNormal = mat3(aModel) * aNormal;
    gl_Position = uViewProj * (aModel * vec4(aPosition, 1.0));
}
)";

// The light term is at most 1, so the brightest red is 0.8 * (0.2 + 1) = 0.96 and nothing clips.
const char* kFragment = R"(#version 330 core
in vec3 vNormal;
out vec4 fragColour;
void main() {
    vec3 toLight = normalize(vec3(0.3, 1.0, -0.5));
    float lit = max(dot(normalize(vNormal), toLight), 0.0);
    fragColour = vec4(vec3(0.8, 0.3, 0.2) * (0.2 + lit), 1.0);
}
)";

// A failed compile is only logged here; the shader is still returned, and init notices through the
// link status.
unsigned compile(GLenum kind, const char* source) {
    const GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        std::fprintf(stderr, "raw cubes: %s\n", log);
    }
    return s;
}

void* offset(std::size_t bytes) { return reinterpret_cast<void*>(bytes); }

}  // namespace

bool RawGlCubes::init(const Mesh& mesh, std::vector<Mat4> models, const Mat4& viewProj, int width, int height) {
    models_ = std::move(models);
    viewProj_ = viewProj;
    width_ = width;
    height_ = height;
    program_ = glCreateProgram();
    const unsigned vs = compile(GL_VERTEX_SHADER, kVertex), fs = compile(GL_FRAGMENT_SHADER, kFragment);
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    // Attached shaders are only marked for deletion and go away with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) return false;
    viewProjAt_ = glGetUniformLocation(program_, "uViewProj");

    std::vector<float> interleaved;
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
        const Vec3 p = mesh.positions[i], n = i < mesh.normals.size() ? mesh.normals[i] : Vec3(0, 1, 0);
        interleaved.insert(interleaved.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
    }
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vertices_);
    glBindBuffer(GL_ARRAY_BUFFER, vertices_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)), interleaved.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), offset(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), offset(3 * sizeof(float)));
    glGenBuffers(1, &indices_);
    // The vertex array stores this binding, so it must be bound here, and frame need not bind the
    // indices again.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    indexCount_ = static_cast<int>(mesh.indices.size());
    glGenBuffers(1, &instances_);
    // glVertexAttribPointer captures the buffer bound at the call, so this bind must precede the
    // loop. Storage comes later, in frame.
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    for (unsigned col = 0; col < 4; ++col) {
        glEnableVertexAttribArray(3 + col);
        glVertexAttribPointer(3 + col, 4, GL_FLOAT, GL_FALSE, sizeof(Mat4), offset(col * sizeof(Vec4)));
        // Divisor 1 advances the matrix once per instance instead of once per vertex.
        glVertexAttribDivisor(3 + col, 1);
    }
    glBindVertexArray(0);
    return true;
}

RawGlCubes::~RawGlCubes() {
    glDeleteBuffers(1, &vertices_);
    glDeleteBuffers(1, &indices_);
    glDeleteBuffers(1, &instances_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteProgram(program_);
}

void RawGlCubes::frame() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width_, height_);
    // The scissor test and the depth mask both affect glClear, so they are set before it.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0.19f, 0.3f, 0.47f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(program_);
    glUniformMatrix4fv(viewProjAt_, 1, GL_FALSE, &viewProj_[0][0]);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    // Replacing the whole store lets the driver supply fresh memory instead of waiting for the
    // previous draw.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(models_.size() * sizeof(Mat4)), models_.data(), GL_STREAM_DRAW);
    glDrawElementsInstanced(GL_TRIANGLES, indexCount_, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(models_.size()));
    glBindVertexArray(0);
}

}  // namespace quorvel
