/*
 * Reads OBJ text line by line in one pass, turning each face into triangles as soon as it is met.
 * Vertex data collects in file-wide tables, while the current object, material and bitmap size
 * carry from line to line. A face can therefore use only what stands above it, and a material's
 * bitmap size counts only if its library was read before the "usemtl". Unknown keywords are
 * skipped; malformed numbers and indices throw with the label and line number.
 */
#include "import/ObjImport.h"

#include "platform/Exceptions.h"

#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <string_view>
#include <vector>

namespace qmo {
namespace {

std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> w;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) w.push_back(line.substr(start, i - start));
    }
    return w;
}

// The rest of the line after its keyword, blanks around it dropped.
std::string Rest(std::string_view line, std::string_view keyword) {
    // The keyword must be the line's first word, so that find stops on it and not inside the name.
    // Blanks within the name survive, which Words would split.
    std::string_view r = line.substr(line.find(keyword) + keyword.size());
    while (!r.empty() && (r.front() == ' ' || r.front() == '\t')) r.remove_prefix(1);
    while (!r.empty() && (r.back() == ' ' || r.back() == '\t')) r.remove_suffix(1);
    return std::string(r);
}

// Each line's text, a trailing "\r" dropped.
template <typename Step>
void ForEachLine(const std::string& text, Step step) {
    size_t start = 0;
    // The "<=" gives text ending in a newline one last empty line, which callers ignore. Without a
    // final newline, start ends at size + 1 and the loop stops.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        step(line);
        start = end + 1;
    }
}

// "# qmo_bitmap W H" under a "newmtl": that material's bitmap size, anything else ignored.
void ReadBitmapSizes(const std::string& mtl, std::map<std::string, BitmapSize>& sizes) {
    std::string current;
    ForEachLine(mtl, [&](std::string_view line) {
        const std::vector<std::string_view> w = Words(line);
        if (w.size() >= 2 && w[0] == "newmtl") current = Rest(line, "newmtl");
        if (w.size() != 4 || w[0] != "#" || w[1] != kBitmapExtra || current.empty()) return;
        int64_t size[2];
        for (int i = 0; i < 2; ++i) {
            // The whole word must be digits: "256px" stops short of its end and the line is
            // dropped. Both numbers must parse before anything is stored.
            const auto r = std::from_chars(w[2 + size_t(i)].data(), w[2 + size_t(i)].data() + w[2 + size_t(i)].size(), size[i]);
            if (r.ec != std::errc() || r.ptr != w[2 + size_t(i)].data() + w[2 + size_t(i)].size()) return;
        }
        sizes[current] = CheckedBitmapSize(size[0], size[1]);
    });
}

class Reader {
public:
    Reader(const std::string& label, const MtlSource& mtl) : label_(label), mtl_(mtl) {}

    ImportedMesh Read(const std::string& text) {
        ForEachLine(text, [&](std::string_view line) {
            // Counted before parsing, so Fail reports lines from 1.
            ++lineNo_;
            Line(line);
        });
        // The mesh is moved out, so a Reader serves for one text only.
        return std::move(mesh_);
    }

private:
    [[noreturn]] void Fail(const std::string& what) const {
        throw Exception(label_ + ": line " + std::to_string(lineNo_) + ": " + what);
    }

    float Number(std::string_view w) const {
        float v = 0;
        const auto r = std::from_chars(w.data(), w.data() + w.size(), v);
        if (r.ec != std::errc() || r.ptr != w.data() + w.size()) Fail("'" + std::string(w) + "' is not a number");
        // from_chars accepts "inf" and "nan", so parsing alone would let them into the mesh.
        if (!std::isfinite(v)) Fail("'" + std::string(w) + "' is not a finite number");
        return v;
    }

