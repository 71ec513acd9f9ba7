/*
 * Builds small glTF 2.0 models in memory, so that a loader can be tested without model files. The
 * builder collects raw bytes in one binary blob and describes them in a JSON document; each adding
 * call returns the index by which later JSON refers to its data. Accessors and images therefore
 * come first, and the meshes, skins and animations that name them after. The glb and gltf writers
 * fill in the buffer entry at the end, when the blob has its final size. Two ready models cover
 * materials with a node tree, and skinning with animation.
 */
#include "model/GltfFixture.h"

#include <stb_image_write.h>

#include <cstring>

namespace quorvel::test {
namespace {
// Five bytes grow to eight; a length that is already a multiple of four, zero included, stays as
// it is.
void pad(std::vector<unsigned char>& v, unsigned char with) {
    while (v.size() % 4) v.push_back(with);
}
// Lowest byte first on any host, as GLB requires: 0x4E4F534A goes out as 4A 53 4F 4E, which reads
// "JSON".
void put32(std::vector<unsigned char>& v, std::uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<unsigned char>(x >> (8 * i)));
}
}  // namespace

GltfBuilder::GltfBuilder() {
    doc = {{"asset", {{"version", "2.0"}}},
           {"buffers", Json::array()},
           {"bufferViews", Json::array()},
           {"accessors", Json::array()}};
}

namespace {
// Appends a copy of the data to the blob and returns the index of the view describing it. The data
// must not lie inside the blob itself, because the resize may move it.
int addView(GltfBuilder& b, const void* data, std::size_t bytes) {
    // Padding goes in before the offset is taken, so every view starts on a multiple of four and
    // no view counts filler as its own: after 6 bytes the next one starts at 8.
    pad(b.bin, 0);
    const std::size_t offset = b.bin.size();
    b.bin.resize(offset + bytes);
    std::memcpy(b.bin.data() + offset, data, bytes);
    b.doc["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", bytes}});
    return static_cast<int>(b.doc["bufferViews"].size() - 1);
}
// Components per element. Whatever is not named here counts as 16, which fits MAT4 alone, so
// another type needs its own case.
int widthOf(const std::string& type) {
    return type == "SCALAR" ? 1 : type == "VEC2" ? 2 : type == "VEC3" ? 3 : type == "VEC4" ? 4 : 16;
}
}  // namespace

// Component type 5126 is a 32-bit float. The count is in elements, not floats: 12 floats as VEC3
// make 4. The length should be a multiple of the width, since the division drops a remainder.
int GltfBuilder::accessor(const std::vector<float>& values, const char* type) {
    const int view = addView(*this, values.data(), values.size() * 4);
    doc["accessors"].push_back({{"bufferView", view},
                                {"componentType", 5126},
                                {"type", type},
                                {"count", values.size() / static_cast<std::size_t>(widthOf(type))}});
    return static_cast<int>(doc["accessors"].size() - 1);
}

// Component type 5123 is an unsigned 16-bit integer, used here for joint numbers: 24 values as
// VEC4 give 6 vertices.
int GltfBuilder::accessor(const std::vector<std::uint16_t>& values, const char* type) {
    const int view = addView(*this, values.data(), values.size() * 2);
    doc["accessors"].push_back({{"bufferView", view},
                                {"componentType", 5123},
                                {"type", type},
                                {"count", values.size() / static_cast<std::size_t>(widthOf(type))}});
    return static_cast<int>(doc["accessors"].size() - 1);
}

// Component type 5125 is an unsigned 32-bit integer; as scalars, the count is simply the number of
// values.
int GltfBuilder::indices(const std::vector<std::uint32_t>& values) {
    const int view = addView(*this, values.data(), values.size() * 4);
    doc["accessors"].push_back(
        {{"bufferView", view}, {"componentType", 5125}, {"type", "SCALAR"}, {"count", values.size()}});
    return static_cast<int>(doc["accessors"].size() - 1);
}

int GltfBuilder::image(const std::vector<unsigned char>& encoded, const char* mime) {
    const int view = addView(*this, encoded.data(), encoded.size());
    // The starting document has no images array; pushing onto the missing entry creates it, so a
    // model without images carries no such key.
    doc["images"].push_back({{"bufferView", view}, {"mimeType", mime}});
    return static_cast<int>(doc["images"].size() - 1);
}

