#pragma once
// Shared by the fuzz targets: inputs go through real files, as in the program.
#include "mesh/MeshStore.h"
#include "platform/Exceptions.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzzutil {

inline const std::string& Dir() {
    static const std::string dir = [] {
        char tmpl[] = "/tmp/qmofuzz.XXXXXX";
        const char* d = ::mkdtemp(tmpl);
        if (!d) std::abort();
        return std::string(d);
    }();
    return dir;
}

inline void WriteTo(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

inline std::string WriteInput(const char* name, const uint8_t* data, size_t size) {
    const std::string path = Dir() + "/" + name;
    WriteTo(path, data, size);
    return path;
}

inline void UseDriveC() { ::setenv("QMOVIEW_DRIVE_C", Dir().c_str(), 1); }
inline void WriteDriveC(const char* name, const uint8_t* data, size_t size) { WriteTo(Dir() + "/" + name, data, size); }

// Counts within capacities, and every drawable face's indices inside the tables;
// reading each index touches poisoned memory in sanitizer builds if it is past a count.
inline void CheckStore(const qmo::MeshStore& s) {
    if (s.vert.Count() < 0 || s.vert.Count() > 2049 || s.vtnm.Count() < 0 || s.vtnm.Count() > 2049 ||
        s.fvrt.Count() < 0 || s.fvrt.Count() > 8193 || s.face.Count() < 0 || s.face.Count() > 2049)
        __builtin_trap();
    volatile float sink = 0;
    for (int32_t i = 0; i < s.face.Count(); ++i) {
        if (!s.FaceDrawable(i)) continue;
        const qmo::FaceRecord& f = s.face[i];
        sink = sink + s.vtnm[f.normalIndex].x;
        for (int32_t k = 0; k < f.fvrtCount; ++k) sink = sink + s.vert[s.fvrt[f.firstFvrt + k].vertexIndex].x;
    }
}

}  // namespace fuzzutil
