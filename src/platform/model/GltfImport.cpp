/*
 * Turns the bytes of a .gltf or .glb file into a ModelAsset, changing handedness by mirroring X on
 * the way. importGltf lets tinygltf parse the bytes, with callbacks that read named files through
 * the assets folder and keep images encoded, then hands the parsed model to an Importer.
 * Importer::run walks nodes first (which pull in their meshes, materials and textures), then
 * skins, then animations, and last computes the model's bounds. The order matters: nodeIndex_,
 * filled by the node walk, translates file node numbers for skins and animations. The first
 * problem found ends the import with one error line that names the place.
 */
#include "platform/model/GltfImport.h"

#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <glm/gtx/matrix_decompose.hpp>
#include <map>

#include "platform/core/Assets.h"
#include "platform/gfx/SkinnedMesh.h"
#include "platform/model/TinyGltfSetup.h"

namespace quorvel {
namespace {

// Compared with each coordinate on its own, not with a distance: vertices in mesh space, node
// positions relative to their parent.
constexpr float kMaxCoordinate = 1e4f;            // metres: anything further is broken data
// 64 * 2^20 = 67108864 bytes. Applied here to the files a model names, before memory is reserved
// for them.
constexpr std::size_t kMaxFileBytes = 64u << 20;  // as for every asset file
// Vertex weights may sum to anything from 0.99 to 1.01; readMesh then divides by the sum, so
// stored weights add up to 1.
constexpr float kWeightTolerance = 0.01f;

// glTF is right-handed with +X to the model's left; the engine is left-handed with +X right.
// Mirroring X maps one onto the other: the model's front (+Z) stays forward.
Vec3 mirror(Vec3 v) { return {-v.x, v.y, v.z}; }
// A mirror in X keeps turns about X and reverses those about Y and Z. For example, 90 degrees
// about Y takes +Z to +X; with y negated it takes +Z to -X, which is the mirror image of the first
// result.
Quat mirror(Quat q) { return {q.w, q.x, -q.y, -q.z}; }
// s is its own inverse, so this is a change of basis, and mirror(a * b) equals mirror(a) *
// mirror(b): mirrored parent and child matrices still multiply up correctly. A translation (2, 3,
// 4) becomes (-2, 3, 4), while a pure scale stays as it was.
Mat4 mirror(const Mat4& m) {
    const Mat4 s = glm::scale(Mat4(1), Vec3(-1, 1, 1));
    return s * m * s;
}

// These overloads build on each other: a matrix is checked column by column as Vec4, and a Vec4 as
// its Vec3 part plus w.
bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(const Vec4& v) { return finite(Vec3(v)) && std::isfinite(v.w); }
bool finite(const Mat4& m) { return finite(m[0]) && finite(m[1]) && finite(m[2]) && finite(m[3]); }

// Files a .gltf names (buffers, images) are read from inside the assets folder only.
struct FileAccess {
    std::string folder;  // of the model, inside the assets folder ("models")
};

// tinygltf asks for a path expander; giving the path back unchanged keeps characters such as ~ or
// $ in a URI literal.
std::string expandPath(const std::string& path, void*) { return path; }

// Resolves a URI against the model's folder: "skin.png" next to a model in "models" is looked up
// as "models/skin.png". An empty `full` means the path was refused, and `error` then holds the
// reason.
bool insideAssets(const std::string& uri, const FileAccess& access, std::string& full, std::string& error) {
    full = Assets::get().resolvePath(access.folder + "/" + uri, error);
    return !full.empty();
}

// A path that leaves the assets folder "exists", so that the read is tried and says why it is refused.
bool fileExists(const std::string& uri, void* user) {
    std::string full, error;
    return !insideAssets(uri, *static_cast<FileAccess*>(user), full, error) || std::filesystem::is_regular_file(full);
}

// Read callback for tinygltf. Failure is reported through `err`, which may be null, and the false
// return.
bool readWholeFile(std::vector<unsigned char>* out, std::string* err, const std::string& uri, void* user) {
    std::string full, error;
    if (!insideAssets(uri, *static_cast<FileAccess*>(user), full, error)) {
        if (err) *err = error;
        return false;
    }
    // The error_code overload reports a missing file through ec instead of throwing. The size is
    // tested before the buffer is resized, so an oversized file costs no memory.
    std::error_code ec;
    const auto size = std::filesystem::file_size(full, ec);
    if (ec || size > kMaxFileBytes) {
        if (err) *err = "\"" + uri + "\": " + (ec ? "cannot be read" : "over 64 MiB");
        return false;
    }
    std::ifstream in(full, std::ios::binary);
    out->resize(static_cast<std::size_t>(size));
    // A file that could not be opened, or that became shorter since its size was taken, also ends
    // up here, because read fails unless it gets the full size.
    if (!in.read(reinterpret_cast<char*>(out->data()), static_cast<std::streamsize>(size))) {
        if (err) *err = "\"" + uri + "\": cannot be read";
        return false;
    }
    return true;
}

// The callback set has a slot for a writer; importing needs none, so any attempt fails with a
// message.
bool refuseWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err = "writing is not supported";
    return false;
}

// Images stay encoded: the renderer decodes them like texture files. Only the size is read here.
// `user` is the model being loaded: its buffers are read before its images. The reader does not
// check that an image's buffer view lies inside its buffer, so that is checked here, before the
// bytes are read.
bool keepEncodedImage(tinygltf::Image* image, const int index, std::string* err, std::string*, int, int,
                      const unsigned char* bytes, int size, void* user) {
    // A negative bufferView means the image did not come from a buffer view, for example one in
    // its own file, so there is no range to check.
    if (const auto* model = static_cast<const tinygltf::Model*>(user); model && image->bufferView >= 0) {
        const auto& view = model->bufferViews[static_cast<std::size_t>(image->bufferView)];
        const std::size_t have = model->buffers[static_cast<std::size_t>(view.buffer)].data.size();
        // The offset is tested first so that the subtraction cannot wrap. With 100 bytes in the
        // buffer and an offset of 90, a length of 10 passes and 11 fails.
        if (view.byteOffset > have || view.byteLength > have - view.byteOffset) {
            if (err) *err = "image " + std::to_string(index) + ": its buffer view runs past the end of its buffer";
            return false;
        }
    }
    int w = 0, h = 0, channels = 0;
    // stbi_info reads the header without decoding pixels, which is enough for the size and channel
    // count.
    if (!bytes || size <= 0 || !stbi_info_from_memory(bytes, size, &w, &h, &channels)) {
        if (err) *err = "image " + std::to_string(index) + " is not a readable PNG or JPEG";
        return false;
    }
    image->width = w;
    image->height = h;
    image->component = channels;
    // The image data holds the encoded file bytes, not pixels, and as_is marks it so. readMaterial
    // later moves these bytes on to Texture::encoded.
    image->image.assign(bytes, bytes + size);
    image->as_is = true;
    return true;
}

// Does one import: it holds references to the parsed model, the output and the error text, which
// must outlive it, and its lookup tables belong to that single run. Output is appended as it goes,
// so a failed run can leave part of a model in out_.
class Importer {
public:
    Importer(const tinygltf::Model& model, ModelAsset& out, std::string& error)
        : in_(model), out_(out), error_(error) {}

