// The glTF library's implementation, compiled once. Images are encoded and decoded by
// QImage, so its own image code is left out (the target's TINYGLTF_NO_* definitions).
#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>
