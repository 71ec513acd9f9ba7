#pragma once
// The glTF library with the same options everywhere it is included: no file
// access or image decoding of its own (GltfImport supplies both).
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_FS
#define TINYGLTF_NO_INCLUDE_JSON
#include <fstream>  // its writer needs it even without file access
#include <nlohmann/json.hpp>
#include <tiny_gltf.h>