    bool run();

private:
    // Returns false in every case, so that a caller can report and leave in one statement: return
    // fail(where, what).
    bool fail(const std::string& where, const std::string& what) {
        error_ = out_.file + ": " + where + ": " + what;
        return false;
    }
    // Takes any number, also one outside the node list, since it labels broken references too.
    // Gives "node 'Arm'" for a named node and "node '#3'" for a nameless or unknown one.
    std::string nodeLabel(int node) const {
        const bool known = node >= 0 && node < static_cast<int>(in_.nodes.size());
        const std::string& name = known ? in_.nodes[static_cast<std::size_t>(node)].name : empty_;
        return "node '" + (name.empty() ? "#" + std::to_string(node) : name) + "'";
    }
    bool readFloats(int accessor, int components, std::vector<float>& out, const std::string& where);
    bool readIndices(int accessor, std::vector<std::uint32_t>& out, const std::string& where);
    bool readNodes();
    bool readMesh(int mesh, int node);
    bool readMaterial(int material, const std::string& where, std::shared_ptr<Material>& out);
    bool readSkins();
    bool readAnimations();

    const tinygltf::Model& in_;
    ModelAsset& out_;
    std::string& error_;
    std::vector<int> nodeIndex_;  // file node -> out_.nodes, -1 when not reached from the scene
    // File mesh number to its place in out_.meshes, so that nodes sharing a mesh share one
    // imported entry.
    std::map<int, int> meshIndex_;
    // By file material number; a primitive without a material uses its negative number as the key
    // for the default one.
    std::map<int, std::shared_ptr<Material>> materials_;
    // By image number, not texture number: two textures that name the same image share one
    // Texture.
    std::map<int, std::shared_ptr<const Texture>> textures_;
    // Gives nodeLabel's reference a lasting string to bind to when the node is unknown.
    const std::string empty_;
};

// An accessor's elements as floats (normalised integers become 0..1 or -1..1).
bool Importer::readFloats(int index, int components, std::vector<float>& out, const std::string& where) {
    // Checks the whole chain from accessor to buffer view to buffer before touching a byte. The
    // result is packed: component c of element e lands at e * components + c, whatever the stride
    // in the file.
    if (index < 0 || index >= static_cast<int>(in_.accessors.size()))
        return fail(where, "accessor " + std::to_string(index) + " does not exist");
    const tinygltf::Accessor& a = in_.accessors[static_cast<std::size_t>(index)];
    const std::string at = where + ", accessor " + std::to_string(index);
    // A sparse accessor replaces some elements from a second list; reading just the base values
    // would give wrong data without notice.
    if (a.sparse.isSparse) return fail(at, "sparse accessors are not supported");
    // Callers size their loops by this width, so a VEC4 accessor where a VEC3 is expected must
    // stop here.
    if (tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type)) != components)
        return fail(at, "expected " + std::to_string(components) + " components per element");
    if (a.bufferView < 0 || a.bufferView >= static_cast<int>(in_.bufferViews.size()))
        return fail(at, "has no buffer view");
    const tinygltf::BufferView& view = in_.bufferViews[static_cast<std::size_t>(a.bufferView)];
    if (view.buffer < 0 || view.buffer >= static_cast<int>(in_.buffers.size())) return fail(at, "has no buffer");
    const auto& data = in_.buffers[static_cast<std::size_t>(view.buffer)].data;
    const int componentSize = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
    if (componentSize <= 0) return fail(at, "unknown component type " + std::to_string(a.componentType));
    const std::size_t element = static_cast<std::size_t>(componentSize) * static_cast<std::size_t>(components);
    // A stride of 0 means tightly packed elements: three floats then lie 12 bytes apart. A larger
    // stride is used for interleaved data.
    const std::size_t stride = view.byteStride ? view.byteStride : element;
    // Each limit checked before it is added to, so that huge numbers in the file cannot wrap around.
    if (view.byteOffset > data.size() || view.byteLength > data.size() - view.byteOffset || stride < element ||
        a.byteOffset > view.byteLength || a.count > view.byteLength)
        return fail(at, "reads past the end of its buffer");
    // Counted from the start of the buffer, while the limits below are counted within the view.
    const std::size_t start = view.byteOffset + a.byteOffset;
    // The last element must end inside the view, and needs no padding after it. With 36 bytes, no
    // offset and a stride of 12, three elements end at 24 + 12 = 36 and pass; four would end at 48
    // and fail. The division comes first so that stride * (count - 1) cannot wrap.
    if (a.count > 0 && (a.count - 1 > (view.byteLength - a.byteOffset) / stride ||
                        a.byteOffset + stride * (a.count - 1) + element > view.byteLength))
        return fail(at, "reads past the end of its buffer");
    out.resize(a.count * static_cast<std::size_t>(components));
    for (std::size_t e = 0; e < a.count; ++e) {
        const unsigned char* p = data.data() + start + e * stride;
        for (int c = 0; c < components; ++c, p += componentSize) {
            float v = 0;
            switch (a.componentType) {
                case TINYGLTF_COMPONENT_TYPE_FLOAT:
                    // memcpy, here and below, because file data need not be aligned for the type
                    // being read.
                    std::memcpy(&v, p, 4);
                    break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                    v = a.normalized ? *p / 255.f : *p;
                    break;
                case TINYGLTF_COMPONENT_TYPE_BYTE: {
                    const auto s = static_cast<std::int8_t>(*p);
                    // Signed bytes run from -128 to 127, and -128 / 127 is about -1.008, so the
                    // result is clamped to -1. Shorts are treated the same way with 32767.
                    v = a.normalized ? std::max(s / 127.f, -1.f) : s;
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                    std::uint16_t u;
                    std::memcpy(&u, p, 2);
                    v = a.normalized ? u / 65535.f : u;
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_SHORT: {
                    std::int16_t s;
                    std::memcpy(&s, p, 2);
                    v = a.normalized ? std::max(s / 32767.f, -1.f) : s;
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                    std::uint32_t u;
                    std::memcpy(&u, p, 4);
                    // Not exact above 2^24, which is why readIndices reads 32-bit indices a second
                    // time itself.
                    v = static_cast<float>(u);
                    break;
                }
                // Reached by types whose size is known but which have no case above, such as
                // double.
                default:
                    return fail(at, "unsupported component type " + std::to_string(a.componentType));
            }
            // With NaN and infinity stopped here, the range checks on positions, weights and key
            // times can rely on their comparisons: a NaN would slip through a test such as
            // "greater than the limit".
            if (!std::isfinite(v)) return fail(at, "element " + std::to_string(e) + " is not a finite number");
            out[e * static_cast<std::size_t>(components) + static_cast<std::size_t>(c)] = v;
        }
    }
    return true;
}

