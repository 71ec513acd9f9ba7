/*
 * Turns names such as "House@Curved" into loaded models, and hands out single clips and materials
 * of them. A name is first checked for form, then matched to a file under models/, read whole into
 * memory, imported, and, for a variant, has its materials switched to the named shader. Clip and
 * material lookups don't read files themselves: they ask Assets for the model by the text before
 * the last slash, then search it. Static initialization registers these loaders, so they run when
 * Assets is asked for one of their kinds.
 */
#include "platform/model/ModelAsset.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "platform/core/Assets.h"
#include "platform/model/GltfImport.h"

namespace quorvel {

// Linear search, so with duplicate names the first clip wins. The pointer is borrowed from the
// asset and must not outlive it.
const Motion* ModelAsset::clip(std::string_view clipName) const {
    for (const auto& c : clips)
        if (c->name == clipName) return c.get();
    return nullptr;
}

// Climbs the parent links and puts each name in front: Hand under Arm under Body goes "Hand",
// "Arm/Hand", "Body/Arm/Hand". A negative index gives an empty path; one past the end isn't
// checked.
std::string ModelAsset::pathOf(int node) const {
    std::string path;
    for (int n = node; n >= 0; n = nodes[static_cast<std::size_t>(n)].parent)
        path = path.empty() ? nodes[static_cast<std::size_t>(n)].name
                            : nodes[static_cast<std::size_t>(n)].name + "/" + path;
    return path;
}

namespace {

// "House@Curved": the file's name and the shader its variant draws with (empty for the file's own).
std::pair<std::string_view, std::string_view> splitVariant(std::string_view name) {
    // "House" and "House@" both give an empty shader, so a caller that must tell them apart has to
    // look for the '@' itself, as nameProblem does. Both views point into the caller's text.
    const auto at = name.find('@');
    if (at == std::string_view::npos) return {name, {}};
    return {name.substr(0, at), name.substr(at + 1)};
}

bool plainName(std::string_view s) {
    // The cast matters because isalnum is undefined for negative values, which a plain char can
    // hold for non-ASCII bytes.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// Both stages must be present. The resolve error is dropped because nameProblem words its own
// message.
bool shaderExists(std::string_view shader) {
    for (const char* ext : {".vert", ".frag"}) {
        std::string error;
        const std::string path = Assets::get().resolvePath("shaders/" + std::string(shader) + ext, error);
        if (path.empty() || !std::filesystem::is_regular_file(path)) return false;
    }
    return true;
}

// The file of a well-formed model name: .glb first, then .gltf; empty when neither exists or
// the name leaves assets/.
std::string locateModelFile(std::string_view fullName, std::string& relative, std::string& error) {
    const auto name = splitVariant(fullName).first;
    for (const char* ext : {".glb", ".gltf"}) {
        relative = "models/" + std::string(name) + ext;
        const std::string path = Assets::get().resolvePath(relative, error);
        // A path that doesn't resolve ends the search at once, without trying the next extension.
        if (path.empty()) return {};
        if (std::filesystem::is_regular_file(path)) return path;
    }
    // The loop left `relative` at .gltf; the message names the .glb form.
    relative = "models/" + std::string(name) + ".glb";
    error = relative + ": no such model (.glb or .gltf)";
    return {};
}

// The same for any name, its form checked first.
std::string modelFile(std::string_view fullName, std::string& relative, std::string& error) {
    if (const std::string problem = ModelAsset::nameProblem(fullName); !problem.empty())
        return error = "model \"" + std::string(fullName) + "\": " + problem, std::string();
    return locateModelFile(fullName, relative, error);
}

// "<model>/<part>": the loaded model and the part's name, or null with `error` set.
std::shared_ptr<const ModelAsset> modelOfPart(std::string_view name, const char* partWord, std::string_view& part,
                                              std::string& error) {
    // Splits at the last slash, so "people/Bob/Walk" means part "Walk" of model "people/Bob".
    // `part` is a view into `name` and lives only as long as that text.
    const auto slash = name.rfind('/');
    if (slash == std::string_view::npos)
        return error = "expected \"<model>/<" + std::string(partWord) + ">\", got \"" + std::string(name) + "\"",
               nullptr;
    std::string why;
    auto any = Assets::get().load(ModelAsset::kAssetKind, name.substr(0, slash), why);
    if (!any) return error = why, nullptr;
    part = name.substr(slash + 1);
    return std::static_pointer_cast<const ModelAsset>(any);
}

std::shared_ptr<const void> loadClip(std::string_view name, std::string& error) {
    std::string_view wanted;
    auto model = modelOfPart(name, "clip", wanted, error);
    if (!model) return nullptr;
    const Motion* clip = model->clip(wanted);
    if (!clip) return error = model->file + ": no clip named '" + std::string(wanted) + "'", nullptr;
    // Shares the model's lifetime.
    return std::shared_ptr<const void>(model, clip);
}

// "House@Curved/Roof": the material named Roof that every drawer of that model variant shares.
std::shared_ptr<const void> loadMaterial(std::string_view name, std::string& error) {
    // Searches mesh by mesh, skipping empty slots; the first material with the name wins.
    std::string_view wanted;
    auto model = modelOfPart(name, "material", wanted, error);
    if (!model) return nullptr;
    for (const auto& mesh : model->meshes)
        for (const auto& m : mesh.materials)
            if (m && m->name == wanted) return MaterialAsset::wrap(m);
    return error = model->file + ": no material named '" + std::string(wanted) + "'", nullptr;
}

}  // namespace

std::string ModelAsset::nameProblem(std::string_view fullName) {
    const auto at = fullName.find('@');
    // Tested before splitting: "Box@A@B" would otherwise yield the shader "A@B" and be reported as
    // a bad shader name.
    if (at != std::string_view::npos && fullName.find('@', at + 1) != std::string_view::npos)
        return "more than one '@' (expected \"<name>@<shader>\")";
    const auto [name, shader] = splitVariant(fullName);
    if (name.empty()) return "the model's name is empty";
    if (at == std::string_view::npos) return {};
    if (shader.empty()) return "no shader after '@' (expected \"<name>@<shader>\")";
    if (!plainName(shader)) return "the shader name \"" + std::string(shader) + "\" is not letters and digits";
    // Comes last because it goes to disk with the shader name in the path, which by now is only
    // letters and digits.
    if (!shaderExists(shader))
        return "no shader \"" + std::string(shader) + "\" (shaders/" + std::string(shader) + ".vert and .frag)";
    return {};
}

bool ModelAsset::exists(std::string_view name, std::string* malformed) {
    if (std::string problem = nameProblem(name); !problem.empty()) {
        if (malformed) *malformed = std::move(problem);
        return false;
    }
    // The form has been checked above, so this skips modelFile, which would look up the shader
    // files again.
    std::string relative, error;
    return !locateModelFile(name, relative, error).empty();
}

std::shared_ptr<const ModelAsset> ModelAsset::load(std::string_view name, std::string& error) {
    std::string relative;
    const std::string path = modelFile(name, relative, error);
    if (path.empty()) return nullptr;
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return error = relative + ": cannot be read", nullptr;
    // 64 << 20 is 67108864, the number in the message; a file of exactly that size passes. Checked
    // before the buffer is allocated.
    if (size > (64u << 20))
        return error = relative + ": file is " + std::to_string(size) + " bytes, over the limit of 67108864", nullptr;
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    std::ifstream in(path, std::ios::binary);
    // Fails when the file didn't open, and also when it yields fewer bytes than the size taken
    // above.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
        return error = relative + ": cannot be read", nullptr;
    auto model = std::make_shared<ModelAsset>();
    // Keeps the full name, variant suffix included.
    model->name = std::string(name);
    if (!importGltf(relative, bytes, *model, error)) return nullptr;
    // A variant is its own copy, so the file's own materials keep their shader elsewhere.
    if (const auto shader = splitVariant(name).second; !shader.empty())
        for (auto& mesh : model->meshes)
            for (auto& m : mesh.materials)
                if (m) m->shader = std::string(shader);
    return model;
}

void registerModelAssets() {
    Assets& assets = Assets::get();
    if (!assets.hasKind(ModelAsset::kAssetKind))
        assets.registerKind(ModelAsset::kAssetKind, [](std::string_view name, std::string& error) {
            return std::static_pointer_cast<const void>(ModelAsset::load(name, error));
        });
    if (!assets.hasKind("model-clip")) assets.registerKind("model-clip", loadClip);
    if (!assets.hasKind(kModelMaterialKind)) assets.registerKind(kModelMaterialKind, loadMaterial);
}

namespace {
// Needs Assets::get() to work during static initialization. Later explicit calls do nothing for
// kinds already present.
const bool registered = (registerModelAssets(), true);
}  // namespace

}  // namespace quorvel
