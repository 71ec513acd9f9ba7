/*
 * Looks up material parameters by name, reads and writes materials as JSON, and registers the
 * asset kind that hands them out. A load takes one of two routes: a name starting with "model:" is
 * passed on to another asset kind, while any other name goes to the JSON asset loader, whose
 * result is wrapped so that its holders share one changeable Material.
 */
#include "platform/gfx/Material.h"

#include "platform/core/AssetJson.h"
#include "platform/core/Assets.h"

namespace quorvel {

float Material::getFloat(std::string_view param, float fallback) const {
    auto it = floats_.find(param);
    // find leaves the map alone, so asking for a missing parameter does not add it, unlike
    // vectorSlot.
    return it == floats_.end() ? fallback : it->second;
}

Vec4 Material::getVector(std::string_view param, Vec4 fallback) const {
    auto it = vectors_.find(param);
    return it == vectors_.end() ? fallback : it->second;
}

namespace {
template <class T>
bool readPart(const Json& j, const char* key, T& out, std::string& error) {
    if (!j.contains(key)) return true;
    FieldContext ctx;
    if (FieldCodec<T>::read(out, j[key], ctx)) return true;
    error = std::string(key) + ": " + ctx.lastError;
    return false;
}
}  // namespace

// Fields are written as they are read, so a false return can leave the material partly changed.
// Absent keys keep their present values, and parameters the JSON does not name stay as they were.
bool Material::fromJson(const Json& j, std::string& error) {
    if (!j.is_object()) return error = "expected an object", false;
    // Runs before any field is set, so a misspelt key fails with the material untouched.
    for (const auto& [key, value] : j.items())
        if (key != "shader" && key != "colour" && key != "mainTexture" && key != "mainTextureOffset" &&
            key != "mainTextureScale" && key != "floats" && key != "vectors" && key != "alphaMode" &&
            key != "alphaCutoff")
            return error = "unknown field '" + key + "'", false;
    if (!readPart(j, "shader", shader, error) || !readPart(j, "colour", colour, error) ||
        !readPart(j, "mainTextureOffset", mainTextureOffset, error) ||
        !readPart(j, "mainTextureScale", mainTextureScale, error) || !readPart(j, "alphaMode", alphaMode, error) ||
        !readPart(j, "alphaCutoff", alphaCutoff, error))
        return false;
    if (j.contains("mainTexture") && !j["mainTexture"].is_null()) {
        const Json& t = j["mainTexture"];
        // rfind at position 0 tests for a prefix only: "tex:Brick" passes, and substr(4) then
        // loads "Brick".
        if (!t.is_string() || t.get<std::string>().rfind("tex:", 0) != 0)
            return error = "mainTexture: expected \"tex:<name>\", got " + t.dump(), false;
        std::string texError;
        auto any = Assets::get().load("tex", t.get<std::string>().substr(4), texError);
        if (!any) return error = "mainTexture: " + texError, false;
        // The cast is unchecked and relies on the "tex" kind producing a Texture.
        mainTexture = std::static_pointer_cast<const Texture>(any);
    }
    if (j.contains("floats")) {
        if (!j["floats"].is_object()) return error = "floats: expected an object", false;
        for (const auto& [k, v] : j["floats"].items()) {
            float f = 0;
            FieldContext ctx;
            if (!FieldCodec<float>::read(f, v, ctx)) return error = "floats." + k + ": " + ctx.lastError, false;
            floats_[k] = f;
        }
    }
    if (j.contains("vectors")) {
        if (!j["vectors"].is_object()) return error = "vectors: expected an object", false;
        for (const auto& [k, v] : j["vectors"].items()) {
            Vec4 vec{0};
            FieldContext ctx;
            if (!FieldCodec<Vec4>::read(vec, v, ctx)) return error = "vectors." + k + ": " + ctx.lastError, false;
            vectors_[k] = vec;
        }
    }
    return true;
}

Json Material::toJson() const {
    Json j = {{"name", name}, {"shader", shader}, {"colour", FieldCodec<Vec4>::write(colour)}};
    j["mainTexture"] = mainTexture ? Json("tex:" + mainTexture->name) : Json(nullptr);
    j["mainTextureOffset"] = FieldCodec<Vec2>::write(mainTextureOffset);
    if (alphaMode != AlphaMode::Opaque) j["alphaMode"] = FieldCodec<AlphaMode>::write(alphaMode);
    // Started as objects so that a material without parameters writes {} rather than null, which
    // fromJson rejects for these two keys.
    Json f = Json::object(), v = Json::object();
    for (const auto& [k, x] : floats_) f[k] = x;
    for (const auto& [k, x] : vectors_) v[k] = FieldCodec<Vec4>::write(x);
    j["floats"] = f;
    j["vectors"] = v;
    return j;
}

std::shared_ptr<const MaterialAsset> MaterialAsset::load(std::string_view name, std::string& error) {
    // "mat:model:House@Curved/Roof": a model's own material, through the kind the model layer registers.
    if (name.rfind("model:", 0) == 0)
        return std::static_pointer_cast<const MaterialAsset>(Assets::get().load("model-material", name.substr(6), error));
    auto m = loadJsonAsset<Material>("materials", name, error);
    return m ? wrap(std::move(m)) : nullptr;
}

// Shares the pointer without copying, so an edit through one holder reaches the others.
std::shared_ptr<const MaterialAsset> MaterialAsset::wrap(std::shared_ptr<Material> material) {
    auto a = std::make_shared<MaterialAsset>();
    a->shared = std::move(material);
    return a;
}

namespace {
// The constant exists for its initialiser, which registers the kind during static initialisation.
const bool registered = registerAssetKind<MaterialAsset>();
}  // namespace

}  // namespace quorvel