bool Importer::readIndices(int index, std::vector<std::uint32_t>& out, const std::string& where) {
    // Left null for a bad number, so that the type checks are skipped and readFloats below reports
    // the missing accessor.
    const tinygltf::Accessor* a = index >= 0 && index < static_cast<int>(in_.accessors.size())
                                      ? &in_.accessors[static_cast<std::size_t>(index)]
                                      : nullptr;
    if (a && a->componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
        a->componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
        a->componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)
        return fail(where, "indices must be unsigned integers");
    if (a && a->normalized) return fail(where, "indices must not be normalised");
    std::vector<float> values;
    // Unsigned ints above 2^24 lose precision as floats: read those exactly.
    if (a && a->componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) {
        // The float values are thrown away; the call is made for its checks, which the direct read
        // below depends on.
        if (!readFloats(index, 1, values, where)) return false;  // bounds and layout checks
        const tinygltf::BufferView& view = in_.bufferViews[static_cast<std::size_t>(a->bufferView)];
        const auto& data = in_.buffers[static_cast<std::size_t>(view.buffer)].data;
        // 4 is the size of one index, matching the packed stride that readFloats has just checked.
        const std::size_t stride = view.byteStride ? view.byteStride : 4;
        out.resize(a->count);
        for (std::size_t e = 0; e < a->count; ++e)
            std::memcpy(&out[e], data.data() + view.byteOffset + a->byteOffset + e * stride, 4);
        return true;
    }
    if (!readFloats(index, 1, values, where)) return false;
    out.resize(values.size());
    // Only 8 and 16-bit indices come this way; their largest value, 65535, is exact as a float.
    for (std::size_t i = 0; i < values.size(); ++i) out[i] = static_cast<std::uint32_t>(values[i]);
    return true;
}

// Gives the same Material object for each use of one file material. `where` names the mesh that
// asked and serves just for error messages.
bool Importer::readMaterial(int index, const std::string& where, std::shared_ptr<Material>& out) {
    if (auto it = materials_.find(index); it != materials_.end()) return out = it->second, true;
    auto m = std::make_shared<Material>();
    // No material given: fully metallic and fully rough, the defaults of the glTF format, with
    // roughness 1 written as glossiness 0.
    if (index < 0) {
        m->name = out_.name + " (default)";
        m->setFloat("_Glossiness", 0);
        m->setFloat("_Metallic", 1);
        materials_[index] = m;
        out = m;
        return true;
    }
    if (index >= static_cast<int>(in_.materials.size()))
        return fail(where, "material " + std::to_string(index) + " does not exist");
    const tinygltf::Material& g = in_.materials[static_cast<std::size_t>(index)];
    const auto& pbr = g.pbrMetallicRoughness;
    m->name = g.name.empty() ? out_.name + " material " + std::to_string(index) : g.name;
    if (pbr.baseColorFactor.size() == 4)
        m->colour = Colour(static_cast<float>(pbr.baseColorFactor[0]), static_cast<float>(pbr.baseColorFactor[1]),
                           static_cast<float>(pbr.baseColorFactor[2]), static_cast<float>(pbr.baseColorFactor[3]));
    // The factors are doubles in the reader, and a large one may have no finite float value.
    if (!finite(Vec4(m->colour))) return fail(where, "material '" + m->name + "': colour is not finite");
    m->setFloat("_Metallic", static_cast<float>(pbr.metallicFactor));
    // The file stores roughness, the material its opposite: roughness 0.3 becomes glossiness 0.7.
    m->setFloat("_Glossiness", 1 - static_cast<float>(pbr.roughnessFactor));
    if (g.alphaMode == "BLEND") {
        m->alphaMode = AlphaMode::Blend;
    } else if (g.alphaMode == "MASK") {
        m->alphaMode = AlphaMode::Mask;
        m->alphaCutoff = static_cast<float>(g.alphaCutoff);
    } else {
        m->colour.a = 1;  // opaque ignores alpha
    }
    const int texture = pbr.baseColorTexture.index;
    if (texture >= 0) {
        if (texture >= static_cast<int>(in_.textures.size()))
            return fail(where, "material '" + m->name + "': texture " + std::to_string(texture) + " does not exist");
        // A texture in the file is a link to an image; its source number is all that is taken from
        // it here.
        const int source = in_.textures[static_cast<std::size_t>(texture)].source;
        if (source < 0 || source >= static_cast<int>(in_.images.size()) ||
            in_.images[static_cast<std::size_t>(source)].image.empty())
            return fail(where, "material '" + m->name + "': texture " + std::to_string(texture) + " has no image");
        // A reference into the map: a new entry starts as null and is filled in by the assignment
        // below.
        auto& cached = textures_[source];
        if (!cached) {
            const tinygltf::Image& img = in_.images[static_cast<std::size_t>(source)];
            auto t = std::make_shared<Texture>();
            t->name = out_.name + "/" + (img.name.empty() ? "image" + std::to_string(source) : img.name);
            // The suffix gives each image inside one model a path of its own, such as
            // "models/robot.glb#image0" below the assets root.
            t->path = Assets::get().root() + "/" + out_.file + "#image" + std::to_string(source);
            t->width = img.width;
            t->height = img.height;
            // The bytes are copied because the parsed model is const here and goes away when
            // importGltf returns.
            t->encoded = std::make_shared<const std::vector<unsigned char>>(img.image);
            cached = t;
        }
        m->mainTexture = cached;
    }
    // Stored only after each check has passed, so the cache never holds a half-filled material.
    materials_[index] = m;
    out = m;
    return true;
}

