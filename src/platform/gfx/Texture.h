#pragma once
// A texture asset ("tex:Name"): an image file in assets/textures. Headless only its
// size is read; the window's renderer decodes the pixels from `path`.
#include <memory>
#include <string>
#include <string_view>

namespace quorvel {

struct Texture {
    static constexpr const char* kAssetKind = "tex";
    std::string name;
    std::string path;  // full path of the image file
    int width = 0;
    int height = 0;

    // Finds assets/textures/<name>.png (or .jpg); nullptr with `error` set.
    static std::shared_ptr<const Texture> load(std::string_view name, std::string& error);
};

}  // namespace quorvel
