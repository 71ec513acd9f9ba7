/*
 * Turns a vertex and a fragment source file into a linked GL program and uploads its uniforms,
 * skipping values the program already holds. Loading runs from reading both files, through textual
 * expansion of their include lines, to compiling and linking. A successful build replaces the old
 * program and starts new tables of uniform locations, last uploaded values and '_' parameters.
 * Setters by name and by parameter share those values through a slot number. A GL context must be
 * current, and the program must be in use before a value is set.
 */
#include "platform/gfx/gl/GlShader.h"

#include <epoxy/gl.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include <glm/gtc/type_ptr.hpp>

#include "platform/gfx/gl/MaterialBlock.h"

namespace quorvel {
// Only the opening is checked, so an empty file gives an empty string and true; on false `out` is
// left as it was.
bool readShaderFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

namespace {

std::string firstLine(std::string text) {
    const auto nl = text.find('\n');
    if (nl != std::string::npos) text.resize(nl);
    return text;
}

// Returns 0 on failure, which GL does not hand out as a shader name, with the first line of the
// log in `error`.
unsigned compile(GLenum kind, const std::string& source, std::string& error) {
    const unsigned s = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = firstLine(log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

GlShader::~GlShader() {
    if (program_) glDeleteProgram(program_);
}

bool GlShader::exists(const std::string& dir, const std::string& file) {
    return static_cast<bool>(std::ifstream(dir + "/" + file));
}

// Works in passes: each replaces the include lines of the present text with the files they name,
// and the first pass that finds none ends the work. It is purely textual, so an include inside a
// block comment or a disabled #if is expanded too, and a file named twice is inserted twice.
bool GlShader::expandIncludes(const std::string& dir, std::string& source, std::string& error) {
    // Included parts may include others; a few levels are plenty, and the cap stops a cycle.
    for (int depth = 0; depth < 8; ++depth) {
        std::string out;
        bool any = false;
        std::size_t at = 0;
        while (at < source.size()) {
            std::size_t end = source.find('\n', at);
            if (end == std::string::npos) end = source.size();
            const std::string_view line(source.data() + at, end - at);
            const std::size_t start = line.find_first_not_of(" \t");
            if (start != std::string_view::npos && line.substr(start).rfind("#include", 0) == 0) {
                // For `#include "fog.glsl"` the quotes are at 9 and 18, so 8 characters are taken
                // from 10. With no quote or just one the name stays empty and the line is refused
                // below.
                const auto open = line.find('"'), close = line.rfind('"');
                const std::string name = open != std::string_view::npos && close > open
                                             ? std::string(line.substr(open + 1, close - open - 1))
                                             : std::string();
                // Names only: an include never leaves the shader folder.
                if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
                    name.rfind("..", 0) == 0)
                    return error = "bad include line: " + std::string(line), false;
                std::string part;
                if (!readShaderFile(dir + "/" + name, part)) return error = name + ": cannot read the included file", false;
                out += part;
                // The include line's own newline is dropped with it, so the part must end in one
                // or its last line would run into the line that follows.
                if (part.empty() || part.back() != '\n') out += '\n';
                any = true;
            } else {
                out.append(line);
                if (end < source.size()) out += '\n';
            }
            // After a last line without a newline this is one past the size, which ends the loop.
            at = end + 1;
        }
        source = std::move(out);
        if (!any) return true;
    }
    return error = "includes nest more than 8 deep", false;
}

bool GlShader::load(const std::string& dir, const std::string& name, std::string& error) {
    return load(dir, name, name, error);
}

bool GlShader::load(const std::string& dir, const std::string& vertexName, const std::string& fragmentName,
                    std::string& error) {
    std::string vs, fs;
    const std::string vpath = dir + "/" + vertexName + ".vert", fpath = dir + "/" + fragmentName + ".frag";
    if (!readShaderFile(vpath, vs)) return error = vpath + ": cannot read the shader", false;
    if (!readShaderFile(fpath, fs)) return error = fpath + ": cannot read the shader", false;
    std::string why;
    if (!expandIncludes(dir, vs, why)) return error = vpath + ": " + why, false;
    if (!expandIncludes(dir, fs, why)) return error = fpath + ": " + why, false;
    // The message carries the vertex name without an extension; the text from build tells which
    // stage failed.
    if (!build(vs, fs, why)) return error = dir + "/" + vertexName + ": " + why, false;
    return true;
}

// Works on local ids and touches the members only once every check has passed, so after a failure
// the previous program and its tables still work.
bool GlShader::build(const std::string& vertexSource, const std::string& fragmentSource, std::string& error) {
    std::string why;
    const unsigned vs = compile(GL_VERTEX_SHADER, vertexSource, why);
    if (!vs) return error = "vertex shader does not compile: " + why, false;
    const unsigned fs = compile(GL_FRAGMENT_SHADER, fragmentSource, why);
    if (!fs) {
        glDeleteShader(vs);
        return error = "fragment shader does not compile: " + why, false;
    }
    const unsigned p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // An attached shader is only marked here; GL frees it when the program goes.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        glDeleteProgram(p);
        return error = "program does not link: " + firstLine(log), false;
    }
    // A program without the block is accepted, and materialBlock_ then records that it has none.
    const GLuint block = glGetUniformBlockIndex(p, kMaterialBlockName);
    if (block != GL_INVALID_INDEX) {
        if (!materialBlockMatches(p, block, why)) {
            glDeleteProgram(p);
            return error = why, false;
        }
        // The binding is part of the program's state, so setting it once after linking is enough.
        glUniformBlockBinding(p, block, kMaterialBlockBinding);
    }
    if (program_) glDeleteProgram(program_);
    program_ = p;
    materialBlock_ = block != GL_INVALID_INDEX;
    // Locations and remembered values belong to the old program. Kept, they could make a setter
    // skip an upload that the new program needs. Slots start from 0 again, so a Param taken before
    // a rebuild must not be used after it.
    uniforms_.clear();
    values_.clear();
    params_.clear();
    GLint count = 0;
    glGetProgramiv(p, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char name[128] = {};
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(p, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type, name);
        // Members of a block are written with the block, not one by one.
        const auto index = static_cast<GLuint>(i);
        GLint inBlock = -1;
        glGetActiveUniformsiv(p, 1, &index, GL_UNIFORM_BLOCK_INDEX, &inBlock);
        // A block index of -1 marks a uniform outside any block. Only float and vec4 are taken,
        // the two types that the Param setters can upload.
        if (inBlock < 0 && name[0] == '_' && (type == GL_FLOAT || type == GL_FLOAT_VEC4)) {
            // Going through uniform() gives the parameter the same slot as a lookup by name, so a
            // value set one way is known to the other.
            const Uniform& u = uniform(name);
            params_.push_back({name, u.location, type == GL_FLOAT_VEC4, u.slot});
        }
    }
    return true;
}

// The glUniform calls in the setters act on the program in use. Setting a value while another is
// bound would still record it here, and a later correct call could then be skipped.
void GlShader::use() const { glUseProgram(program_); }

// Asks GL once per name and keeps the answer, even the -1 of a name the program lacks.
const GlShader::Uniform& GlShader::uniform(std::string_view name) const {
    auto it = uniforms_.find(name);
    if (it != uniforms_.end()) return it->second;
    const std::string key(name);
    // The slot is the index of the value added on the next line: 0 for the first name looked up
    // after a build, then 1, and so on.
    Uniform u{glGetUniformLocation(program_, key.c_str()), static_cast<std::uint32_t>(values_.size())};
    values_.emplace_back();
    return uniforms_.emplace(key, u).first->second;
}

int GlShader::location(std::string_view name) const { return uniform(name).location; }

// Also records the new value, so a caller that gets true must upload it. Sizes are compared in
// 32-bit words first: a Vec4 is 4, a Mat4 16.
bool GlShader::changed(std::uint32_t slot, const void* bytes, std::size_t size) const {
    Value& v = values_[slot];
    const auto words = static_cast<std::uint32_t>(size / sizeof(std::uint32_t));
    if (v.words == words && std::memcmp(v.bits.data(), bytes, size) == 0) return false;
    v.words = words;
    std::memcpy(v.bits.data(), bytes, size);
    return true;
}

// Compared bit for bit: -0 after 0 is uploaded again, which is only a wasted call.
void GlShader::set(std::string_view n, int v) const {
    const Uniform& u = uniform(n);
    // The location is tested first, so nothing is recorded for a uniform the program lacks.
    if (u.location >= 0 && changed(u.slot, &v, sizeof v)) glUniform1i(u.location, v);
}
void GlShader::set(std::string_view n, float v) const {
    const Uniform& u = uniform(n);
    if (u.location >= 0 && changed(u.slot, &v, sizeof v)) glUniform1f(u.location, v);
}
void GlShader::set(std::string_view n, const Vec2& v) const {
    const Uniform& u = uniform(n);
    if (u.location >= 0 && changed(u.slot, &v, sizeof v)) glUniform2fv(u.location, 1, glm::value_ptr(v));
}
void GlShader::set(std::string_view n, const Vec3& v) const {
    const Uniform& u = uniform(n);
    if (u.location >= 0 && changed(u.slot, &v, sizeof v)) glUniform3fv(u.location, 1, glm::value_ptr(v));
}
void GlShader::set(std::string_view n, const Vec4& v) const {
    const Uniform& u = uniform(n);
    if (u.location >= 0 && changed(u.slot, &v, sizeof v)) glUniform4fv(u.location, 1, glm::value_ptr(v));
}
void GlShader::set(std::string_view n, const Mat4& v) const {
    const Uniform& u = uniform(n);
    // No transpose, since glm stores matrices by column as GL expects.
    if (u.location >= 0 && changed(u.slot, &v, sizeof v)) glUniformMatrix4fv(u.location, 1, GL_FALSE, glm::value_ptr(v));
}
// Skips the lookup by name, as the Param already carries its location and slot.
void GlShader::set(const Param& p, float v) const {
    if (p.location >= 0 && changed(p.slot, &v, sizeof v)) glUniform1f(p.location, v);
}
void GlShader::set(const Param& p, const Vec4& v) const {
    if (p.location >= 0 && changed(p.slot, &v, sizeof v)) glUniform4fv(p.location, 1, glm::value_ptr(v));
}

}  // namespace quorvel