// Joins the primitives of one file mesh into a single Mesh, with one submesh and one material for
// each. `index` must already be a valid mesh number, which readNodes checks. `node` is only used
// in messages, so an error names the first node that reached the mesh.
bool Importer::readMesh(int index, int node) {
    if (meshIndex_.count(index)) return true;
    const tinygltf::Mesh& g = in_.meshes[static_cast<std::size_t>(index)];
    const std::string meshName = g.name.empty() ? "#" + std::to_string(index) : g.name;
    auto mesh = std::make_shared<Mesh>();
    ModelMesh entry;
    entry.name = meshName;
    bool skinned = false;
    for (std::size_t p = 0; p < g.primitives.size(); ++p) {
        const tinygltf::Primitive& prim = g.primitives[p];
        const std::string where = nodeLabel(node) + " (mesh '" + meshName + "', primitive " + std::to_string(p) + ")";
        // -1 stands for a mode that was not set and counts as triangles, the format's default.
        if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1)
            return fail(where, "mode " + std::to_string(prim.mode) + " is not supported (triangles only)");
        // -1 for a missing attribute. readFloats treats that as an error, so optional attributes
        // are tested before they are read.
        auto attr = [&](const char* name) {
            auto it = prim.attributes.find(name);
            return it == prim.attributes.end() ? -1 : it->second;
        };
        if (attr("POSITION") < 0) return fail(where, "has no POSITION");
        std::vector<float> pos, nrm, uv, joints, weights;
        if (!readFloats(attr("POSITION"), 3, pos, where)) return false;
        // The position count sets the vertex count; the other attributes have to match it, because
        // they are indexed in step below.
        const std::size_t count = pos.size() / 3;
        if (count == 0) return fail(where, "has no vertices");
        // Compares floats, not elements: 24 vertices need 72 floats of normals or 48 of texture
        // coordinates.
        auto sameCount = [&](const std::vector<float>& v, std::size_t width, const char* what) {
            if (v.size() == count * width) return true;
            return fail(where, std::string(what) + " has " + std::to_string(v.size() / width) + " elements for " +
                                   std::to_string(count) + " vertices");
        };
        if (attr("NORMAL") >= 0 && (!readFloats(attr("NORMAL"), 3, nrm, where) || !sameCount(nrm, 3, "NORMAL")))
            return false;
        if (attr("TEXCOORD_0") >= 0 &&
            (!readFloats(attr("TEXCOORD_0"), 2, uv, where) || !sameCount(uv, 2, "TEXCOORD_0")))
            return false;
        // Either attribute marks the primitive as skinned, so that one without the other is
        // reported instead of ignored.
        const bool hasSkin = attr("JOINTS_0") >= 0 || attr("WEIGHTS_0") >= 0;
        // Joints and weights run parallel to positions over the whole mesh; a mix would shift them
        // against their vertices. The first primitive decides.
        if (p > 0 && hasSkin != skinned) return fail(where, "some primitives are skinned and some not");
        skinned = hasSkin;
        if (hasSkin) {
            if (attr("JOINTS_0") < 0 || attr("WEIGHTS_0") < 0) return fail(where, "needs both JOINTS_0 and WEIGHTS_0");
            if (!readFloats(attr("JOINTS_0"), 4, joints, where) || !sameCount(joints, 4, "JOINTS_0") ||
                !readFloats(attr("WEIGHTS_0"), 4, weights, where) || !sameCount(weights, 4, "WEIGHTS_0"))
                return false;
        }
        std::vector<std::uint32_t> indices;
        if (prim.indices >= 0) {
            if (!readIndices(prim.indices, indices, where)) return false;
        } else {
            // Without indices the vertices are taken in order, so each three in a row make a
            // triangle.
            indices.resize(count);
            for (std::size_t i = 0; i < count; ++i) indices[i] = static_cast<std::uint32_t>(i);
        }
        if (indices.size() % 3 != 0)
            return fail(where, std::to_string(indices.size()) + " indices are not whole triangles");
        // Checked against this primitive's own vertices, before base is added. Afterwards a bad
        // index could land on a vertex of a later primitive and go unnoticed.
        for (std::size_t i = 0; i < indices.size(); ++i)
            if (indices[i] >= count)
                return fail(where, "index " + std::to_string(indices[i]) + " (at " + std::to_string(i) +
                                       ") outside its " + std::to_string(count) + " vertices");
        // Taken before this primitive's vertices are added. If the first primitive has 4 vertices,
        // index 0 of the second becomes 4.
        const auto base = static_cast<std::uint32_t>(mesh->positions.size());
        // The limit is for the whole mesh, over its primitives together, and keeps base + index
        // well inside 32 bits.
        if (mesh->positions.size() + count > (std::size_t{1} << 24)) return fail(where, "more than 2^24 vertices");
        for (std::size_t v = 0; v < count; ++v) {
            const Vec3 position(pos[v * 3], pos[v * 3 + 1], pos[v * 3 + 2]);
            if (glm::any(glm::greaterThan(glm::abs(position), Vec3(kMaxCoordinate))))
                return fail(where, "vertex " + std::to_string(v) + " lies more than 10 km out");
            mesh->positions.push_back(mirror(position));
            const Vec3 n = nrm.empty() ? Vec3(0, 1, 0) : Vec3(nrm[v * 3], nrm[v * 3 + 1], nrm[v * 3 + 2]);
            // A zero normal cannot be normalised without dividing by zero, so it is replaced by
            // straight up, as is a missing one.
            mesh->normals.push_back(mirror(glm::length(n) > 1e-12f ? glm::normalize(n) : Vec3(0, 1, 0)));
            // The file's v runs down the image; textures here start at the bottom row.
            mesh->uvs.push_back(uv.empty() ? Vec2(0) : Vec2(uv[v * 2], 1 - uv[v * 2 + 1]));
            if (hasSkin) {
                const Vec4 w(weights[v * 4], weights[v * 4 + 1], weights[v * 4 + 2], weights[v * 4 + 3]);
                const float sum = w.x + w.y + w.z + w.w;
                // Since the sum is at least 0.99 once this passes, the division by it below is
                // sound.
                if (glm::any(glm::lessThan(w, Vec4(0))) || std::abs(sum - 1) > kWeightTolerance)
                    return fail(
                        where, "weights of vertex " + std::to_string(v) + " sum to " + std::to_string(sum) + ", not 1");
                JointIndices j{};
                for (int k = 0; k < 4; ++k) {
                    const float ji = joints[v * 4 + static_cast<std::size_t>(k)];
                    // Joints were read as floats; the range is checked before the cast to 16 bits.
                    // Whether the joint exists in the skin is not known yet: readSkins checks
                    // that.
                    if (ji < 0 || ji > 65535)
                        return fail(where, "joint index out of range at vertex " + std::to_string(v));
                    j[static_cast<std::size_t>(k)] = static_cast<std::uint16_t>(ji);
                }
                mesh->joints.push_back(j);
                mesh->weights.push_back(w / sum);
            }
        }
        const auto first = static_cast<std::uint32_t>(mesh->indices.size());
        // Mirroring turns the winding: swap two corners so faces still look outwards.
        for (std::size_t t = 0; t < indices.size(); t += 3)
            mesh->indices.insert(mesh->indices.end(),
                                 {base + indices[t], base + indices[t + 2], base + indices[t + 1]});
        // Start and length in the joined index list. Submesh i goes with entry.materials[i], so
        // both lists must grow together.
        mesh->subMeshes.push_back({first, static_cast<std::uint32_t>(indices.size())});
        std::shared_ptr<Material> material;
        if (!readMaterial(prim.material, where, material)) return false;
        entry.materials.push_back(material);
    }
    if (g.primitives.empty()) return fail(nodeLabel(node) + " (mesh '" + meshName + "')", "has no primitives");
    mesh->recomputeBounds();
    entry.mesh = mesh;
    // The position the entry is about to take, so this comes before the push_back.
    meshIndex_[index] = static_cast<int>(out_.meshes.size());
    out_.meshes.push_back(std::move(entry));
    return true;
}