    // A 1-based index or one counted back from the end (-1: the last so far).
    size_t Index(std::string_view w, size_t have, const char* what, const char* plural) const {
        long long v = 0;
        const auto r = std::from_chars(w.data(), w.data() + w.size(), v);
        if (r.ec != std::errc() || r.ptr != w.data() + w.size() || v == 0)
            Fail("'" + std::string(w) + "' is not a " + what + " index");
        // With 8 entries so far, "3" gives 2 and "-1" gives 7; "9" and "-9" give 8 and -1, both
        // refused below.
        const long long i = v > 0 ? v - 1 : static_cast<long long>(have) + v;
        if (i < 0 || static_cast<unsigned long long>(i) >= have)
            Fail(std::string(what) + " index " + std::string(w) + " is past the " + std::to_string(have) + " " + plural +
                 " so far");
        return size_t(i);
    }

    // Words past the first N are ignored, so a "v" line with a fourth value still reads.
    template <int N>
    std::array<float, N> Numbers(const std::vector<std::string_view>& w) const {
        if (w.size() < N + 1) Fail(std::string(w[0]) + " needs " + std::to_string(N) + " numbers");
        std::array<float, N> a {};
        for (int i = 0; i < N; ++i) a[size_t(i)] = Number(w[size_t(i) + 1]);
        return a;
    }

    // Faces ahead of any "o" line go into an object made here. The reference holds only until
    // another object is added.
    ImportedObject& Current() {
        if (mesh_.objects.empty()) mesh_.objects.push_back({"object", {}});
        return mesh_.objects.back();
    }

    void Line(std::string_view line) {
        const std::vector<std::string_view> w = Words(line);
        // Words never yields an empty word, so reading its first character is valid.
        if (w.empty() || w[0][0] == '#') return;
        if (w[0] == "v") {
            const auto p = Numbers<3>(w);
            std::array<float, 3> q;
            PositionFromExport(p.data(), q.data());
            positions_.push_back(q);
        } else if (w[0] == "vt") {
            if (w.size() < 3) Fail("vt needs 2 numbers");
            // OBJ's t runs up the image; back to (u, v) where a face names its material
            uvs_.push_back({Number(w[1]), 1.0f - Number(w[2])});
        } else if (w[0] == "vn") {
            const auto n = Numbers<3>(w);
            std::array<float, 3> q;
            PositionFromExport(n.data(), q.data());
            normals_.push_back(q);
        } else if (w[0] == "o") {
            mesh_.objects.push_back({Rest(line, "o"), {}});
        } else if (w[0] == "mtllib") {
            Library(line, w);
        } else if (w[0] == "usemtl") {
            const std::string name = Rest(line, "usemtl");
            // A repeated name gets its first index back and adds nothing: names A, B, A give 0, 1,
            // 0.
            const auto [it, added] = materialOf_.try_emplace(name, int32_t(mesh_.materials.size()));
            if (added) mesh_.materials.push_back(name);
            material_ = it->second;
            const auto size = bitmapOf_.find(name);
            bitmap_ = size == bitmapOf_.end() ? BitmapSize {} : size->second;
        } else if (w[0] == "f") {
            Face(w);
        }
    }

    // The whole rest of the line names one file (the export's names may hold blanks),
    // else each word does.
    void Library(std::string_view line, const std::vector<std::string_view>& w) {
        if (!mtl_) return;
        // "my model.mtl" is tried whole first; only if that yields nothing are "my" and
        // "model.mtl" tried. Libraries not found are passed over, leaving their materials without
        // a size.
        if (const auto text = mtl_(Rest(line, "mtllib"))) return ReadBitmapSizes(*text, bitmapOf_);
        for (size_t i = 1; i < w.size(); ++i)
            if (const auto text = mtl_(std::string(w[i]))) ReadBitmapSizes(*text, bitmapOf_);
    }

    // 0-based places in positions_, uvs_ and normals_; -1 marks a part the corner leaves out.
    struct Ref {
        size_t v;
        int64_t t = -1, n = -1;
    };

