#include "platform/gfx/gl/GlShader.h"

#include <epoxy/gl.h>

#include <fstream>
#include <sstream>

#include <glm/gtc/type_ptr.hpp>

namespace quorvel {
namespace {

bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

std::string firstLine(std::string text) {
    const auto nl = text.find('\n');
    if (nl != std::string::npos) text.resize(nl);
    return text;
}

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

bool GlShader::load(const std::string& dir, const std::string& name, std::string& error) {
    std::string vs, fs;
    const std::string base = dir + "/" + name;
    if (!readFile(base + ".vert", vs)) return error = base + ".vert: cannot read the shader", false;
    if (!readFile(base + ".frag", fs)) return error = base + ".frag: cannot read the shader", false;
    std::string why;
    if (!build(vs, fs, why)) return error = base + ": " + why, false;
    return true;
}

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
    if (program_) glDeleteProgram(program_);
    program_ = p;
    locations_.clear();
    params_.clear();
    GLint count = 0;
    glGetProgramiv(p, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char name[128] = {};
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(p, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type, name);
        if (name[0] == '_' && (type == GL_FLOAT || type == GL_FLOAT_VEC4))
            params_.push_back({name, glGetUniformLocation(p, name), type == GL_FLOAT_VEC4});
    }
    return true;
}

void GlShader::use() const { glUseProgram(program_); }

int GlShader::location(std::string_view name) const {
    auto it = locations_.find(std::string(name));
    if (it != locations_.end()) return it->second;
    const int loc = glGetUniformLocation(program_, std::string(name).c_str());
    locations_.emplace(std::string(name), loc);
    return loc;
}

void GlShader::set(std::string_view n, int v) const { glUniform1i(location(n), v); }
void GlShader::set(std::string_view n, float v) const { glUniform1f(location(n), v); }
void GlShader::set(std::string_view n, const Vec2& v) const { glUniform2fv(location(n), 1, glm::value_ptr(v)); }
void GlShader::set(std::string_view n, const Vec3& v) const { glUniform3fv(location(n), 1, glm::value_ptr(v)); }
void GlShader::set(std::string_view n, const Vec4& v) const { glUniform4fv(location(n), 1, glm::value_ptr(v)); }
void GlShader::set(std::string_view n, const Mat4& v) const {
    glUniformMatrix4fv(location(n), 1, GL_FALSE, glm::value_ptr(v));
}

}  // namespace quorvel