// Flattens the scene's node tree into out_.nodes and records in nodeIndex_ where each file node
// went. Only what the scene reaches is imported, meshes included.
bool Importer::readNodes() {
    nodeIndex_.assign(in_.nodes.size(), -1);
    std::vector<int> tops;
    if (!in_.scenes.empty()) {
        // A missing or invalid default scene falls back to the first one.
        const int scene =
            in_.defaultScene >= 0 && in_.defaultScene < static_cast<int>(in_.scenes.size()) ? in_.defaultScene : 0;
        tops = in_.scenes[static_cast<std::size_t>(scene)].nodes;
    } else {
        // No scene: every node that is nobody's child.
        std::vector<char> child(in_.nodes.size(), 0);
        for (const auto& n : in_.nodes)
            for (int c : n.children)
                if (c >= 0 && c < static_cast<int>(child.size())) child[static_cast<std::size_t>(c)] = 1;
        for (std::size_t i = 0; i < in_.nodes.size(); ++i)
            if (!child[i]) tops.push_back(static_cast<int>(i));
    }
    // Breadth first without recursion, parents before children; a node reached twice is a broken tree.
    std::vector<std::pair<int, int>> queue;  // file node, parent in out_
    for (int t : tops) queue.emplace_back(t, -1);
    std::vector<std::vector<std::string>> siblingNames(1);  // [0]: top level; [i + 1]: children of out node i
    // By index, because the loop appends children to the queue while it runs.
    for (std::size_t q = 0; q < queue.size(); ++q) {
        // A copy, not a reference: adding children may move the queue's storage.
        const auto [fileNode, parent] = queue[q];
        if (fileNode < 0 || fileNode >= static_cast<int>(in_.nodes.size()))
            return fail("node #" + std::to_string(fileNode), "does not exist");
        // An entry is set once a node has been handled, so a second visit shows here. This also
        // ends the walk for a cyclic file, as no node adds its children twice.
        if (nodeIndex_[static_cast<std::size_t>(fileNode)] >= 0)
            return fail(nodeLabel(fileNode), "is reached twice (the node tree has a cycle or a shared child)");
        const tinygltf::Node& g = in_.nodes[static_cast<std::size_t>(fileNode)];
        ModelNode n;
        n.parent = parent;
        std::string name = g.name.empty() ? "Node" + std::to_string(fileNode) : g.name;
        // Done before the search for duplicates, so that siblings "a/b" and "a_b" end as "a_b" and
        // "a_b (2)".
        std::replace(name.begin(), name.end(), '/', '_');
        // Stays valid only until siblingNames grows at the end of the loop body. The + 1 maps
        // parent -1, the top level, to slot 0.
        auto& names = siblingNames[static_cast<std::size_t>(parent + 1)];
        const std::string wanted = name;
        // Three siblings called "Arm" become "Arm", "Arm (2)" and "Arm (3)". The suffix is always
        // added to the wanted name, so suffixes do not pile up.
        for (int k = 2; std::find(names.begin(), names.end(), name) != names.end(); ++k)
            name = wanted + " (" + std::to_string(k) + ")";
        names.push_back(name);
        n.name = name;
        if (g.matrix.size() == 16) {
            Mat4 m;
            // Both the file and glm store columns first: number 12 goes to m[3][0], the x of the
            // translation.
            for (int c = 0; c < 16; ++c) m[c / 4][c % 4] = static_cast<float>(g.matrix[static_cast<std::size_t>(c)]);
            if (!finite(m)) return fail(nodeLabel(fileNode), "matrix is not finite");
            Vec3 skew;
            Vec4 perspective;
            // A node keeps position, rotation and scale; skew and perspective are received because
            // the call needs them, and are not stored.
            if (!glm::decompose(mirror(m), n.scale, n.rotation, n.position, skew, perspective))
                return fail(nodeLabel(fileNode), "matrix cannot be split into position, rotation and scale");
        } else {
            if (g.translation.size() == 3)
                n.position = mirror(Vec3(static_cast<float>(g.translation[0]), static_cast<float>(g.translation[1]),
                                         static_cast<float>(g.translation[2])));
            // The file lists a quaternion as x, y, z, w while this constructor takes w first,
            // hence index 3 in front.
            if (g.rotation.size() == 4)
                n.rotation =
                    glm::normalize(mirror(Quat(static_cast<float>(g.rotation[3]), static_cast<float>(g.rotation[0]),
                                               static_cast<float>(g.rotation[1]), static_cast<float>(g.rotation[2]))));
            // Scale is not mirrored: it works along the axes, and flipping X twice gives the same
            // scale.
            if (g.scale.size() == 3)
                n.scale = Vec3(static_cast<float>(g.scale[0]), static_cast<float>(g.scale[1]),
                               static_cast<float>(g.scale[2]));
        }
        if (!finite(n.position) || !finite(n.scale) ||
            !finite(Vec4(n.rotation.x, n.rotation.y, n.rotation.z, n.rotation.w)))
            return fail(nodeLabel(fileNode), "transform is not finite");
        if (glm::any(glm::greaterThan(glm::abs(n.position), Vec3(kMaxCoordinate))))
            return fail(nodeLabel(fileNode), "lies more than 10 km out");
        // Only the upper end is checked, as a negative number means the node has no mesh. The same
        // holds for skins.
        if (g.mesh >= static_cast<int>(in_.meshes.size()))
            return fail(nodeLabel(fileNode), "mesh " + std::to_string(g.mesh) + " does not exist");
        if (g.skin >= static_cast<int>(in_.skins.size()))
            return fail(nodeLabel(fileNode), "skin " + std::to_string(g.skin) + " does not exist");
        if (g.mesh >= 0) {
            if (!readMesh(g.mesh, fileNode)) return false;
            n.mesh = meshIndex_[g.mesh];
        }
        n.skin = g.skin;  // into the file's skins until readSkins
        const int self = static_cast<int>(out_.nodes.size());
        // From here on the node counts as visited, and skins and animations can find it by its
        // file number.
        nodeIndex_[static_cast<std::size_t>(fileNode)] = self;
        out_.nodes.push_back(std::move(n));
        // Keeps one name list for each imported node plus the top level, which the parent + 1
        // lookup relies on.
        siblingNames.emplace_back();
        for (int c : g.children) queue.emplace_back(c, self);
    }
    return true;
}

