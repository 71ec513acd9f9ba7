#pragma once
// Materials: a shader name, a colour, a main texture with its offset, and named
// float and vector parameters (the curved-world offsets live there).
// A "mat:Name" asset is one shared Material: changing it changes every renderer
// that uses it. MeshDrawer::material() gives a renderer its own copy instead.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/EnumNames.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Math.h"
#include "platform/gfx/Texture.h"

namespace quorvel {

// How a material's alpha is used: ignored, a cut-out below `alphaCutoff`, or blended.
enum class AlphaMode { Opaque, Mask, Blend };

template <>
struct EnumTraits<AlphaMode> {
    static constexpr std::array entries{std::pair{AlphaMode::Opaque, "opaque"}, std::pair{AlphaMode::Mask, "mask"},
                                        std::pair{AlphaMode::Blend, "blend"}};
};

class Material {
public:
    std::string name;
    std::string shader = "Standard";
    Colour colour{1, 1, 1, 1};
    std::shared_ptr<const Texture> mainTexture;
    Vec2 mainTextureOffset{0, 0};
    Vec2 mainTextureScale{1, 1};
    // Opaque still blends a colour alpha under 1 (as materials always did); Blend blends whatever it is.
    AlphaMode alphaMode = AlphaMode::Opaque;
    float alphaCutoff = 0.5f;  // Mask only

    float getFloat(std::string_view param, float fallback = 0) const;
    Vec4 getVector(std::string_view param, Vec4 fallback = Vec4(0)) const;
    void setFloat(std::string_view param, float value) { floats_[std::string(param)] = value; }
    // An existing parameter is overwritten in place (no allocation: per-frame writers rely on it).
    void setVector(std::string_view param, Vec4 value) {
        if (auto it = vectors_.find(param); it != vectors_.end())
            it->second = value;
        else
            vectors_.emplace(std::string(param), value);
    }
    // Where the vector parameter is stored (added as 0 if missing): stays valid for the
    // material's life, since parameters are never removed. For writers that set it every frame.
    Vec4* vectorSlot(std::string_view param) {
        auto it = vectors_.find(param);
        if (it == vectors_.end()) it = vectors_.emplace(std::string(param), Vec4(0)).first;
        return &it->second;
    }
    bool hasFloat(std::string_view param) const { return floats_.find(param) != floats_.end(); }
    bool hasVector(std::string_view param) const { return vectors_.find(param) != vectors_.end(); }
    const std::map<std::string, float, std::less<>>& floats() const { return floats_; }
    const std::map<std::string, Vec4, std::less<>>& vectors() const { return vectors_; }

    // Reads the file format (see docs/components.md); false with `error` set.
    bool fromJson(const Json& j, std::string& error);
    Json toJson() const;

private:
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, Vec4, std::less<>> vectors_;
};

// What "mat:Name" resolves to: the one shared, changeable material of that name.
struct MaterialAsset {
    static constexpr const char* kAssetKind = "mat";
    std::shared_ptr<Material> shared;
    static std::shared_ptr<const MaterialAsset> load(std::string_view name, std::string& error);
    static std::shared_ptr<const MaterialAsset> wrap(std::shared_ptr<Material> material);
};

}  // namespace quorvel