// Packs a 12-byte header, the JSON chunk and the binary chunk. It works on copies, so the builder
// can be extended and written again.
std::vector<unsigned char> GltfBuilder::glb() const {
    Json d = doc;
    // The length without padding; the binary chunk may be up to three bytes longer.
    d["buffers"] = Json::array({{{"byteLength", bin.size()}}});
    std::string json = d.dump();
    std::vector<unsigned char> jsonChunk(json.begin(), json.end());
    // Filler inside the JSON chunk has to be spaces, which a parser skips; the binary chunk takes
    // zeros.
    pad(jsonChunk, ' ');
    std::vector<unsigned char> binChunk = bin;
    pad(binChunk, 0);
    std::vector<unsigned char> out;
    out.insert(out.end(), {'g', 'l', 'T', 'F'});
    put32(out, 2);
    // The header, two 8-byte chunk headers and both padded chunks: 100 bytes of JSON and 60 of
    // data make 12 + 8 + 100 + 8 + 60 = 188.
    put32(out, static_cast<std::uint32_t>(12 + 8 + jsonChunk.size() + 8 + binChunk.size()));
    put32(out, static_cast<std::uint32_t>(jsonChunk.size()));
    put32(out, 0x4E4F534A);  // JSON
    out.insert(out.end(), jsonChunk.begin(), jsonChunk.end());
    put32(out, static_cast<std::uint32_t>(binChunk.size()));
    put32(out, 0x004E4942);  // BIN
    out.insert(out.end(), binChunk.begin(), binChunk.end());
    return out;
}

// Returns the JSON alone. The caller has to store the blob where binUri points.
std::string GltfBuilder::gltf(const std::string& binUri) const {
    Json d = doc;
    d["buffers"] = Json::array({{{"byteLength", bin.size()}, {"uri", binUri}}});
    return d.dump();
}

std::vector<unsigned char> tinyPng() {
    const unsigned char px[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
    std::vector<unsigned char> out;
    // The writer hands its output to the callback, which appends, so the result is whole even if
    // it comes in pieces. The last argument is the row length: 2 pixels of 4 bytes are 8.
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            auto* v = static_cast<std::vector<unsigned char>*>(ctx);
            v->insert(v->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
        },
        &out, 2, 2, 4, px, 8);
    return out;
}

// One mesh with an opaque and a blended primitive, so a loader has to keep two materials apart.
// The faces have their own positions and normals but share the texture coordinates and the
// indices.
GltfBuilder twoPrimitiveBox() {
    GltfBuilder b;
    // Two faces of a unit box, each a quad (glTF: right-handed, counter-clockwise seen from outside).
    const int backPos = b.accessor(
        std::vector<float>{0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f}, "VEC3");
    const int backNrm = b.accessor(std::vector<float>{0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1}, "VEC3");
    const int frontPos = b.accessor(
        std::vector<float>{-0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f, 0.5f, 0.5f, 0.5f, -0.5f, 0.5f, 0.5f}, "VEC3");
    const int frontNrm = b.accessor(std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}, "VEC3");
    // In glTF v runs downwards, so the two lower corners, listed first, have v = 1.
    const int uv = b.accessor(std::vector<float>{0, 1, 1, 1, 1, 0, 0, 0}, "VEC2");
    // Serves both faces because each lists its corners counter-clockwise from its own outer side.
    const int quad = b.indices({0, 1, 2, 0, 2, 3});
    const int img = b.image(tinyPng(), "image/png");
    b.doc["textures"] = Json::array({{{"source", img}}});
    b.doc["materials"] = Json::array(
        {{{"name", "Red"},
          {"pbrMetallicRoughness",
           {{"baseColorFactor", {1, 0, 0, 1}}, {"roughnessFactor", 0.25}, {"metallicFactor", 0}}}},
         {{"name", "Glass"},
          {"alphaMode", "BLEND"},
          {"pbrMetallicRoughness", {{"baseColorFactor", {1, 1, 1, 0.5}}, {"baseColorTexture", {{"index", 0}}}}}}});
    b.doc["meshes"] =
        Json::array({{{"name", "BoxMesh"},
                      {"primitives",
                       Json::array({{{"attributes", {{"POSITION", backPos}, {"NORMAL", backNrm}, {"TEXCOORD_0", uv}}},
                                     {"indices", quad},
                                     {"material", 0}},
                                    {{"attributes", {{"POSITION", frontPos}, {"NORMAL", frontNrm}, {"TEXCOORD_0", uv}}},
                                     {"indices", quad},
                                     {"material", 1}}})}}});
    // Children are given by position in this array: Root is node 0 and holds node 1, which carries
    // the mesh and the offset.
    b.doc["nodes"] = Json::array(
        {{{"name", "Root"}, {"children", {1}}}, {{"name", "Box"}, {"mesh", 0}, {"translation", {1, 2, 3}}}});
    b.doc["scenes"] = Json::array({{{"nodes", {0}}}});
    b.doc["scene"] = 0;
    return b;
}