// Needs readNodes to have finished. Replaces each node's file skin number with a place in
// out_.skins, building a skin when the first node uses it; a skin that no node uses is left out.
bool Importer::readSkins() {
    std::vector<int> skinIndex(in_.skins.size(), -1);
    for (std::size_t i = 0; i < out_.nodes.size(); ++i) {
        ModelNode& n = out_.nodes[i];
        if (n.skin < 0) continue;
        // Looks nodeIndex_ up backwards, for messages. It always finds a match, since each
        // imported node came from exactly one file node.
        const int fileNode =
            static_cast<int>(std::find(nodeIndex_.begin(), nodeIndex_.end(), static_cast<int>(i)) - nodeIndex_.begin());
        const std::string where = nodeLabel(fileNode);
        if (n.mesh < 0) return fail(where, "has a skin but no mesh");
        const tinygltf::Skin& g = in_.skins[static_cast<std::size_t>(n.skin)];
        const std::string skinName = g.name.empty() ? "#" + std::to_string(n.skin) : g.name;
        if (skinIndex[static_cast<std::size_t>(n.skin)] < 0) {
            ModelSkin skin;
            skin.name = skinName;
            if (g.joints.empty()) return fail(where, "skin '" + skinName + "' has no joints");
            if (g.joints.size() > kMaxSkinJoints)
                return fail(where, "skin '" + skinName + "' has " + std::to_string(g.joints.size()) +
                                       " joints; the renderer takes at most " + std::to_string(kMaxSkinJoints));
            // The order of the joints is kept, because the vertices refer to a joint by its
            // position in this list.
            for (int j : g.joints) {
                if (j < 0 || j >= static_cast<int>(nodeIndex_.size()) || nodeIndex_[static_cast<std::size_t>(j)] < 0)
                    return fail(where,
                                "skin '" + skinName + "': joint node " + std::to_string(j) + " is not in the scene");
                skin.joints.push_back(nodeIndex_[static_cast<std::size_t>(j)]);
            }
            if (g.inverseBindMatrices >= 0) {
                std::vector<float> m;
                if (!readFloats(g.inverseBindMatrices, 16, m, where + " (skin '" + skinName + "')")) return false;
                if (m.size() != g.joints.size() * 16)
                    return fail(where, "skin '" + skinName + "': " + std::to_string(m.size() / 16) +
                                           " inverse bind matrices for " + std::to_string(g.joints.size()) + " joints");
                for (std::size_t j = 0; j < g.joints.size(); ++j) {
                    Mat4 ibm;
                    for (int c = 0; c < 16; ++c) ibm[c / 4][c % 4] = m[j * 16 + static_cast<std::size_t>(c)];
                    // Matrices are stored by columns, so the last row is element 3 of each. 1 is
                    // subtracted from the corner so that a proper affine matrix gives length 0.
                    if (glm::length(Vec4(ibm[0][3], ibm[1][3], ibm[2][3], ibm[3][3] - 1)) > 1e-5f)
                        return fail(where, "skin '" + skinName + "': inverse bind matrix " + std::to_string(j) +
                                               " is not affine (its last row is not 0, 0, 0, 1)");
                    // Mirrored like the nodes and vertices; otherwise the bind pose would not
                    // cancel out against them.
                    skin.inverseBind.push_back(mirror(ibm));
                }
            } else {
                // Without matrices in the file each joint gets the identity, which is the format's
                // default.
                skin.inverseBind.assign(g.joints.size(), Mat4(1));
            }
            skinIndex[static_cast<std::size_t>(n.skin)] = static_cast<int>(out_.skins.size());
            out_.skins.push_back(std::move(skin));
        }
        n.skin = skinIndex[static_cast<std::size_t>(n.skin)];
        const ModelSkin& skin = out_.skins[static_cast<std::size_t>(n.skin)];
        ModelMesh& mm = out_.meshes[static_cast<std::size_t>(n.mesh)];
        if (!mm.mesh->skinned())
            return fail(where, "has a skin but its mesh '" + mm.name + "' has no joints and weights");
        // Slots with weight 0 are skipped, since they do not move the vertex and may hold any
        // number. With 20 joints, a weighted joint 19 passes and 20 fails.
        for (std::size_t v = 0; v < mm.mesh->joints.size(); ++v)
            for (int k = 0; k < 4; ++k)
                if (mm.mesh->weights[v][k] > 0 && mm.mesh->joints[v][static_cast<std::size_t>(k)] >= skin.joints.size())
                    return fail(where, "mesh '" + mm.name + "': vertex " + std::to_string(v) + " uses joint " +
                                           std::to_string(mm.mesh->joints[v][static_cast<std::size_t>(k)]) +
                                           " of skin '" + skin.name + "', which has " +
                                           std::to_string(skin.joints.size()));
        // A mesh has one set of joint bounds, so nodes with different skins can share it only when
        // the joint counts agree. The first skin fills them in on a copy of the mesh, which then
        // takes the old one's place.
        if (mm.mesh->jointBounds.size() != skin.joints.size()) {
            if (!mm.mesh->jointBounds.empty())
                return fail(where, "mesh '" + mm.name + "' is used with skins of different joint counts");
            auto copy = std::make_shared<Mesh>(*mm.mesh);
            copy->recomputeJointBounds(skin.joints.size());
            mm.mesh = copy;
        }
    }
    return true;
}

