#pragma once
// A texture asset ("tex:Name"): an image file in assets/textures. Headless only its
// size is read; the window's renderer decodes the pixels from `path`, or from
// `encoded` for images stored inside a model file (`path` then only names it).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

struct Texture {
    static constexpr const char* kAssetKind = "tex";
    std::string name;
    std::string path;  // full path of the image file
    int width = 0;
    int height = 0;
    std::shared_ptr<const std::vector<unsigned char>> encoded;  // PNG/JPEG bytes, or null

    // Finds assets/textures/<name>.png (or .jpg); nullptr with `error` set.
    static std::shared_ptr<const Texture> load(std::string_view name, std::string& error);
};

}  // namespace quorvel
