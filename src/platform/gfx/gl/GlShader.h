#pragma once
// A linked GL program built from <dir>/<name>.vert and .frag, with uniform
// locations looked up by name once. Material parameters are the program's
// uniforms whose names start with '_'.
//
// A program keeps its uniforms' values while others are bound, so the last value
// set through `set` is remembered per uniform and the same value is not uploaded
// again (materials that share parameters, such as the curved world's bend, cost
// one upload a program instead of one per material and pass). Relinking forgets
// the values; uniforms set with raw GL calls must not also go through `set`.
//
// A program that declares MaterialBlock (MaterialBlock.h) gets it at kMaterialBlockBinding;
// its members are not among the material parameters.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"

namespace quorvel {

// The whole file at `path`; false when it cannot be read.
bool readShaderFile(const std::string& path, std::string& out);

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
        std::uint32_t slot;  // its remembered value
    };
    const std::vector<Param>& materialParams() const { return params_; }
    // It reads its material's values from the block bound at kMaterialBlockBinding.
    bool hasMaterialBlock() const { return materialBlock_; }
    void set(const Param& p, float v) const;
    void set(const Param& p, const Vec4& v) const;

private:
    struct Uniform {
        int location = -1;
        std::uint32_t slot = 0;
    };
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    struct Value {
        std::uint32_t words = 0;  // 0: not set through `set` yet
        std::array<std::uint32_t, 16> bits{};
    };
    const Uniform& uniform(std::string_view name) const;
    // True (and remembered) when `bytes` differ from the slot's last value.
    bool changed(std::uint32_t slot, const void* bytes, std::size_t size) const;

    unsigned program_ = 0;
    mutable std::unordered_map<std::string, Uniform, NameHash, std::equal_to<>> uniforms_;
    mutable std::vector<Value> values_;  // by slot
    std::vector<Param> params_;
    bool materialBlock_ = false;
};

}  // namespace quorvel
