// The export shows what the viewer shows: the real view draws a model, and every
// sampled pixel is compared with what the exported file puts there when seen from
// glTF's front (orthographic, looking along -z): the nearest front face, the texel its
// interpolated texture coordinate samples, or nothing.
#include "ExportTestUtil.h"
#include "GuiUtil.h"
#include "export/Export.h"
#include "mesh/MaterialName.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <optional>

using namespace qmo;
using namespace fixtures;
using exporttest::ReadBack;
using exporttest::Triangle;

namespace {

constexpr int kSize = 220;
struct Corner {
    float x, y, z, u, v;
};

// Four triangles, asymmetric: A upper left, C nearer over part of A, B lower right,
// all listed clockwise as seen (so the reversed drawing shows them); D lower left,
// listed counter-clockwise, is culled.
Bytes ShapeModel(const std::array<uint16_t, 4>& materials) {
    const Corner faces[4][3] = {
        {{-0.9f, -0.2f, 0.5f, 0.1f, 0.2f}, {-0.9f, 0.9f, 0.5f, 0.9f, 0.3f}, {0.3f, 0.9f, 0.5f, 0.4f, 1.7f}},
        {{0.2f, -0.9f, 0, 0.05f, 0.05f}, {0.3f, -0.1f, 0, 0.55f, 0.3f}, {0.9f, -0.6f, 0, 0.3f, 0.8f}},
        {{-0.5f, 0, -0.5f, -0.3f, 0.5f}, {-0.5f, 0.6f, -0.5f, 0.2f, 0.1f}, {0, 0.6f, -0.5f, 0.6f, 0.6f}},
        {{-0.9f, -0.9f, 0, 0.2f, 0.2f}, {-0.3f, -0.9f, 0, 0.8f, 0.2f}, {-0.6f, -0.4f, 0, 0.5f, 0.7f}},
    };
    Model m;
    m.publicMaterials = {"a", "b", "c", "d"};
    Object o;
    o.name = "shape";
    for (int f = 0; f < 4; ++f) {
        fixtures::Polygon p;
        p.normalIndex = f;
        p.materialIndex = materials[size_t(f)];
        for (int k = 0; k < 3; ++k) {
            const Corner& c = faces[f][k];
            o.vertices.push_back({c.x, c.y, c.z});
            p.v[k] = uint16_t(f * 3 + k);
            p.uv[k * 2] = c.u;
            p.uv[k * 2 + 1] = c.v;
        }
        o.faceNormals.push_back({0, 0, f == 3 ? 1.0f : -1.0f});
        o.polygons.push_back(p);
    }
    m.objects = {o};
    return WriteModel(m);
}

// Blocks of `block` texels, each its own colour; `tint` tells the images apart.
Bytes BlockImage(int size, int block, uint8_t tint) {
    Bytes img(size_t(size * size * 3));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            uint8_t* p = &img[size_t((y * size + x) * 3)];
            p[0] = uint8_t(40 + 180 * (x / block) / (size / block - 1));
            p[1] = uint8_t(40 + 180 * (y / block) / (size / block - 1));
            p[2] = tint;
        }
    return img;
}

// Distance in texels from (u, v) to the nearest block border of the image.
float BorderDistance(const QImage& img, int block, float u, float v) {
    const float x = (u - std::floor(u)) * float(img.width()), y = (v - std::floor(v)) * float(img.height());
    auto d = [&](float t) {
        const float in = std::fmod(t, float(block));
        return std::min(in, float(block) - in);
    };
    return std::min(d(x), d(y));
}

struct Hit {
    const Triangle* tri;
    float z, u, v;
};