// Makes one Motion for each animation in the file, with one curve for each channel that moves a
// node. Needs the finished node list, both to check targets and to build their paths.
bool Importer::readAnimations() {
    for (std::size_t a = 0; a < in_.animations.size(); ++a) {
        const tinygltf::Animation& g = in_.animations[a];
        auto clip = std::make_shared<Motion>();
        clip->name = g.name.empty() ? "Clip" + std::to_string(a) : g.name;
        // The format has no loop flag, so clips loop unless the animation's extras say otherwise,
        // as in {"loop": false}.
        clip->loop = true;
        if (g.extras.IsObject() && g.extras.Has("loop") && g.extras.Get("loop").IsBool())
            clip->loop = g.extras.Get("loop").Get<bool>();
        const std::string where = "animation '" + clip->name + "'";
        for (std::size_t c = 0; c < g.channels.size(); ++c) {
            const tinygltf::AnimationChannel& ch = g.channels[c];
            const std::string at = where + ", channel " + std::to_string(c);
            if (ch.target_path == "weights") continue;  // morph targets are not imported
            CurveProperty property;
            // Floats per value: three for position and scale, four for a rotation.
            int width = 3;
            if (ch.target_path == "translation")
                property = CurveProperty::Position;
            else if (ch.target_path == "rotation")
                property = CurveProperty::Rotation, width = 4;
            else if (ch.target_path == "scale")
                property = CurveProperty::Scale;
            else
                return fail(at, "unknown target \"" + ch.target_path + "\"");
            if (ch.target_node < 0 || ch.target_node >= static_cast<int>(nodeIndex_.size()) ||
                nodeIndex_[static_cast<std::size_t>(ch.target_node)] < 0)
                return fail(at, "targets node " + std::to_string(ch.target_node) + ", which is not in the scene");
            if (ch.sampler < 0 || ch.sampler >= static_cast<int>(g.samplers.size()))
                return fail(at, "sampler " + std::to_string(ch.sampler) + " does not exist");
            const tinygltf::AnimationSampler& s = g.samplers[static_cast<std::size_t>(ch.sampler)];
            std::vector<float> times, values;
            if (!readFloats(s.input, 1, times, at) || !readFloats(s.output, width, values, at)) return false;
            // Both the first-key check and curve.keys.back() below need at least one key.
            if (times.empty()) return fail(at, "has no keys");
            // Cubic splines store an in-tangent, the value and an out-tangent per key: the value is kept.
            const bool cubic = s.interpolation == "CUBICSPLINE";
            const std::size_t perKey = cubic ? 3 : 1;
            // A cubic rotation curve with 5 keys needs 5 * 3 * 4 = 60 floats; a linear one needs
            // 20.
            if (values.size() != times.size() * perKey * static_cast<std::size_t>(width))
                return fail(at, std::to_string(values.size() / static_cast<std::size_t>(width)) + " values for " +
                                    std::to_string(times.size()) + " key times");
            MotionCurve curve;
            curve.node = out_.pathOf(nodeIndex_[static_cast<std::size_t>(ch.target_node)]);
            curve.property = property;
            curve.quaternionKeys = property == CurveProperty::Rotation;
            // Cubic curves become linear ones between the kept values, as their tangents are
            // dropped.
            curve.blend = s.interpolation == "STEP" ? KeyBlend::Step : KeyBlend::Linear;
            for (std::size_t k = 0; k < times.size(); ++k) {
                // Equal neighbouring times are allowed; only a step back is refused.
                if (times[k] < 0 || (k > 0 && times[k] < times[k - 1]))
                    return fail(at,
                                "key times must start at 0 or later and not go back (key " + std::to_string(k) + ")");
                // The + 1 skips the in-tangent. For key 2 of a cubic rotation this is (2 * 3 + 1)
                // * 4 = 28.
                const float* v = &values[(k * perKey + (cubic ? 1 : 0)) * static_cast<std::size_t>(width)];
                MotionKey key;
                key.time = times[k];
                if (property == CurveProperty::Rotation) {
                    Quat q = mirror(Quat(v[3], v[0], v[1], v[2]));
                    // A quaternion this short has no direction to normalise to, so it is refused
                    // first.
                    if (glm::length(q) < 1e-6f) return fail(at, "a zero rotation at key " + std::to_string(k));
                    q = glm::normalize(q);
                    // Stored as x, y, z, w, while the Quat constructor takes w first.
                    key.value = Vec4(q.x, q.y, q.z, q.w);
                } else {
                    const Vec3 x(v[0], v[1], v[2]);
                    // As for nodes, positions are mirrored and scales are not.
                    key.value = Vec4(property == CurveProperty::Position ? mirror(x) : x, 0);
                }
                curve.keys.push_back(key);
            }
            // The clip lasts as long as its longest curve, so shorter ones end before it does.
            clip->length = std::max(clip->length, curve.keys.back().time);
            clip->curves.push_back(std::move(curve));
        }
        out_.clips.push_back(std::move(clip));
    }
    return true;
}

