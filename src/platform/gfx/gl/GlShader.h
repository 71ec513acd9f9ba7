#pragma once
// A linked GL program built from <dir>/<name>.vert and .frag, with uniform
// locations looked up by name once. Material parameters are the program's
// uniforms whose names start with '_'.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"

namespace quorvel {

class GlShader {
public:
    GlShader() = default;
    ~GlShader();
    GlShader(const GlShader&) = delete;
    GlShader& operator=(const GlShader&) = delete;

    // False with `error` set (file, and the compiler's first line) on failure. Sources may
    // pull shared parts in with a line `#include "Name.glsl"` (from the same folder).
    bool load(const std::string& dir, const std::string& name, std::string& error);
    // <vertexName>.vert with <fragmentName>.frag.
    bool load(const std::string& dir, const std::string& vertexName, const std::string& fragmentName,
              std::string& error);
    static bool exists(const std::string& dir, const std::string& file);
    // `source` with its include lines replaced by the files they name; false with `error` set.
    static bool expandIncludes(const std::string& dir, std::string& source, std::string& error);
    bool build(const std::string& vertexSource, const std::string& fragmentSource, std::string& error);
    unsigned id() const { return program_; }
    void use() const;

    // -1 when the program has no such uniform.
    int location(std::string_view name) const;
    void set(std::string_view name, int v) const;
    void set(std::string_view name, float v) const;
    void set(std::string_view name, const Vec2& v) const;
    void set(std::string_view name, const Vec3& v) const;
    void set(std::string_view name, const Vec4& v) const;
    void set(std::string_view name, const Mat4& v) const;

    struct Param {
        std::string name;
        int location;
        bool isVector;  // vec4, else float
    };
    const std::vector<Param>& materialParams() const { return params_; }

private:
    unsigned program_ = 0;
    mutable std::unordered_map<std::string, int> locations_;
    std::vector<Param> params_;
};

}  // namespace quorvel