// The nearest front-facing triangle at (x, y) as glTF's front view sees it, if one is
// not within `edge` of its border (in barycentric terms).
std::optional<Hit> FrontHit(const ReadBack& r, float x, float y, bool& nearEdge) {
    std::optional<Hit> best;
    nearEdge = false;
    for (const Triangle& t : r.triangles) {
        const auto& a = t.p[0];
        const auto& b = t.p[1];
        const auto& c = t.p[2];
        const float area = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
        if (area <= 0) continue;  // clockwise from the front: a back face
        const float w1 = ((x - a[0]) * (c[1] - a[1]) - (y - a[1]) * (c[0] - a[0])) / area;
        const float w2 = ((b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0])) / area;
        const float w0 = 1 - w1 - w2;
        if (std::min({w0, w1, w2}) < -0.03f) continue;
        if (std::min({w0, w1, w2}) < 0.03f) {
            nearEdge = true;
            continue;
        }
        const float z = w0 * a[2] + w1 * b[2] + w2 * c[2];
        if (best && best->z >= z) continue;  // the larger z is nearer the front camera
        best = Hit {&t, z, w0 * t.uv[0][0] + w1 * t.uv[1][0] + w2 * t.uv[2][0],
                    w0 * t.uv[0][1] + w1 * t.uv[1][1] + w2 * t.uv[2][1]};
    }
    return best;
}

struct Scene {
    testutil::TempDir game;
    testutil::DriveC driveC;
    guiutil::Boxes boxes;
    std::unique_ptr<TfrmMeshView> view;
    std::vector<unsigned char> frame;

    Scene() { std::filesystem::create_directories(game.File("mat")); }

    void Show(const std::string& model) {
        LogOpen("C:\\meshview.txt", false);
        view = guiutil::ShownView();
        view->MaterialDir = game.Path() + "/mat/";
        view->ClearMesh();
        view->LoadMesh(game.File(model), 22000);
        view->FitAndOrient(false, false);  // model coordinates are the view's
        view->SetAutoRotation(false, false, false);
        view->Paint();
        view->Paint();
        GlMakeCurrent();
        frame.assign(size_t(kSize * kSize * 4), 0);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
        EXPECT_TRUE(boxes.errors.empty());
    }

    // Compares every 5th pixel of the frame with the export; returns how many pixels
    // each exported triangle accounted for.
    std::map<const Triangle*, int> Compare(const ReadBack& r, int block, const std::string& what) {
        std::map<const Triangle*, int> seen;
        int black = 0;
        for (int py = 2; py < kSize; py += 5)
            for (int px = 2; px < kSize; px += 5) {
                const float x = (float(px) + 0.5f) / kSize * 2 - 1, y = (float(py) + 0.5f) / kSize * 2 - 1;
                bool nearEdge = false;
                const std::optional<Hit> hit = FrontHit(r, x, y, nearEdge);
                const unsigned char* got = &frame[size_t((py * kSize + px) * 4)];
                if (!hit) {
                    if (nearEdge) continue;
                    EXPECT_LT(got[0] + got[1] + got[2], 10) << what << " at " << px << "," << py;
                    ++black;
                    continue;
                }
                if (hit->tri->image < 0) {
                    ADD_FAILURE() << what << ": a shown face without a texture";
                    continue;
                }
                const QImage& img = r.images[size_t(hit->tri->image)];
                if (BorderDistance(img, block, hit->u, hit->v) < 1.5f) continue;
                const QRgb texel = exporttest::TexelAt(img, hit->u, hit->v);
                const int expect[3] = {qRed(texel), qGreen(texel), qBlue(texel)};
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(got[c], expect[c] * 0.7, 9)
                        << what << " at " << px << "," << py << " material " << hit->tri->material << " channel " << c;
                ++seen[hit->tri];
            }
        EXPECT_GT(black, 100) << what;
        return seen;
    }
};

ReadBack Export(Scene& sc, const std::string& model, const std::string& out) {
    ExportModel(sc.game.File(model), sc.game.File(out), *ExportFormatOf(out), {22000, "", "test"},
                [](const std::string& w) { ADD_FAILURE() << w; });
    return out.ends_with(".obj") ? exporttest::ReadObj(sc.game.File(out)) : exporttest::ReadGltf(sc.game.File(out));
}

}  // namespace

TEST(ExportMapping, EachFaceShowsTheViewersTexelsAndFacesTheViewersWay) {
    Scene sc;
    WriteFile(sc.game.File("shape.qmo"), ShapeModel({0, 1, 2, 3}));
    for (int m = 0; m < 4; ++m) {
        const Bytes img = BlockImage(64, 16, uint8_t(30 + 60 * m));
        WriteFile(sc.game.File("mat/" + MaterialFileStem(22000 + m) + ".gct"),
                  GctFile(64, 64, m % 2 ? ZlibBlock(img) : LzChunkedBlock(img)));
    }
    sc.Show("shape.qmo");
    for (const std::string out : {"shape.glb", "shape.gltf", "shape.obj"}) {
        const ReadBack r = Export(sc, "shape.qmo", out);
        ASSERT_EQ(r.triangles.size(), 4u) << out;
        const auto seen = sc.Compare(r, 16, out);
        // A, B and C are seen (C over part of A); D faces away.
        ASSERT_EQ(seen.size(), 3u) << out;
        for (const auto& [tri, n] : seen) EXPECT_GT(n, 5) << out << " " << tri->material;
        for (const auto& [tri, n] : seen) EXPECT_NE(tri->material, "mat_00022003") << out;
    }
}