bool Importer::run() {
    // A required extension changes what the data means (compressed meshes, quantised attributes): none is read here.
    if (!in_.extensionsRequired.empty())
        return fail("extensionsRequired", "needs '" + in_.extensionsRequired.front() + "', which is not supported");
    // This order is needed: skins and animations use nodeIndex_, and skins also use the meshes
    // that readNodes imported. The first failure skips the rest, and error_ is already set.
    if (!readNodes() || !readSkins() || !readAnimations()) return false;
    bool any = false;
    // Starts inside out, so that the first mesh replaces both corners whatever its position.
    Bounds all{Vec3(1e30f), Vec3(-1e30f)};
    // Bind-pose bounds of every mesh placed by its node's transform.
    std::vector<Mat4> world(out_.nodes.size());
    for (std::size_t i = 0; i < out_.nodes.size(); ++i) {
        const ModelNode& n = out_.nodes[i];
        const Mat4 local =
            glm::translate(Mat4(1), n.position) * glm::mat4_cast(n.rotation) * glm::scale(Mat4(1), n.scale);
        // The parent's matrix is ready, because readNodes puts parents before their children.
        world[i] = n.parent >= 0 ? world[static_cast<std::size_t>(n.parent)] * local : local;
        if (n.mesh < 0) continue;
        const Bounds b = out_.meshes[static_cast<std::size_t>(n.mesh)].mesh->bounds.transformed(world[i]);
        all.min = glm::min(all.min, b.min);
        all.max = glm::max(all.max, b.max);
        any = true;
    }
    // A model without meshes gets default bounds instead of the inside-out box.
    out_.bounds = any ? all : Bounds{};
    // Single nodes were checked, but scales multiply down the tree and can still overflow
    // together.
    if (!finite(out_.bounds.min) || !finite(out_.bounds.max)) return fail("bounds", "not finite");
    return true;
}

}  // namespace

// On false, `error` holds one line and `out` may be partly filled. out.name goes into material and
// texture names and is not set here, so it has to be filled in before the call.
bool importGltf(const std::string& relative, const std::vector<unsigned char>& bytes, ModelAsset& out,
                std::string& error) {
    tinygltf::TinyGLTF reader;
    FileAccess access{std::filesystem::path(relative).parent_path().string()};
    reader.SetFsCallbacks({&fileExists, &expandPath, &readWholeFile, &refuseWrite, &access});
    tinygltf::Model model;
    // Must be the same model that the load calls below fill: keepEncodedImage looks up buffer
    // views in it while loading is still going on.
    reader.SetImageLoader(&keepEncodedImage, &model);
    std::string err, warn;
    // Decided by the content and not by the file name: a binary file starts with these four
    // letters, and anything else is read as JSON text.
    const bool binary = bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0;
    // The load calls take the length as unsigned int; a larger size would be cut off by the cast.
    if (bytes.size() > std::numeric_limits<unsigned int>::max()) return error = relative + ": too big", false;
    // The base folder stays empty because insideAssets puts the model's folder in front of each
    // URI itself.
    const bool ok = binary
                        ? reader.LoadBinaryFromMemory(&model, &err, &warn, bytes.data(),
                                                      static_cast<unsigned int>(bytes.size()), "")
                        : reader.LoadASCIIFromString(&model, &err, &warn, reinterpret_cast<const char*>(bytes.data()),
                                                     static_cast<unsigned int>(bytes.size()), "");
    if (!ok) {
        std::string why = err.empty() ? "not a readable glTF file" : err;
        while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
        // The reader may report several lines; joining them with semicolons keeps the error on
        // one.
        std::replace(why.begin(), why.end(), '\n', ';');
        error = relative + ": " + why;
        return false;
    }
    // Set before the run, since fail() starts its messages with it and texture paths contain it.
    out.file = relative;
    return Importer(model, out, error).run();
}

}  // namespace quorvel
