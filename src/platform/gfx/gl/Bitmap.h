#pragma once
// Image files: decoding textures and writing screenshots (stb).
#include <string>
#include <vector>

namespace quorvel {

struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;  // top row first
};

// False with `error` set (file and reason) when the file is missing or unreadable.
bool loadImage(const std::string& path, Bitmap& out, std::string& error);
// The same from an encoded image in memory; `label` names it in the error.
bool decodeImage(const std::vector<unsigned char>& encoded, const std::string& label, Bitmap& out, std::string& error);
// Rows top first, 4 bytes per pixel.
bool writePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba,
              std::string& error);

}  // namespace quorvel