TEST(ExportMapping, TheBitmapShowsTransposedOnEveryFaceAsInTheViewer) {
    Scene sc;
    WriteFile(sc.game.File("flag.qmo"), ShapeModel({0, 1, 2, 3}));
    // 22000 has only a bitmap: it textures every face, whatever the others have.
    // The bitmap texture's own size: the export's image is the bitmap as its file holds it.
    std::vector<uint32_t> px(256 * 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            px[size_t(y * 256 + x)] = uint32_t(40 + 25 * (x / 32)) | uint32_t(40 + 25 * (y / 32)) << 8 | 0xC00000u;
    WriteFile(sc.game.File("mat/00022000.bmp"), Bmp24(256, 256, px));
    WriteFile(sc.game.File("mat/00022001.gct"), GctFile(8, 8, LzChunkedBlock(SolidImage(8, 8, 1, 2, 3))));
    sc.Show("flag.qmo");
    for (const std::string out : {"flag.glb", "flag.obj"}) {
        const ReadBack r = Export(sc, "flag.qmo", out);
        ASSERT_EQ(r.images.size(), 1u) << out;
        EXPECT_EQ(sc.Compare(r, 32, out).size(), 3u) << out;
        // Not transposed: the image a modder edits is the bitmap as the game reads it.
        EXPECT_EQ(r.images[0].convertToFormat(QImage::Format_RGB32),
                  QImage(QString::fromStdString(sc.game.File("mat/00022000.bmp"))).convertToFormat(QImage::Format_RGB32))
            << out;
    }
}

TEST(ExportMapping, MaterialsPastTheSlotsShowTheTextureTheViewerLeftBound) {
    // 34 small triangles, each its own material: the last two get no slot and show
    // what the viewer has bound when it draws them (faces are drawn last to first).
    Scene sc;
    Model m;
    Object o;
    o.name = "grid";
    for (int f = 0; f < 34; ++f) {
        m.publicMaterials.push_back("m");
        const float x = -0.95f + 0.32f * float(f % 6), y = -0.95f + 0.32f * float(f / 6);
        fixtures::Polygon p;
        p.normalIndex = 0;
        p.materialIndex = uint16_t(f);
        const float corners[3][2] = {{x, y}, {x, y + 0.28f}, {x + 0.28f, y + 0.28f}};  // clockwise: shown
        for (int k = 0; k < 3; ++k) {
            o.vertices.push_back({corners[k][0], corners[k][1], 0});
            p.v[k] = uint16_t(f * 3 + k);
        }
        o.polygons.push_back(p);
        const uint8_t level[4] = {30, 100, 170, 240};
        WriteFile(sc.game.File("mat/" + MaterialFileStem(22000 + f) + ".gct"),
                  GctFile(8, 8, LzChunkedBlock(SolidImage(8, 8, level[f % 4], level[(f / 4) % 4], level[(f / 16) % 4]))));
    }
    o.faceNormals.push_back({0, 0, -1});
    m.objects = {o};
    WriteFile(sc.game.File("grid.qmo"), WriteModel(m));
    sc.Show("grid.qmo");
    const ReadBack r = Export(sc, "grid.qmo", "grid.glb");
    ASSERT_EQ(r.triangles.size(), 34u);
    const auto seen = sc.Compare(r, 8, "grid.glb");  // solid images: no block borders inside
    EXPECT_EQ(seen.size(), 34u);
    for (const Triangle& t : r.triangles) {
        if (t.material.rfind("mat_00022032", 0) == 0 || t.material.rfind("mat_00022033", 0) == 0) {
            EXPECT_EQ(t.material.substr(12), "_00022000") << t.material;  // face 0's, bound last
        }
    }
}
