#include "sample/SampleModels.h"

#include "sample/SampleTextures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

namespace sample {
namespace {

constexpr float kPi = 3.14159265f;

struct P3 {
    float x, y, z;
};
P3 operator+(P3 a, P3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
P3 operator-(P3 a, P3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
P3 operator*(P3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
float Dot(P3 a, P3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
P3 Cross(P3 a, P3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Length(P3 a) { return std::sqrt(Dot(a, a)); }

// A corner's texture coordinates. The viewer samples (u, v) at s = v, t = -u (its
// texture matrix turns 270 degrees about z). A ".gct" image has s along its columns
// and t down its rows; the bitmap is held transposed, so there s runs down its rows
// and t along its columns. Both take fractions of the image, left to right and top
// to bottom, and repeat outside 0..1.
struct Uv {
    float u, v;
};
Uv Gct(float column, float row) { return {-row, column}; }
Uv Bmp(float column, float row) { return {-column, row}; }

// Appends objects to one model. Indices are model-wide, as the reader takes them.
class Builder {
public:
    explicit Builder(const std::string& objectName) { Object(objectName); }

    void Object(const std::string& name) {
        model_.objects.emplace_back();
        model_.objects.back().name = name;
    }
    uint16_t Vertex(P3 p) {
        if (vertices_ >= 2049) throw std::length_error("too many vertices");
        model_.objects.back().vertices.push_back({p.x, p.y, p.z, 0});
        return static_cast<uint16_t>(vertices_++);
    }
    // A triangle that shows its front towards `outside`. The viewer draws corners last
    // to first with counter-clockwise fronts and +z into the screen, so a front's
    // corners are stored counter-clockwise seen from outside by the right-hand rule.
    // Triangles without area are left out.
    void Triangle(uint16_t a, uint16_t b, uint16_t c, uint16_t material, Uv ta, Uv tb, Uv tc, P3 outside) {
        const P3 pa = Pos(a), n = Cross(Pos(b) - pa, Pos(c) - pa);
        const float len = Length(n);
        if (len < 1e-9f) return;
        if (Dot(n, outside) < 0) {
            std::swap(b, c);
            std::swap(tb, tc);
        }
        const P3 unit = n * ((Dot(n, outside) < 0 ? -1.0f : 1.0f) / len);
        qmo::ModelFileObject& o = model_.objects.back();
        o.faceNormals.push_back({unit.x, unit.y, unit.z});
        qmo::ModelFilePolygon p;
        p.normalIndex = normals_++;
        p.v[0] = a, p.v[1] = b, p.v[2] = c;
        p.materialIndex = material;
        const Uv t[3] = {ta, tb, tc};
        for (int k = 0; k < 3; ++k) p.uv[2 * k] = t[k].u, p.uv[2 * k + 1] = t[k].v;
        o.polygons.push_back(p);
        ++polygons_;
    }

    // A grid of quads over parameters (i / na, j / nb), each split in two; `outward`
    // gives the side a face shows for the centre of the face; both sides for a sheet.
    using Surface = std::function<P3(float, float)>;
    using Mapping = std::function<Uv(float, float)>;
    using Outward = std::function<P3(P3)>;
    void Grid(int na, int nb, const Surface& at, const Mapping& uv, uint16_t material, const Outward& outward,
              bool twoSided = false) {
        std::vector<uint16_t> idx;
        for (int i = 0; i <= na; ++i)
            for (int j = 0; j <= nb; ++j) idx.push_back(Vertex(at(float(i) / float(na), float(j) / float(nb))));
        auto id = [&](int i, int j) { return idx[static_cast<size_t>(i * (nb + 1) + j)]; };
        auto tex = [&](int i, int j) { return uv(float(i) / float(na), float(j) / float(nb)); };
        for (int i = 0; i < na; ++i)
            for (int j = 0; j < nb; ++j) {
                const P3 centre = (Pos(id(i, j)) + Pos(id(i + 1, j + 1))) * 0.5f;
                const P3 out = outward(centre);
                for (float side : {1.0f, -1.0f}) {
                    if (side < 0 && !twoSided) break;
                    Triangle(id(i, j), id(i + 1, j), id(i + 1, j + 1), material, tex(i, j), tex(i + 1, j),
                             tex(i + 1, j + 1), out * side);
                    Triangle(id(i, j), id(i + 1, j + 1), id(i, j + 1), material, tex(i, j), tex(i + 1, j + 1),
                             tex(i, j + 1), out * side);
                }
            }
    }

    // A box from lo to hi, each side mapped whole onto the texture `repeat` times.
    void Box(P3 lo, P3 hi, uint16_t material, float repeat = 1) {
        const P3 centre = (lo + hi) * 0.5f;
        for (int axis = 0; axis < 3; ++axis)
            for (int high = 0; high < 2; ++high)
                Grid(1, 1,
                     [&](float a, float c) {
                         float p[3];
                         const float *l = &lo.x, *h = &hi.x;
                         p[axis] = high ? h[axis] : l[axis];
                         p[(axis + 1) % 3] = l[(axis + 1) % 3] + a * (h[(axis + 1) % 3] - l[(axis + 1) % 3]);
                         p[(axis + 2) % 3] = l[(axis + 2) % 3] + c * (h[(axis + 2) % 3] - l[(axis + 2) % 3]);
                         return P3 {p[0], p[1], p[2]};
                     },
                     [&](float a, float c) { return Gct(a * repeat, c * repeat); }, material,
                     [&](P3 at) { return at - centre; });
    }

    // A surface of revolution through the (along, radius) points of `profile`;
    // `place` puts a point of it in the model.
    using Placement = std::function<P3(float along, float radius, float angle)>;
    void Lathe(const std::vector<std::pair<float, float>>& profile, int slices, const Placement& place,
               const Mapping& uv, uint16_t material, const Outward& outward) {
        const int last = static_cast<int>(profile.size()) - 1;
        Grid(slices, last, [&](float a, float c) {
            const auto& pt = profile[static_cast<size_t>(std::lround(c * float(last)))];
            return place(pt.first, pt.second, a * 2 * kPi);
        },
             uv, material, outward);
    }

    qmo::ModelFile Finish() {
        if (normals_ > 2049 || polygons_ > 2049) throw std::length_error("too many faces");
        model_.publicMaterials = MaterialNames();
        return model_;
    }

private:
    P3 Pos(uint16_t i) const {
        for (const qmo::ModelFileObject& o : model_.objects) {
            if (i < o.vertices.size()) return {o.vertices[i].x, o.vertices[i].y, o.vertices[i].z};
            i = static_cast<uint16_t>(i - o.vertices.size());
        }
        throw std::out_of_range("vertex");
    }

    qmo::ModelFile model_;
    int vertices_ = 0, normals_ = 0, polygons_ = 0;
};

// Radial direction away from an axis through `origin` along `axis` (a unit vector).
Builder::Outward AwayFromAxis(P3 origin, P3 axis) {
    return [=](P3 p) {
        const P3 d = p - origin;
        return d - axis * Dot(d, axis);
    };
}
Builder::Outward AwayFrom(P3 centre) {
    return [=](P3 p) { return p - centre; };
}

// A surface of revolution about the x axis (along = x) or the y axis (along = y).
P3 AboutX(float x, float r, float angle) { return {x, r * std::cos(angle), r * std::sin(angle)}; }
P3 AboutY(float y, float r, float angle) { return {r * std::cos(angle), y, r * std::sin(angle)}; }

float Hash01(int i, int j, int k) {
    uint32_t h = static_cast<uint32_t>(i) * 73856093u ^ static_cast<uint32_t>(j) * 19349663u ^
                 static_cast<uint32_t>(k) * 83492791u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}
// Smooth 3D value noise.
float Noise3(P3 p) {
    const int x0 = int(std::floor(p.x)), y0 = int(std::floor(p.y)), z0 = int(std::floor(p.z));
    auto s = [](float t) { return t * t * (3 - 2 * t); };
    const float tx = s(p.x - float(x0)), ty = s(p.y - float(y0)), tz = s(p.z - float(z0));
    float acc = 0;
    for (int c = 0; c < 8; ++c) {
        const int dx = c & 1, dy = (c >> 1) & 1, dz = (c >> 2) & 1;
        acc += Hash01(x0 + dx, y0 + dy, z0 + dz) * (dx ? tx : 1 - tx) * (dy ? ty : 1 - ty) * (dz ? tz : 1 - tz);
    }
    return acc;
}

}  // namespace

const std::vector<std::string>& MaterialNames() {
    static const std::vector<std::string> names {"planks", "plates", "stone",  "emblem", "canvas",
                                                 "stripes", "glass", "banner", "brass"};
    return names;
}

qmo::ModelFile Airship() {
    // The envelope first: its canvas is the first face's material, the one the viewer
    // prepares the texture set for.
    Builder b("envelope");
    auto radius = [](float x) { return 0.27f * std::sqrt(std::max(0.0f, 1 - x * x)) * (0.88f + 0.12f * x); };
    b.Grid(18, 16, [&](float a, float c) {
        const float x = std::cos(a * kPi);  // denser rings at the nose and tail
        return AboutX(x, radius(x), c * 2 * kPi);
    },
           [](float a, float c) { return Gct(a * 2, c * 2); }, kCanvas, AwayFromAxis({0, 0, 0}, {1, 0, 0}));
    // The emblem painted on both flanks, just proud of the canvas.
    for (float side : {-1.0f, 1.0f})
        b.Grid(4, 3, [&](float a, float c) {
            const float x = 0.1f - 0.36f * (a - 0.5f) * side, ang = (c - 0.5f) * 0.75f;
            const float r = radius(x) * 1.012f;
            return P3 {x, r * std::sin(ang), side * r * std::cos(ang)};
        },
               [](float a, float c) { return Gct(a, 1 - c); }, kEmblem, AwayFromAxis({0, 0, 0}, {1, 0, 0}));

    b.Object("fins");
    for (int k = 0; k < 4; ++k) {
        const float ang = float(k) * kPi / 2 + kPi / 4;
        b.Grid(1, 1, [&](float a, float c) {
            // root along the envelope, from x -0.62 to -0.95; tip edge further out
            const float x = a < 0.5f ? -0.62f - 0.33f * c : -0.78f - 0.14f * c;
            const float r = a < 0.5f ? radius(x) * 0.95f : 0.34f;
            return AboutX(x, r, ang);
        },
               [](float a, float c) { return Gct(c, a); }, kStripes, [&](P3) { return AboutX(0, 1, ang + kPi / 2); },
               true);
    }

    b.Object("gondola");
    b.Box({-0.24f, -0.41f, -0.085f}, {0.28f, -0.31f, 0.085f}, kPlates, 2);
    b.Box({-0.26f, -0.425f, -0.095f}, {0.3f, -0.41f, 0.095f}, kPlanks, 2);  // the deck below
    for (float side : {-1.0f, 1.0f})                                         // windows on both sides
        b.Grid(4, 1, [&](float a, float c) { return P3 {-0.18f + 0.4f * a, -0.395f + 0.07f * c, side * 0.0862f}; },
               [](float a, float c) { return Gct(a * 2, 1 - c); }, kGlass, [&](P3) { return P3 {0, 0, side}; });
    for (float x : {-0.16f, 0.2f})  // struts up to the envelope
        for (float z : {-0.05f, 0.05f}) b.Box({x - 0.012f, -0.31f, z - 0.012f}, {x + 0.012f, -0.2f, z + 0.012f}, kPlates);

    b.Object("engines");
    for (float side : {-1.0f, 1.0f}) {
        const P3 c {0.0f, -0.3f, side * 0.24f};
        b.Box({-0.02f, -0.32f, side > 0 ? 0.085f : -0.2f}, {0.02f, -0.3f, side > 0 ? 0.2f : -0.085f}, kPlates);
        b.Grid(6, 8, [&](float a, float s) {
            const float x = -0.12f + 0.24f * a, r = 0.045f * std::sqrt(std::max(0.0f, 1 - std::pow(2 * a - 1, 4.0f)));
            return c + AboutX(x, r, s * 2 * kPi);
        },
               [](float a, float s) { return Gct(a, s); }, kPlates, AwayFromAxis(c, {1, 0, 0}));
        for (int blade = 0; blade < 3; ++blade) {  // a propeller behind each engine
            const float ang = float(blade) * 2 * kPi / 3;
            b.Grid(1, 1, [&](float a, float s) {
                const float r = 0.01f + 0.09f * a, w = 0.018f * (1 - 0.5f * a) * (s - 0.5f);
                return c + P3 {-0.125f, r * std::cos(ang) - w * std::sin(ang), r * std::sin(ang) + w * std::cos(ang)};
            },
                   [](float a, float s) { return Gct(s * 0.12f, a); }, kPlanks, [](P3) { return P3 {-1, 0, 0}; }, true);
        }
    }
    return b.Finish();
}

qmo::ModelFile Asteroid() {
    Builder b("asteroid");
    auto surface = [](float a, float c) {
        const float lon = a * 2 * kPi, lat = (c - 0.5f) * kPi;
        const P3 d {std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon)};
        // Lumps and a few dents; the poles stay at radius 1, the longest extent.
        float n = 0.6f * Noise3(d * 2.2f + P3 {5, 1, 3}) + 0.3f * Noise3(d * 5.0f + P3 {1, 7, 2}) +
                  0.1f * Noise3(d * 11.0f);
        const float r = 1.0f - 0.2f * n * std::cos(lat);
        return d * r;
    };
    b.Grid(32, 32, surface, [](float a, float c) { return Gct(a * 3, c * 1.5f); }, kStone, AwayFrom({0, 0, 0}));
    return b.Finish();
}

qmo::ModelFile Barrel() {
    // Squat enough that the rims stay inside the belly's sphere: belly radius 1, half
    // height 0.8, heads of radius 0.6, so every rim point lies at radius 1.
    Builder b("staves");
    constexpr float kHalf = 0.8f;
    auto radius = [](float y) { return 1.0f - 0.4f * (y / kHalf) * (y / kHalf); };
    b.Grid(24, 12, [&](float a, float c) {
        const float y = (c - 0.5f) * 2 * kHalf;
        return AboutY(y, radius(y), a * 2 * kPi);
    },
           [](float a, float c) { return Gct(a * 2, c); }, kPlanks, AwayFromAxis({0, 0, 0}, {0, 1, 0}));
    b.Object("hoops");
    for (float y0 : {-0.62f, -0.42f, 0.42f, 0.62f}) {
        b.Grid(24, 1, [&](float a, float c) {
            const float y = y0 + (c - 0.5f) * 0.07f;
            return AboutY(y, radius(y) + 0.012f, a * 2 * kPi);
        },
               [](float a, float c) { return Gct(a * 4, c * 0.1f); }, kPlates, AwayFromAxis({0, 0, 0}, {0, 1, 0}));
    }
    b.Object("heads");
    for (float side : {-1.0f, 1.0f})
        b.Grid(24, 2, [&](float a, float c) {
            return AboutY(side * kHalf * 0.985f, radius(kHalf) * c, a * 2 * kPi);
        },
               [&](float a, float c) {
                   const float ang = a * 2 * kPi;
                   return Gct(0.5f + 0.5f * c * std::cos(ang), 0.5f + 0.5f * c * std::sin(ang));
               },
               kPlanks, [&](P3) { return P3 {0, side, 0}; });
    return b.Finish();
}

qmo::ModelFile Banner() {
    // Its material has only a bitmap: the bitmap textures every face, so the pole
    // and the bar take the wooden strip at its right edge.
    const float strip0 = float(kBannerClothColumns) / kTextureSize, stripW = 1 - strip0;
    Builder b("cloth");
    b.Grid(10, 12, [](float a, float c) {
        const float x = -0.5f + a, top = 0.68f;
        // a swallow tail: the middle of the lower edge is cut up
        const float bottom = -0.36f + 0.2f * (1 - std::fabs(2 * a - 1));
        const float y = top + (bottom - top) * c;
        const float z = -0.05f - 0.05f * std::sin(a * 2.5f * kPi) * c;
        return P3 {x, y, z};
    },
           [&](float a, float c) { return Bmp(a * strip0 * 0.98f, c); }, kBanner, [](P3) { return P3 {0, 0, -1}; },
           true);
    b.Object("pole");
    auto wood = [&](float a, float c) { return Bmp(strip0 + stripW * a, c); };
    b.Grid(8, 1, [](float a, float c) { return AboutY(-1 + 1.94f * c, 0.025f, a * 2 * kPi); }, wood, kBanner,
           AwayFromAxis({0, 0, 0}, {0, 1, 0}));
    b.Grid(8, 1, [](float a, float c) { return AboutX(-0.56f + 1.12f * c, 0.018f, a * 2 * kPi) + P3 {0, 0.7f, -0.05f}; },
           wood, kBanner, AwayFromAxis({0, 0.7f, -0.05f}, {1, 0, 0}));
    b.Grid(8, 4, [](float a, float c) {  // the finial
        const float lat = (c - 0.5f) * kPi;
        return P3 {0.05f * std::cos(lat) * std::cos(a * 2 * kPi), 0.95f + 0.05f * std::sin(lat),
                   0.05f * std::cos(lat) * std::sin(a * 2 * kPi)};
    },
           wood, kBanner, AwayFrom({0, 0.95f, 0}));
    return b.Finish();
}

qmo::ModelFile Helm() {
    Builder b("rim");
    constexpr float kRim = 0.72f, kTube = 0.045f;
    b.Grid(32, 6, [](float a, float c) {
        const float t = a * 2 * kPi, p = c * 2 * kPi, r = kRim + kTube * std::cos(p);
        return P3 {r * std::cos(t), r * std::sin(t), kTube * std::sin(p)};
    },
           [](float a, float c) { return Gct(a * 8, c); }, kBrass, [](P3 at) {
               const float len = std::hypot(at.x, at.y);
               return P3 {at.x - at.x / len * kRim, at.y - at.y / len * kRim, at.z};
           });
    b.Object("hub");
    b.Lathe({{-0.08f, 0}, {-0.08f, 0.12f}, {0.08f, 0.12f}, {0.08f, 0}}, 12,
            [](float z, float r, float angle) { return P3 {r * std::cos(angle), r * std::sin(angle), z}; },
            [](float a, float c) { return Gct(a, c); }, kBrass, AwayFrom({0, 0, 0}));
    b.Object("spokes");
    for (int k = 0; k < 8; ++k) {
        const float ang = float(k) * kPi / 4;
        const P3 dir {std::cos(ang), std::sin(ang), 0};
        b.Grid(6, 6, [&](float a, float c) {
            // a turned spoke: thin inside the rim, a handle bulging past it
            const float s = 0.1f + 0.88f * a;
            const float r = s < 0.77f ? 0.022f : 0.022f + 0.02f * std::sin((s - 0.77f) / 0.21f * kPi);
            const float p = c * 2 * kPi;
            const P3 side {-dir.y, dir.x, 0};
            return dir * s + side * (r * std::cos(p)) + P3 {0, 0, r * std::sin(p)};
        },
               [](float a, float c) { return Gct(a, c); }, kBrass, AwayFromAxis({0, 0, 0}, dir));
    }
    return b.Finish();
}

}  // namespace sample