// A strip of three rows with two vertices each, bent by a hip and a knee, with one clip that moves
// and one that does not. Vertex numbers are row * 2 + column.
GltfBuilder skinnedStrip() {
    GltfBuilder b;
    std::vector<float> pos, nrm, weights;
    std::vector<std::uint16_t> joints;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 2; ++col) {
            pos.insert(pos.end(), {col * 0.2f - 0.1f, row * 0.5f, 0});
            nrm.insert(nrm.end(), {0, 0, 1});
            // Row 0 on the hip, row 2 on the knee, row 1 half and half.
            joints.insert(joints.end(), {0, 1, 0, 0});
            // Gives 0, 0.5 and 1 for the three rows; with the hip taking the rest, the weights of
            // a vertex sum to 1.
            const float knee = row * 0.5f;
            weights.insert(weights.end(), {1 - knee, knee, 0, 0});
        }
    const int p = b.accessor(pos, "VEC3");
    const int n = b.accessor(nrm, "VEC3");
    const int j = b.accessor(joints, "VEC4");
    const int w = b.accessor(weights, "VEC4");
    const int idx = b.indices({0, 1, 3, 0, 3, 2, 2, 3, 5, 2, 5, 4});
    // Inverse bind: the hip at the origin, the knee 0.5 m up.
    const int ibm = b.accessor(std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0,     0, 1,
                                                  1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -0.5f, 0, 1},
                               "MAT4");
    // Sine and cosine of 45 degrees, so the quaternion (0, 0, s, s) is a quarter turn about Z.
    const float s = 0.70710678f;
    const int times = b.accessor(std::vector<float>{0, 1}, "SCALAR");
    const int turns = b.accessor(std::vector<float>{0, 0, 0, 1, 0, 0, s, s}, "VEC4");
    // With STEP the hip jumps to y = 1 at 0.5 instead of sliding there. This track ends before the
    // turn does, so its last key must hold until 1.
    const int stepTimes = b.accessor(std::vector<float>{0, 0.5f}, "SCALAR");
    const int steps = b.accessor(std::vector<float>{0, 0, 0, 0, 1, 0}, "VEC3");
    const int ones = b.accessor(std::vector<float>{1, 1, 1, 1, 1, 1}, "VEC3");
    b.doc["meshes"] = Json::array(
        {{{"name", "StripMesh"},
          {"primitives",
           Json::array({{{"attributes", {{"POSITION", p}, {"NORMAL", n}, {"JOINTS_0", j}, {"WEIGHTS_0", w}}},
                         {"indices", idx}}})}}});
    // Vertex joint numbers count in this list, not in the nodes: joint 0 is node 1, the hip, and
    // joint 1 is node 2, the knee. The inverse bind matrices follow the same order.
    b.doc["skins"] = Json::array({{{"name", "Legs"}, {"joints", {1, 2}}, {"inverseBindMatrices", ibm}}});
    b.doc["nodes"] = Json::array({{{"name", "Strip"}, {"mesh", 0}, {"skin", 0}},
                                  {{"name", "Hip"}, {"children", {2}}},
                                  {{"name", "Knee"}, {"translation", {0, 0.5, 0}}}});
    // The strip and the hip are separate roots, so the skeleton is not under the mesh's node; the
    // knee comes in as the hip's child.
    b.doc["scenes"] = Json::array({{{"nodes", {0, 1}}}});
    // Bend turns the knee and shifts the hip, and its first sampler names no interpolation, which
    // means linear. Still holds the hip's scale at 1 and carries a loop flag of false in its
    // extras.
    b.doc["animations"] = Json::array(
        {{{"name", "Bend"},
          {"samplers", Json::array({{{"input", times}, {"output", turns}},
                                    {{"input", stepTimes}, {"output", steps}, {"interpolation", "STEP"}}})},
          {"channels", Json::array({{{"sampler", 0}, {"target", {{"node", 2}, {"path", "rotation"}}}},
                                    {{"sampler", 1}, {"target", {{"node", 1}, {"path", "translation"}}}}})}},
         {{"name", "Still"},
          {"extras", {{"loop", false}}},
          {"samplers", Json::array({{{"input", times}, {"output", ones}}})},
          {"channels", Json::array({{{"sampler", 0}, {"target", {{"node", 1}, {"path", "scale"}}}}})}}});
    return b;
}

}  // namespace quorvel::test
