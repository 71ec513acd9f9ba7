/*
 * Resolves a texture name to an image file and records its path and size without decoding the
 * pixels. The file's kind is registered during static initialisation, through the constant at the
 * end.
 */
#include "platform/gfx/Texture.h"

#include <stb_image.h>

#include <filesystem>

#include "platform/core/AssetJson.h"
#include "platform/core/Assets.h"

namespace quorvel {

std::shared_ptr<const Texture> Texture::load(std::string_view name, std::string& error) {
    // The order matters: a .png hides a .jpg of the same name, and an unreadable .png ends the
    // search with an error.
    for (const char* ext : {".png", ".jpg"}) {
        const std::string rel = "textures/" + std::string(name) + ext;
        const std::string path = Assets::get().resolvePath(rel, error);
        if (path.empty()) return nullptr;
        if (!std::filesystem::exists(path)) continue;
        int w = 0, h = 0, channels = 0;
        // Reads just enough of the file to learn its size.
        if (!stbi_info(path.c_str(), &w, &h, &channels)) {
            error = "assets/" + rel + ": not a readable image";
            return nullptr;
        }
        auto tex = std::make_shared<Texture>();
        tex->name = std::string(name);
        tex->path = path;
        tex->width = w;
        tex->height = h;
        return tex;
    }
    error = "assets/textures/" + std::string(name) + ".png: no such texture";
    return nullptr;
}

namespace {
const bool registered = registerAssetKind<Texture>();
}  // namespace

}  // namespace quorvel
