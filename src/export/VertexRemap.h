#pragma once
// One vertex for all corners whose attributes are equal: the index remap a reader
// needs to see shared vertices (and that editors' "merge" would otherwise guess at).
// Vertices are compared byte by byte, so every field a vertex type gains joins the
// key; the type must be trivially copyable and hold no padding.
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace qmo {

template <typename Vertex>
struct SharedVertices {
    std::vector<Vertex> vertices;   // each distinct, in the order of first use
    std::vector<uint32_t> indices;  // one per corner, in the corners' order
};

template <typename Vertex>
SharedVertices<Vertex> ShareVertices(const std::vector<Vertex>& corners) {
    static_assert(std::is_trivially_copyable_v<Vertex>);
    SharedVertices<Vertex> out;
    out.indices.reserve(corners.size());
    std::unordered_map<std::string_view, uint32_t> indexOf;
    indexOf.reserve(corners.size());
    for (const Vertex& c : corners) {
        const std::string_view key(reinterpret_cast<const char*>(&c), sizeof(Vertex));
        const auto [it, added] = indexOf.try_emplace(key, static_cast<uint32_t>(out.vertices.size()));
        if (added) out.vertices.push_back(c);
        out.indices.push_back(it->second);
    }
    return out;
}

}  // namespace qmo