    void Face(const std::vector<std::string_view>& w) {
        if (w.size() < 4) Fail("a face needs three corners");
        std::vector<Ref> refs;
        for (size_t i = 1; i < w.size(); ++i) {
            std::string_view c = w[i];
            const size_t s1 = c.find('/');
            // Without a slash, s1 is npos and the whole word is the vertex. "5//3" leaves t empty,
            // so only the normal is set; "5/2/" is refused for its empty normal.
            Ref r {Index(c.substr(0, s1), positions_.size(), "vertex", "vertices")};
            if (s1 != std::string_view::npos) {
                std::string_view rest = c.substr(s1 + 1);
                const size_t s2 = rest.find('/');
                const std::string_view t = rest.substr(0, s2);
                if (!t.empty()) r.t = int64_t(Index(t, uvs_.size(), "texture coordinate", "texture coordinates"));
                if (s2 != std::string_view::npos) r.n = int64_t(Index(rest.substr(s2 + 1), normals_.size(), "normal", "normals"));
            }
            refs.push_back(r);
        }
        ImportedObject& object = Current();
        // A quad 0 1 2 3 becomes (0, 1, 2) and (0, 2, 3); n corners give n - 2 triangles.
        for (size_t k = 1; k + 1 < refs.size(); ++k) {  // a fan from the first corner
            // triangleCount can thus exceed the number stored, which tells a caller that the limit
            // was passed while memory stays bounded.
            if (++mesh_.triangleCount > kImportMaxPolygons) continue;  // counted, not kept
            const Ref fan[3] = {refs[0], refs[k], refs[k + 1]};
            ImportedTriangle tri;
            tri.material = material_;
            bool normals = true;
            float sum[3] = {0, 0, 0};
            for (int j = 0; j < 3; ++j) {
                // Fan corners 0, 1, 2 land in 2, 1, 0, which reverses the winding.
                ImportedCorner& c = tri.corner[2 - j];  // the export's corners are the file's last first
                const Ref& r = fan[j];
                std::copy(positions_[r.v].begin(), positions_[r.v].end(), c.pos);
                // Uses the size in force at this face, since the conversion depends on the bitmap.
                if (r.t >= 0) UvFromExport(uvs_[size_t(r.t)].data(), c.uv, bitmap_);
                if (r.n < 0) {
                    // One corner without a normal leaves the whole triangle without one.
                    normals = false;
                } else {
                    for (int a = 0; a < 3; ++a) sum[a] += normals_[size_t(r.n)][size_t(a)];
                }
            }
            if (normals) {
                tri.hasNormal = true;
                const auto& n0 = normals_[size_t(fan[0].n)];
                // Three equal normals are copied exactly; summing (0, 0, 1) three times would give
                // (0, 0, 3). Differing ones are summed and not scaled back, so the result need not
                // have unit length.
                const bool same = n0 == normals_[size_t(fan[1].n)] && n0 == normals_[size_t(fan[2].n)];
                for (int a = 0; a < 3; ++a) tri.normal[a] = same ? normals_[size_t(fan[0].n)][size_t(a)] : sum[a];
            }
            object.triangles.push_back(tri);
        }
    }

    std::string label_;
    const MtlSource& mtl_;
    size_t lineNo_ = 0;
    ImportedMesh mesh_;
    // Never cleared at an "o" line, because OBJ indices run through the whole file.
    std::vector<std::array<float, 3>> positions_, normals_;
    std::vector<std::array<float, 2>> uvs_;
    std::map<std::string, int32_t> materialOf_;
    // Stays -1 for faces before the first "usemtl", and carries over into the next object.
    int32_t material_ = -1;
    std::map<std::string, BitmapSize> bitmapOf_;  // by material name
    BitmapSize bitmap_;                            // material_'s
};

}  // namespace

ImportedMesh ReadObjModel(const std::string& text, const std::string& label, const MtlSource& mtl) {
    return Reader(label, mtl).Read(text);
}

}  // namespace qmo
