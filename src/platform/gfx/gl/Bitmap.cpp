/*
 * Moves images between files or memory and 4-channel pixel arrays through stb. Both readers pass
 * stb's result to one helper, which copies the pixels, frees stb's buffer and turns a null result
 * into an error text; the writer checks its input before calling stb.
 */
#include "platform/gfx/gl/Bitmap.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cstdint>

namespace quorvel {

namespace {

// What stb_image gave back (4 channels), moved into `out`; a null result is the error
// "NAME: cannot WHAT image (stb's reason)".
bool takePixels(unsigned char* pixels, int w, int h, const std::string& name, const char* what, Bitmap& out,
                std::string& error) {
    if (!pixels) {
        const char* why = stbi_failure_reason();
        error = name + ": cannot " + what + " image (" + (why ? why : "unknown reason") + ")";
        return false;
    }
    out.width = w;
    out.height = h;
    // The sizes are widened before they are multiplied, so a large image's byte count is not
    // computed in int. A 2 x 3 image copies 24 bytes.
    out.rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    stbi_image_free(pixels);
    return true;
}

}  // namespace

bool loadImage(const std::string& path, Bitmap& out, std::string& error) {
    int w = 0, h = 0, channels = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &channels, 4);
    return takePixels(pixels, w, h, path, "read", out, error);
}

bool decodeImage(const std::vector<unsigned char>& encoded, const std::string& label, Bitmap& out, std::string& error) {
    int w = 0, h = 0, channels = 0;
    // stb takes the length as an int, so a longer buffer is not passed on and counts as a failed
    // decode.
    unsigned char* pixels = encoded.size() > static_cast<std::size_t>(INT32_MAX)
                                ? nullptr
                                : stbi_load_from_memory(encoded.data(), static_cast<int>(encoded.size()), &w, &h,
                                                        &channels, 4);
    return takePixels(pixels, w, h, label, "decode", out, error);
}

bool writePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba,
              std::string& error) {
    // A buffer longer than needed is accepted: 2 x 2 pixels need 16 bytes, and further bytes are
    // ignored.
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        error = path + ": nothing to write (" + std::to_string(width) + "x" + std::to_string(height) + ")";
        return false;
    }
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        error = path + ": cannot write the PNG file";
        return false;
    }
    return true;
}

}  // namespace quorvel
