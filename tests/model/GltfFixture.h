#pragma once
// Small glTF files written by the tests: a builder for the JSON and its binary
// buffer, and two fixtures (a box of two primitives, a skinned two-joint strip).
// Tests break copies of them on purpose.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/FieldCodec.h"  // Json

namespace quorvel::test {

struct GltfBuilder {
    Json doc;
    std::vector<unsigned char> bin;

    GltfBuilder();
    // Appends data as a buffer view and an accessor of `type` ("SCALAR", "VEC3", "MAT4", ...); returns its index.
    int accessor(const std::vector<float>& values, const char* type);
    int accessor(const std::vector<std::uint16_t>& values, const char* type);
    int indices(const std::vector<std::uint32_t>& values);
    int image(const std::vector<unsigned char>& encoded, const char* mime);

    // The binary form: header, JSON chunk, BIN chunk.
    std::vector<unsigned char> glb() const;
    // The text form, with the buffer in the file `binUri` (write `bin` there).
    std::string gltf(const std::string& binUri) const;
};

// One node "Box" with one mesh of two primitives (the -Z and +Z faces of a unit box): material 0 "Red"
// (roughness 0.25, opaque), material 1 "Glass" (textured 2x2, blended); under a top node "Root".
GltfBuilder twoPrimitiveBox();
// "Strip": a 1 m tall strip of 3 rows along +Y, skinned to joints "Hip" (row 0-1) and "Knee" (row 1-2,
// at y = 0.5), with clip "Bend" (Knee turns 90 degrees about Z over 1 s, linear; Hip steps up 1 m at 0.5 s)
// and clip "Still" (no loop).
GltfBuilder skinnedStrip();
// A 2x2 RGBA PNG.
std::vector<unsigned char> tinyPng();

}  // namespace quorvel::test
