/*
 * Builds the model file from an imported mesh, on top of a template model where one is given, so
 * that the template's records return where the input still matches them. Build settles the
 * material indices and the list of output objects, copies the template's vertices and normals into
 * them, lets Object fill one object at a time, and has Assemble check the limits and number the
 * records. Until then vertices and normals are named by output object and place, since the lists
 * still grow. A polygon may use or move another object's vertex, so all objects are set up before
 * the first is filled.
 */
#include "import/ModelBuilder.h"

#include "mesh/MaterialName.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <set>

namespace qmo {

// Finds the material number in a name of the export's form; false for any other name. A leading
// mat_ and what follows the next underscore are dropped, so mat_00000012_x leaves 00000012, whose
// digits give 12. The number counts only if MaterialFileStem turns it back into the same stem, so
// digits padded in another way stay an ordinary name.
bool ExportMaterialNumber(const std::string& name, MaterialNumber& number) {
    std::string stem = name.rfind("mat_", 0) == 0 ? name.substr(4) : name;
    stem = stem.substr(0, stem.find('_'));
    // Blender tells a second material of one name by ".001".
    const size_t dot = stem.find('.');
    if (dot != std::string::npos && dot + 1 < stem.size() &&
        stem.find_first_not_of("0123456789", dot + 1) == std::string::npos)
        stem.resize(dot);
    if (stem.size() < 8 || stem.size() > 11) return false;
    const size_t digits = stem.find_first_not_of('0');
    // Zeros alone leave no digit to parse, so they are number 0 at once.
    if (digits == std::string::npos) {
        number = 0;
        return true;
    }
    const std::string text = stem.substr(digits);
    // A minus sign may stand only right after the leading zeros. A lone one passes here and makes
    // stoll throw, which the catch below turns into false.
    if (text.find_first_not_of("-0123456789") != std::string::npos || text.find('-', 1) != std::string::npos) return false;
    try {
        const long long v = std::stoll(text);
        if (v < INT32_MIN || v > INT32_MAX || MaterialFileStem(int32_t(v)) != stem) return false;
        number = int32_t(v);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

namespace {

using Vec = std::array<double, 3>;

// A zero, infinite or NaN length gives the zero vector, which stands for no direction.
Vec Normalized(Vec v) {
    const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!(len > 0) || !std::isfinite(len)) return {0, 0, 0};
    return {v[0] / len, v[1] / len, v[2] / len};
}
// Compares directions, not lengths: (0, 0, 2) and (0, 0, 1) agree, (0, 0, -1) does not. Two
// vectors without direction would both become zero and seem equal, so the last test turns them
// down. Testing a is enough, as a unit a and a zero b already differ.
bool SameDirection(Vec a, Vec b) {
    a = Normalized(a), b = Normalized(b);
    return std::abs(a[0] - b[0]) <= 1e-5 && std::abs(a[1] - b[1]) <= 1e-5 && std::abs(a[2] - b[2]) <= 1e-5 &&
           (a[0] != 0 || a[1] != 0 || a[2] != 0);
}
// A value read back through text or another tool: the template's bits when it is the same number.
bool Near(float a, float b) { return std::abs(double(a) - double(b)) <= 1e-6 * std::max(1.0, std::abs(double(b))); }

// Positions as keys: -0 and +0 are one place.
using PosKey = std::array<uint32_t, 3>;
PosKey KeyOf(const float p[3]) {
    PosKey k;
    for (int i = 0; i < 3; ++i) {
        // Adding +0 turns -0 into +0 and changes no other number. Beyond that a key has no
        // tolerance: the bits must be equal.
        const float v = p[i] + 0.0f;
        std::memcpy(&k[size_t(i)], &v, 4);
    }
    return k;
}

struct Limits {
    int64_t vertices = 0, normals = 0, polygons = 0, textured = 0;
};
[[noreturn]] void Refuse(const Limits& n) {
    std::string past;
    auto add = [&](int64_t count, int64_t limit, const char* what) {
        if (count <= limit) return;
        past += (past.empty() ? "" : ", ") + std::to_string(count) + " " + what + " (at most " + std::to_string(limit) + ")";
    };
    add(n.vertices, kImportMaxVertices, "vertices");
    add(n.normals, kImportMaxNormals, "normals");
    add(n.polygons, kImportMaxPolygons, "polygons");
    add(n.textured, kImportMaxTextured, "textured materials");
    throw Exception("The model is past what the viewer holds: " + past + "; nothing is written");
}

// A record of an output object: indices are model-wide, so a polygon may use another
// object's vertex or normal, as a template's may.
struct NormalRef {
    size_t object = 0;
    bool vertexList = false;  // one of the object's vertex normals, not a face normal
    size_t local = 0;
};
// The model-wide number of a vertex is known only in Assemble, because the objects before it may
// still gain vertices.
struct VertexRef {
    size_t object = 0, local = 0;
};

// A polygon with its vertices and normal still as references: corner k uses vertex local[k] of
// output object vobj[k]. Assemble fills in p.v and p.normalIndex.
struct BuiltPolygon {
    ModelFilePolygon p;
    size_t local[3] = {0, 0, 0};
    size_t vobj[3] = {0, 0, 0};
    NormalRef normal;
    size_t order = 0;  // where it goes among the object's polygons
};

struct BuiltObject {
    ModelFileObject o;  // vertices and normals final, polygons filled at the end
    std::vector<BuiltPolygon> polygons;
};

// Where each template object's records start, model-wide.
struct TemplateObject {
    const ModelFileObject* o = nullptr;
    int64_t vertexBase = 0, normalBase = 0, polygonBase = 0;
};

class Builder {
public:
    Builder(const ImportedMesh& mesh, const ModelFile* templ, MaterialNumber startingMat, LineSink& account)
        : mesh_(mesh), templ_(templ), startingMat_(startingMat), account_(account) {}

    ModelFile Build() {
        if (mesh_.triangleCount > kImportMaxPolygons) Refuse({0, 0, mesh_.triangleCount, 0});
        if (!templ_) account_.LogLine("No template: the bytes the viewer does not interpret are zero");
        Materials();
        MatchObjects();
        built_.resize(order_.size());
        edited_.resize(order_.size());
        for (size_t i = 0; i < order_.size(); ++i) {
            if (const ModelFileObject* t = order_[i].t.o) {
                // Name, vertices and normals come from the template. Its polygons are put back as
                // input triangles claim them, so those that no triangle claims are gone.
                built_[i].o = *t;
                built_[i].o.polygons.clear();
                edited_[i].assign(t->vertices.size(), false);
            } else {
                built_[i].o.name = order_[i].in->name;
            }
        }
        // Counts the polygons of dropped objects too. Object turns a normal in place only when
        // this count is 1, since otherwise other faces would turn with it.
        if (templ_)
            for (const ModelFileObject& o : templ_->objects)
                for (const ModelFilePolygon& p : o.polygons) ++uses_[p.normalIndex];
        for (size_t i = 0; i < order_.size(); ++i) Object(i);
        return Assemble(built_);
    }

private:
    // The polygon material index of every triangle; the account says which got what.
    void Materials() {
        std::vector<size_t> used;  // materials in order of first use
        std::set<size_t> seen;
        // A triangle without a material but with a recorded index is left out: MaterialOf gives it
        // that index, so it needs none from here.
        for (const ImportedObject& o : mesh_.objects)
            for (const ImportedTriangle& t : o.triangles)
                if ((t.material >= 0 || t.materialIndex < 0) && seen.insert(Key(t)).second) used.push_back(Key(t));
        // The extra entry at the end is for faces without a material, see Key.
        indexOf_.assign(mesh_.materials.size() + 1, -1);
        // Recorded indices are reserved first, so a material without a number of its own is not
        // given one that polygons already use.
        std::set<int64_t> taken;
        for (const ImportedObject& o : mesh_.objects)
            for (const ImportedTriangle& t : o.triangles)
                if (t.materialIndex >= 0) taken.insert(t.materialIndex);
        for (size_t m : used) {
            MaterialNumber number;
            if (m == mesh_.materials.size() || !ExportMaterialNumber(mesh_.materials[m], number)) continue;
            const std::string& name = mesh_.materials[m];
            // Indices are relative to the starting material: number 1005 with start 1000 is index
            // 5. The subtraction is done in 64 bits, so it cannot overflow before the range test.
            const int64_t index = int64_t(number) - startingMat_;
            if (index < 0 || index > 0xFFFF)
                throw Exception("Material \"" + name + "\" is material " + std::to_string(number) +
                                ", which starting material " + std::to_string(startingMat_) + " makes index " +
                                std::to_string(index) + ", outside 0 to 65535");
            indexOf_[size_t(m)] = int32_t(index);
            taken.insert(index);
            account_.LogLine("Material \"" + name + "\": index " + std::to_string(index) + " (material " +
                             std::to_string(number) + ")");
        }
        // The lowest free index goes to each remaining material in order of first use. With 0, 1
        // and 3 taken, the next two get 2 and 4.
        int64_t next = 0;
        for (size_t m : used) {
            if (indexOf_[m] >= 0) continue;
            while (taken.count(next)) ++next;
            if (next > 0xFFFF) throw Exception("No free material index is left for " + NameOf(m));
            indexOf_[m] = int32_t(next);
            taken.insert(next);
            account_.LogLine("Material " + NameOf(m) + ": the free index " + std::to_string(next) +
                             " (material " + std::to_string(int64_t(startingMat_) + next) + ")");
        }
    }

    // A material named as the export names it gives its index; else the number the
    // export recorded; else the material's free index.
    int32_t MaterialOf(const ImportedTriangle& t) {
        MaterialNumber number;
        const size_t m = Key(t);
        if (t.material >= 0 && ExportMaterialNumber(mesh_.materials[m], number)) return indexOf_[m];
        if (t.materialIndex > 0xFFFF) throw Exception("Material index " + std::to_string(t.materialIndex) + " does not fit in 16 bits");
        if (t.materialIndex >= 0) return t.materialIndex;
        return indexOf_[m];
    }
    // Faces without a material count as one more material, after the named ones.
    size_t Key(const ImportedTriangle& t) const { return t.material >= 0 ? size_t(t.material) : mesh_.materials.size(); }
    std::string NameOf(size_t key) const { return key < mesh_.materials.size() ? "\"" + mesh_.materials[key] + "\"" : "(none)"; }

    // The template's objects in its order, each matched to the first input object of
    // its name; template objects without polygons stay (the export has none to carry),
    // input objects without a match follow.
    void MatchObjects() {
        for (const ImportedObject& o : mesh_.objects)
            if (o.name.size() > 32) throw Exception("Object name longer than 32 bytes: " + o.name);
            else if (o.name.find('\0') != std::string::npos)  // the file ends a name there
                throw Exception("Object name with a zero byte after \"" + o.name.substr(0, o.name.find('\0')) + "\"");
        std::vector<bool> taken(mesh_.objects.size(), false);
        if (templ_) {
            // The bases count the template objects that are dropped below as well, since recorded
            // numbers run over the whole template.
            int64_t v = 0, n = 0, p = 0;
            for (const ModelFileObject& t : templ_->objects) {
                TemplateObject to {&t, v, n, p};
                v += int64_t(t.vertices.size());
                n += int64_t(t.faceNormals.size() + t.vertexNormals.size());
                p += int64_t(t.polygons.size());
                std::optional<size_t> match;
                for (size_t i = 0; i < mesh_.objects.size() && !match; ++i)
                    if (!taken[i] && mesh_.objects[i].name == t.name) match = i;
                // A template object that has polygons but no match enters neither branch and so is
                // dropped; its vertex and normal numbers then resolve to nothing.
                if (match) {
                    taken[*match] = true;
                    order_.push_back({to, &mesh_.objects[*match]});
                } else if (t.polygons.empty()) {
                    order_.push_back({to, nullptr});
                }
            }
        }
        for (size_t i = 0; i < mesh_.objects.size(); ++i)
            if (!taken[i]) order_.push_back({TemplateObject {}, &mesh_.objects[i]});
    }

    // An output object with its template, its input, or both; t.o and in are not both null.
    struct Pair {
        TemplateObject t;
        const ImportedObject* in = nullptr;
    };

    // The output object and place of a template's vertex (model-wide number).
    std::optional<VertexRef> TemplateVertex(int64_t number) const {
        for (size_t j = 0; j < order_.size(); ++j)
            if (InTemplate(order_[j].t, number)) return VertexRef {j, size_t(number - order_[j].t.vertexBase)};
        return std::nullopt;
    }
    const ModelFileVertex& At(size_t object, size_t local) const { return built_[object].o.vertices[local]; }

    // Fills one output object from its input: it reserves numbered vertices, matches unnumbered
    // triangles to the template's polygons, gives each triangle its vertices, uvs and normal, and
    // sorts the polygons into file order. It may move template vertices of other objects, so it
    // relies on Build having set them all up.
    void Object(size_t self) {
        BuiltObject& b = built_[self];
        const Pair& pair = order_[self];
        const ModelFileObject* t = pair.t.o;
        const size_t templateVertices = t ? t->vertices.size() : 0;
        if (!pair.in) return;

        // Vertices: by the file's vertex number where it survived, else by position.
        std::map<PosKey, size_t> byPos;
        // try_emplace keeps the first of several vertices at one place, so a corner looked up by
        // place gets the lowest number.
        for (size_t i = 0; i < templateVertices; ++i) byPos.try_emplace(KeyOf(&t->vertices[i].x), i);
        std::map<int32_t, size_t> byNumber;  // numbers outside the template's objects
        {
            // A set, so that new vertices follow in the order of their old numbers: with no
            // template vertices, corners numbered 7, 2 and 5 get places 2, 0 and 1.
            std::set<int32_t> numbers;
            for (const ImportedTriangle& tri : pair.in->triangles)
                for (const ImportedCorner& c : tri.corner)
                    if (c.fileVertex >= 0 && !TemplateVertex(c.fileVertex)) numbers.insert(c.fileVertex);
            for (int32_t n : numbers) {
                byNumber[n] = b.o.vertices.size();
                // A slot with no position yet; the first corner with this number fills it in
                // vertexOf.
                b.o.vertices.push_back({0, 0, 0, 0, 0});
            }
        }
        std::set<size_t> placed;  // vertices made from numbers whose position is set
        // Returns the vertex of a corner, adding or moving one where needed. A number that belongs
        // to the template is tried first, then any other number, then the position.
        auto vertexOf = [&](const ImportedCorner& c) -> VertexRef {
            if (c.fileVertex >= 0)
                if (const auto ref = TemplateVertex(c.fileVertex)) {
                    ModelFileVertex& v = built_[ref->object].o.vertices[ref->local];
                    // Near forgives the small change of a trip through text, so an untouched
                    // vertex keeps the template's bits. Once a vertex has been moved, later
                    // corners do not move it again: the first moved corner decides.
                    const bool moved = !Near(c.pos[0], v.x) || !Near(c.pos[1], v.y) || !Near(c.pos[2], v.z);
                    if (moved && !edited_[ref->object][ref->local]) {  // a moved copy of a shared vertex moves it
                        v.x = c.pos[0], v.y = c.pos[1], v.z = c.pos[2];
                        edited_[ref->object][ref->local] = true;
                    }
                    return *ref;
                }
            if (c.fileVertex >= 0) {
                const size_t i = byNumber[c.fileVertex];
                if (placed.insert(i).second) {
                    ModelFileVertex& v = b.o.vertices[i];
                    v.x = c.pos[0], v.y = c.pos[1], v.z = c.pos[2];
                    if (c.attr >= 0) v.attr = uint16_t(c.attr);
                    byPos.try_emplace(KeyOf(c.pos), i);
                }
                return {self, i};
            }
            const auto [it, added] = byPos.try_emplace(KeyOf(c.pos), b.o.vertices.size());
            if (added) b.o.vertices.push_back({c.pos[0], c.pos[1], c.pos[2], uint16_t(c.attr >= 0 ? c.attr : 0), 0});
            return {self, it->second};
        };

        // Polygons of the template's object, for matching by corners.
        std::multimap<std::array<std::pair<size_t, size_t>, 3>, size_t> byCorners;
        std::multimap<std::array<PosKey, 3>, size_t> byPlaces;
        std::vector<bool> claimed(t ? t->polygons.size() : 0, false);
        if (t)
            for (size_t i = 0; i < t->polygons.size(); ++i) {
                std::array<std::pair<size_t, size_t>, 3> k;
                std::array<PosKey, 3> places;
                bool inside = true;
                for (int j = 0; j < 3 && inside; ++j) {
                    const auto ref = TemplateVertex(t->polygons[i].v[j]);
                    inside = bool(ref);
                    // A vertex of a dropped object: the polygon cannot be matched by its corners
                    // and is left out of both tables.
                    if (!ref) break;
                    k[size_t(j)] = {ref->object, ref->local};
                    places[size_t(j)] = KeyOf(&At(ref->object, ref->local).x);
                }
                if (!inside) continue;
                byCorners.emplace(k, i);
                byPlaces.emplace(places, i);
            }
        std::map<int32_t, size_t> normalByNumber;  // normal numbers without a template

        // Polygons whose vertex numbers are lost are matched to the template's by their
        // corners' places first, all of them (two vertices of one place stay two); then
        // those left by two places, the third corner a moved vertex. A face added
        // beside a kept one so never takes its place.
        const auto& tris = pair.in->triangles;
        // How an input triangle lies on a template polygon: input corner (rotation + j) % 3
        // belongs to template corner j. moved is the template corner whose vertex is elsewhere
        // now, or -1 when all three places agree.
        struct Match {
            size_t polygon = 0;
            int rotation = 0, moved = -1;
        };
        std::vector<std::optional<Match>> matched(tris.size());
        auto unnumbered = [](const ImportedTriangle& tri) {
            return tri.polygonIndex < 0 && tri.corner[0].fileVertex < 0 && tri.corner[1].fileVertex < 0 &&
                   tri.corner[2].fileVertex < 0;
        };
        std::multimap<std::pair<PosKey, PosKey>, std::pair<size_t, int>> byEdge;  // two corners' places
        if (t) {
            // A polygon is entered under its three directed edges, with the corner where the edge
            // starts. The direction matters: a triangle facing the other way runs along the edge
            // backwards and is not found.
            for (const auto& [places, polygon] : byPlaces)
                for (int j = 0; j < 3; ++j) byEdge.emplace(std::pair {places[size_t(j)], places[size_t((j + 1) % 3)]}, std::pair {polygon, j});
            for (size_t i = 0; i < tris.size(); ++i) {
                if (!unnumbered(tris[i])) continue;
                const ImportedCorner* c = tris[i].corner;
                // A triangle may start at another corner than the template's, so the three
                // rotations are tried; the mirrored order is not.
                for (int r = 0; r < 3 && !matched[i]; ++r) {
                    const std::array<PosKey, 3> k {KeyOf(c[r].pos), KeyOf(c[(r + 1) % 3].pos), KeyOf(c[(r + 2) % 3].pos)};
                    for (auto [it, end] = byPlaces.equal_range(k); it != end && !matched[i]; ++it)
                        if (!claimed[it->second]) matched[i] = Match {it->second, r, -1};
                }
                // Claimed at once, so that the second of two equal triangles finds the other of
                // two equal polygons.
                if (matched[i]) claimed[matched[i]->polygon] = true;
            }
            for (size_t i = 0; i < tris.size(); ++i) {
                if (!unnumbered(tris[i]) || matched[i]) continue;
                const ImportedCorner* c = tris[i].corner;
                // Say the input edge from corner 2 to corner 0 is the template's edge from corner
                // 0 to 1: j is 2 and the stored corner is 0. The rotation is (2 - 0 + 3) % 3 = 2,
                // which brings input corner 2 to the front, and the moved corner is (0 + 2) % 3 =
                // 2, the one not on the edge.
                for (int j = 0; j < 3 && !matched[i]; ++j)
                    for (auto [it, end] = byEdge.equal_range({KeyOf(c[j].pos), KeyOf(c[(j + 1) % 3].pos)});
                         it != end && !matched[i]; ++it)
                        if (!claimed[it->second.first])  // corner j is the template's corner it->second.second
                            matched[i] = Match {it->second.first, (j - it->second.second + 3) % 3, (it->second.second + 2) % 3};
                if (matched[i]) claimed[matched[i]->polygon] = true;
            }
            for (const auto& m : matched)  // claimed again below, one by one
                if (m) claimed[m->polygon] = false;
        }

        size_t inputOrder = 0;
        for (size_t ti = 0; ti < tris.size(); ++ti) {
            const ImportedTriangle& tri = tris[ti];
            BuiltPolygon bp;
            ImportedCorner corner[3] = {tri.corner[0], tri.corner[1], tri.corner[2]};
            // The template's polygon: by its number, else as matched above, else by its
            // corners' vertices in any rotation.
            std::optional<size_t> tp;
            if (t && tri.polygonIndex >= 0) {
                // Recorded numbers are model-wide: with 12 polygons in the template objects
                // before, number 15 is this object's polygon 3. A number from another object falls
                // outside the range and is ignored.
                const int64_t local = tri.polygonIndex - pair.t.polygonBase;
                if (local >= 0 && local < int64_t(t->polygons.size()) && !claimed[size_t(local)]) tp = size_t(local);
            }
            bool placed3 = false;
            if (const auto& m = matched[ti]) {
                tp = m->polygon;
                std::rotate(corner, corner + m->rotation, corner + 3);
                for (int j = 0; j < 3; ++j) {
                    // Has a value here: polygons with a vertex outside the output were left out of
                    // byPlaces, from which byEdge is made too. Taking the vertices from the
                    // polygon keeps two at one place apart, which a lookup by position would
                    // merge.
                    const VertexRef ref = *TemplateVertex(t->polygons[*tp].v[j]);
                    bp.vobj[j] = ref.object, bp.local[j] = ref.local;
                    if (j != m->moved || edited_[ref.object][ref.local]) continue;
                    ModelFileVertex& v = built_[ref.object].o.vertices[ref.local];
                    v.x = corner[j].pos[0], v.y = corner[j].pos[1], v.z = corner[j].pos[2];
                    edited_[ref.object][ref.local] = true;
                }
                placed3 = true;
            }
            if (!placed3)
                for (int k = 0; k < 3; ++k) {
                    const VertexRef ref = vertexOf(corner[k]);
                    bp.vobj[k] = ref.object, bp.local[k] = ref.local;
                }
            // The last way compares the vertices just found with the template's corners in each
            // rotation. A hit turns corner, local and vobj together, or uvs would end up on the
            // wrong vertices.
            for (int r = 0; r < 3 && t && !tp; ++r) {
                auto at = [&](int j) { return std::pair<size_t, size_t> {bp.vobj[(r + j) % 3], bp.local[(r + j) % 3]}; };
                const std::array<std::pair<size_t, size_t>, 3> k {at(0), at(1), at(2)};
                for (auto [it, end] = byCorners.equal_range(k); it != end && !tp; ++it)
                    if (!claimed[it->second]) {
                        tp = it->second;
                        std::rotate(corner, corner + r, corner + 3);
                        std::rotate(bp.local, bp.local + r, bp.local + 3);
                        std::rotate(bp.vobj, bp.vobj + r, bp.vobj + 3);
                    }
            }
            const ModelFilePolygon* from = tp ? &t->polygons[*tp] : nullptr;
            if (tp) claimed[*tp] = true;
            // A matched polygon takes its place in the template and the rest follow behind: beside
            // a template object of 10 polygons, an unmatched second triangle gets 11. Without a
            // template the recorded number is the place, or else the input order.
            bp.order = tp ? *tp : t ? t->polygons.size() + inputOrder : (tri.polygonIndex >= 0 ? size_t(tri.polygonIndex) : inputOrder);
            ++inputOrder;
            if (from) bp.p.spare = from->spare;
            bp.p.materialIndex = uint16_t(MaterialOf(tri));
            for (int k = 0; k < 3; ++k)
                for (int j = 0; j < 2; ++j) {
                    const float uv = corner[k].uv[j];
                    // A uv within Near of the template's takes its exact bits, so small rounding
                    // on the way does not change the file.
                    bp.p.uv[2 * k + j] = from && Near(uv, from->uv[2 * k + j]) ? from->uv[2 * k + j] : uv;
                }

            // The normal: the template's where it points the same way, else a new face normal.
            const Vec geometric = Normalized(Cross(bp));
            const Vec want = tri.hasNormal ? Vec {tri.normal[0], tri.normal[1], tri.normal[2]} : geometric;
            const int64_t number = tri.normalIndex >= 0 ? tri.normalIndex : from ? from->normalIndex : -1;
            std::optional<NormalRef> ref;
            if (t && number >= 0) ref = TemplateNormal(number, want);
            // A face that turned keeps its own face normal, turned with it.
            if (!ref && from && from->normalIndex == number && uses_[number] == 1)
                if (const auto own = TemplateNormal(number, std::nullopt); own && !own->vertexList) {
                    // The vector is replaced, but spare keeps the template's bytes. Without a
                    // direction the normal becomes (0, 0, 1).
                    const Vec n = want == Vec {0, 0, 0} ? Vec {0, 0, 1} : Normalized(want);
                    ModelFileNormal& r = built_[own->object].o.faceNormals[own->local];
                    r = {float(n[0]), float(n[1]), float(n[2]), r.spare};
                    ref = own;
                }
            if (!ref && t)
                for (size_t i = 0; i < t->faceNormals.size() && !ref; ++i)
                    if (SameDirection(ToVec(t->faceNormals[i]), want)) ref = NormalRef {self, false, i};
            // Without a template, triangles with one recorded number share one normal, the one the
            // first of them brought.
            if (!ref && !t && tri.normalIndex >= 0) {
                const auto it = normalByNumber.find(tri.normalIndex);
                if (it != normalByNumber.end()) ref = NormalRef {self, false, it->second};
            }
            if (!ref) {
                Vec n = tri.hasNormal ? want : geometric;
                // A triangle with no area has no direction, for example when two corners coincide,
                // so it gets a unit normal along z.
                if (n == Vec {0, 0, 0}) n = {0, 0, 1};
                ref = NormalRef {self, false, b.o.faceNormals.size()};
                b.o.faceNormals.push_back({float(n[0]), float(n[1]), float(n[2])});
                if (!t && tri.normalIndex >= 0) normalByNumber[tri.normalIndex] = ref->local;
            }
            bp.normal = *ref;
            b.polygons.push_back(bp);
        }
        std::stable_sort(b.polygons.begin(), b.polygons.end(),
                         [](const BuiltPolygon& x, const BuiltPolygon& y) { return x.order < y.order; });
    }

    static bool InTemplate(const TemplateObject& t, int64_t number) {
        return t.o && number >= t.vertexBase && number < t.vertexBase + int64_t(t.o->vertices.size());
    }
    static Vec ToVec(const ModelFileNormal& n) { return {n.x, n.y, n.z}; }
    // The product (b - a) x (c - a), left unscaled for the caller to normalize. Corners (0, 0, 0),
    // (1, 0, 0) and (0, 1, 0) give (0, 0, 1).
    Vec Cross(const BuiltPolygon& p) const {
        auto pos = [&](int k) {
            const ModelFileVertex& v = At(p.vobj[k], p.local[k]);
            return Vec {v.x, v.y, v.z};
        };
        const Vec a = pos(0), b = pos(1), c = pos(2);
        const Vec u {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, w {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        return {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    }
    // The template's normal `number` (model-wide) in the output, where it points as
    // `want` does (any way when there is no `want`).
    std::optional<NormalRef> TemplateNormal(int64_t number, const std::optional<Vec>& want) const {
        for (size_t j = 0; j < order_.size(); ++j) {
            const TemplateObject& t = order_[j].t;
            if (!t.o) continue;
            const int64_t local = number - t.normalBase;
            // Numbers run over an object's face normals and then its vertex normals. With
            // normalBase 10 and 4 face normals, number 15 is local 5 and so vertex normal 1.
            const int64_t faces = int64_t(t.o->faceNormals.size());
            if (local < 0 || local >= faces + int64_t(t.o->vertexNormals.size())) continue;
            const ModelFileNormal& n =
                local < faces ? t.o->faceNormals[size_t(local)] : t.o->vertexNormals[size_t(local - faces)];
            if (want) {
                const Vec& w = *want;
                const bool same = n.x == w[0] && n.y == w[1] && n.z == w[2];  // a zero normal too
                // A number lies in one template object only, so a wrong direction ends the search.
                if (!same && !SameDirection(ToVec(n), w)) return std::nullopt;
            }
            return local < faces ? NormalRef {j, false, size_t(local)} : NormalRef {j, true, size_t(local - faces)};
        }
        return std::nullopt;
    }

    // Checks the limits, then works out the bases, numbers the polygons and names the materials.
    // Object has run for all objects by now, so the list sizes are final and the bases hold.
    ModelFile Assemble(std::vector<BuiltObject>& built) {
        ModelFile m;
        Limits n;
        std::set<uint16_t> textured;
        for (const BuiltObject& b : built) {
            n.vertices += int64_t(b.o.vertices.size());
            n.normals += int64_t(b.o.faceNormals.size() + b.o.vertexNormals.size());
            n.polygons += int64_t(b.polygons.size());
            for (const BuiltPolygon& p : b.polygons) textured.insert(p.p.materialIndex);
        }
        n.textured = int64_t(textured.size());
        if (n.vertices > kImportMaxVertices || n.normals > kImportMaxNormals || n.polygons > kImportMaxPolygons ||
            n.textured > kImportMaxTextured)
            Refuse(n);

        std::vector<int64_t> vertexBases, normalBases;
        int64_t vertexBase = 0, normalBase = 0;
        for (const BuiltObject& b : built) {
            vertexBases.push_back(vertexBase);
            normalBases.push_back(normalBase);
            vertexBase += int64_t(b.o.vertices.size());
            normalBase += int64_t(b.o.faceNormals.size() + b.o.vertexNormals.size());
        }
        for (BuiltObject& b : built) {
            const size_t faces = b.o.faceNormals.size();
            for (BuiltPolygon& bp : b.polygons) {
                // With 8 vertices in the first object, vertex 3 of the second is number 11.
                for (int k = 0; k < 3; ++k) bp.p.v[k] = uint16_t(vertexBases[bp.vobj[k]] + int64_t(bp.local[k]));
                const NormalRef& r = bp.normal;
                bp.p.normalIndex = int32_t(normalBases[r.object] + int64_t(r.local) +
                                           int64_t(r.vertexList ? built[r.object].o.faceNormals.size() : 0));
                b.o.polygons.push_back(bp.p);
            }
            account_.LogLine("Object \"" + b.o.name + "\": " + std::to_string(b.o.vertices.size()) + " vertices, " +
                             std::to_string(faces + b.o.vertexNormals.size()) + " normals, " +
                             std::to_string(b.o.polygons.size()) + " polygons");
            m.objects.push_back(std::move(b.o));
        }

        // At least as many names as the template has, and enough for the highest index in use: 4
        // names and index 6 make 7.
        size_t publicCount = templ_ ? templ_->publicMaterials.size() : 0;
        for (uint16_t i : textured) publicCount = std::max(publicCount, size_t(i) + 1);
        std::vector<std::string> names(publicCount);
        // Where several materials share an index, the first one names it. Names of the export's
        // form are cut back to the bare stem; others stay as they are.
        for (size_t i = 0; i < mesh_.materials.size(); ++i)
            if (indexOf_[i] >= 0 && size_t(indexOf_[i]) < publicCount && names[size_t(indexOf_[i])].empty()) {
                MaterialNumber number;
                const std::string& name = mesh_.materials[i];
                names[size_t(indexOf_[i])] = ExportMaterialNumber(name, number) ? MaterialFileStem(number) : name;
            }
        if (templ_) {
            m.headerAt0 = templ_->headerAt0;
            m.headerAt44 = templ_->headerAt44;
            m.publicEntryBytes = templ_->publicEntryBytes;
            m.otherMaterialCount = templ_->otherMaterialCount;
            m.otherEntryBytes = templ_->otherEntryBytes;
            // The template's names replace those set above. publicCount started from the size of
            // this list, so names is long enough.
            for (size_t i = 0; i < templ_->publicMaterials.size(); ++i) names[i] = templ_->publicMaterials[i];
        }
        for (uint16_t i : textured)  // a material used and named by nothing: by its number
            if (names[i].empty()) names[i] = MaterialFileStem(AddMaterial(startingMat_, i));
        for (const std::string& name : names)
            if (name.size() > 256) throw Exception("Material name longer than 256 bytes: " + name);
            else if (name.find('\0') != std::string::npos)
                throw Exception("Material name with a zero byte after \"" + name.substr(0, name.find('\0')) + "\"");
        m.publicMaterials = names;
        return m;
    }

    const ImportedMesh& mesh_;
    const ModelFile* templ_;
    MaterialNumber startingMat_;
    LineSink& account_;
    std::vector<int32_t> indexOf_;
    // built_ and edited_ run parallel to this list, and the object fields of VertexRef and
    // NormalRef index it.
    std::vector<Pair> order_;
    std::vector<BuiltObject> built_;      // by output object
    std::vector<std::vector<bool>> edited_;  // template vertices a corner has moved
    std::map<int64_t, int> uses_;         // how many of the template's polygons use each normal
};

}  // namespace

ModelFile BuildModelFile(const ImportedMesh& mesh, const ModelFile* templ, MaterialNumber startingMat,
                         LineSink& account) {
    return Builder(mesh, templ, startingMat, account).Build();
}

}  // namespace qmo
