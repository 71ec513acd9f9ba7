// The glTF library's implementation, compiled once (options in TinyGltfSetup.h).
#define TINYGLTF_IMPLEMENTATION
#include "platform/model/TinyGltfSetup.h"
