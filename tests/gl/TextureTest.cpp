/*
 * Checks texture handling against a live GL context, first for a single texture object and then
 * for the set of textures a mesh view keeps for its materials. The set's tests run through a scene
 * that builds a small mesh in wireframe, writes material files to a temporary folder, and then
 * switches wireframe off, which makes the view look for them. Results are read back from the set's
 * slots, GL's own state, the drawn pixels, the recorded message boxes and the log. GL queries
 * answer for the current context and the bound texture, so a view has to be shown first and made
 * current again after events have run.
 */
#include "GuiUtil.h"
#include "mesh/MaterialName.h"
#include "platform/DiagLog.h"
#include "platform/Exceptions.h"
#include "texture/compr.h"
#include "view/GlUtils.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

#include <filesystem>

using namespace qmo;
using namespace fixtures;
using guiutil::Boxes;

namespace {

// Holds no state: each query asks GL about whatever texture is bound to GL_TEXTURE_2D at that
// moment, so a fresh temporary serves for every check.
struct Tex {
    GLint Param(GLenum p) const {
        // A failed query leaves the variable untouched, so it comes back as 0, which equals none
        // of the wrap or filter constants expected here.
        GLint v = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, p, &v);
        return v;
    }
};

// Leaves the new texture bound, which the tests rely on because TGlTexture sets its parameters on
// the bound texture. The caller deletes the name.
GLuint FreshTexture() {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    return name;
}

// Writes a 24-bit bitmap and returns its full path. The callback gets column and row and gives a
// colour with red in the low byte: 0x804020 is red 0x20, green 0x40, blue 0x80. It is a plain
// function pointer, so the lambdas passed in cannot capture. A folder in the name must already
// exist.
std::string WriteBmp(const testutil::TempDir& d, const std::string& name, int w, int h, uint32_t (*color)(int, int)) {
    std::vector<uint32_t> px(static_cast<size_t>(w * h));
    // Pixels are stored row by row: in a 16 wide bitmap, column 10 of row 3 lands at 3 * 16 + 10 =
    // 58.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px[static_cast<size_t>(y * w + x)] = color(x, y);
    WriteFile(d.File(name), Bmp24(w, h, px));
    return d.File(name);
}

}  // namespace

TEST(GlTexture, FreshObjectSetsRepeatAndNearestOnTheBoundTexture) {
    auto v = guiutil::ShownView();
    const GLuint t = FreshTexture();
    // Must come after the bind: constructing the object is what sets the four parameters checked
    // next, and they go to the texture bound now.
    TGlTexture tex;
    EXPECT_EQ(Tex().Param(GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(Tex().Param(GL_TEXTURE_WRAP_T), GL_REPEAT);
    EXPECT_EQ(Tex().Param(GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(Tex().Param(GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    // The two filters are separate switches: turning the first on and leaving the second off must
    // give GL_LINEAR for shrinking only.
    tex.SetLinearMin(true);
    tex.SetLinearMag(false);
    EXPECT_EQ(Tex().Param(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(Tex().Param(GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    tex.SetRepeatS(false);
    EXPECT_EQ(Tex().Param(GL_TEXTURE_WRAP_S), GL_CLAMP);
    EXPECT_TRUE(tex.linearMin);
    EXPECT_FALSE(tex.repeatS);
    // Switched on by hand first, so that the check after Disable shows a change and not the state
    // GL started with.
    glEnable(GL_TEXTURE_2D);
    tex.Disable();  // without any image
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    glDeleteTextures(1, &t);
}

// Follows one marked pixel from the file through the texel table into GL's copy, to pin down which
// index is the column and which the channel. The other pixels are white, so a swapped index or
// channel shows at once.
TEST(GlTexture, BitmapFillsTransposedTexelsAndUploadsThem) {
    auto v = guiutil::ShownView();
    testutil::TempDir d;
    const std::string small = WriteBmp(d, "small.bmp", 16, 16, [](int x, int y) -> uint32_t {
        if (x == 10 && y == 3) return 0x804020;
        if (x == 0 && y == 0) return 0x0000FF;
        return 0xFFFFFF;
    });
    const GLuint t = FreshTexture();
    TGlTexture tex;
    tex.LoadBitmapFile(small);
    EXPECT_FLOAT_EQ(tex.Texel(10, 3).red, 32 / 255.0f);  // column 10, row 3
    EXPECT_FLOAT_EQ(tex.Texel(10, 3).blue, 128 / 255.0f);
    // The same indices swapped hit a white pixel, which proves that Texel takes the column first.
    EXPECT_FLOAT_EQ(tex.Texel(3, 10).red, 1.0f);
    EXPECT_FLOAT_EQ(tex.Texel(0, 0).red, 1.0f);
    EXPECT_FLOAT_EQ(tex.Texel(0, 0).green, 0.0f);
    // Texels outside the 16 x 16 bitmap carry a slightly negative red, which tells them apart from
    // black pixels of the image. GL clamps it to 0 on upload, as checked below.
    EXPECT_FLOAT_EQ(tex.Texel(16, 0).red, -1 / 255.0f);  // beyond the bitmap
    EXPECT_FLOAT_EQ(tex.Texel(255, 255).alpha, 1.0f);
    GLint mode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    EXPECT_EQ(mode, GL_MODULATE);
    tex.Enable();
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    std::vector<float> up(256 * 256 * 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, up.data());
    // GL's image has the axes swapped: the bitmap's column 10, row 3 sits in uploaded row 10,
    // column 3, so its red is float (10 * 256 + 3) * 4 = 10252.
    const size_t e = (10 * 256 + 3) * 4;
    EXPECT_NEAR(up[e], 32 / 255.0f, 1e-3);
    EXPECT_NEAR(up[e + 2], 128 / 255.0f, 1e-3);
    // Uploaded row 16 starts at float 16384 and holds Texel(16, 0), the first one beyond the
    // bitmap.
    EXPECT_NEAR(up[(16 * 256) * 4], 0.0f, 1e-6);  // clamped to opaque black
    EXPECT_NEAR(up[(16 * 256) * 4 + 3], 1.0f, 1e-6);

    // A missing or unreadable bitmap leaves the texels as they were.
    WriteFile(d.File("junk.bmp"), {'B', 'M', 1, 2, 3});
    for (const std::string& bad : {d.File("junk.bmp"), d.File("none.bmp")}) {
        EXPECT_THROW(tex.LoadBitmapFile(bad), EBitmapError);
        EXPECT_FLOAT_EQ(tex.Texel(10, 3).red, 32 / 255.0f);
    }
    glDeleteTextures(1, &t);
}

namespace {

// A view showing three side-by-side triangles with the given materials, fitted, still.
struct TexturedScene {
    // Members are built in this order and destroyed in reverse, so the folders and the box
    // recorder exist before the view and outlive it.
    testutil::TempDir game;
    testutil::DriveC driveC;
    Boxes boxes;
    std::unique_ptr<TfrmMeshView> view;

    // Starts in wireframe so that a test can write its material files after construction; they are
    // first looked for when Solid switches wireframe off.
    explicit TexturedScene(const std::vector<MaterialNumber>& materials) {
        std::filesystem::create_directories(game.File("mat"));
        // Opened before the view is shown. The path ends up as meshview.txt in the temporary drive
        // folder, where Log reads it.
        LogOpen("C:\\meshview.txt", false);
        view = guiutil::ShownView();
        view->MaterialDir = game.Path() + "/mat/";
        view->Wireframe1->setChecked(true);  // as the main window starts it: no texture yet
        Load(materials);
    }
    ~TexturedScene() {
        view.reset();  // closes the log
    }
    // Replaces the mesh with one triangle per material, side by side across x from -1 to 1. With
    // four materials, the second triangle spans -0.5 to 0. If wireframe is already off, the
    // textures are prepared during this call, and some tests check the set right after it.
    void Load(const std::vector<MaterialNumber>& materials) {
        view->ClearMesh();
        MeshStore& s = view->Store();
        s.ResetAll();
        // One normal, index 0, serves every corner of every face.
        s.AddVtnm({0, 0, 1});
        const float n = float(materials.size());
        for (size_t i = 0; i < materials.size(); ++i) {
            const float x0 = -1 + 2 * float(i) / n, x1 = -1 + 2 * float(i + 1) / n;
            // The count before adding is the index of the triangle's first vertex. Faces share no
            // vertices, so the second triangle starts at 3.
            const int32_t v = s.vert.Count();
            // Listed clockwise so the reversed drawing faces the viewer.
            s.AddVert({x0, -1, 0});
            s.AddVert({(x0 + x1) / 2, 1, 0});
            s.AddVert({x1, -1, 0});
            // Likewise the index of the face's first corner, taken before its three corners are
            // added.
            const int32_t f = s.fvrt.Count();
            s.AddFvrt({v, 0, 0.2f, 0.2f});
            s.AddFvrt({v + 1, 0, 0.5f, 0.8f});
            s.AddFvrt({v + 2, 0, 0.8f, 0.2f});
            s.AddFace({0, 0, materials[i], f, 3, 0, kFaceStamp});
        }
        view->FitAndOrient(false, false);
        view->SetAutoRotation(false, false, false);
    }
    // The file name is the material number padded to eight digits: 22001 becomes mat/00022001.gct.
    void Gct(MaterialNumber m, const Bytes& file) { WriteFile(game.File("mat/" + MaterialFileStem(m) + ".gct"), file); }
    // Closes the log so that everything written is in the file, reads it, and reopens it with true
    // so that earlier lines are kept. Tests that compare two snapshots by index depend on that.
    std::vector<std::string> Log() {
        TheLog().Close();
        auto lines = testutil::SplitCrLf(testutil::ReadText(driveC.File("meshview.txt")));
        LogOpen("C:\\meshview.txt", true);
        return lines;
    }
    // Wireframe1Click toggles, so the check keeps a second call from switching wireframe back on.
    void Solid() {
        if (view->Wireframe1->isChecked()) view->Wireframe1Click();
    }
    // Reads one pixel of the last frame as red, green, blue. GL counts y from the bottom, so y =
    // 40 is near the triangles' base, where they are wide.
    std::array<int, 3> Pixel(int x, int y) {
        GlMakeCurrent();
        unsigned char px[4] = {};
        glReadBuffer(GL_BACK);  // Mesa keeps the frame just swapped in the back buffer
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        return {px[0], px[1], px[2]};
    }
};

// An 8 x 8 file of one colour. Kind 0 packs the block as LZ chunks, 1 as zlib, and any other value
// as stored chunks.
Bytes SolidGct(uint8_t r, uint8_t g, uint8_t b, int kind) {
    const Bytes img = SolidImage(8, 8, r, g, b);
    const Bytes block = kind == 0 ? LzChunkedBlock(img) : kind == 1 ? ZlibBlock(img) : StoredChunksBlock(img);
    return GctFile(8, 8, block);
}

// Materials 22001, 22003, 22001, 22002 with a texture of each block kind, drawn solid.
void ThreeMaterialsSolid(TexturedScene& sc) {
    sc.Gct(22001, SolidGct(200, 0, 0, 0));
    sc.Gct(22002, SolidGct(0, 200, 0, 1));
    sc.Gct(22003, SolidGct(0, 0, 200, 2));
    sc.Solid();
}

// Counts whole lines equal to the text; a line that merely contains it does not count.
size_t Count(const std::vector<std::string>& lines, const std::string& s) { return size_t(std::count(lines.begin(), lines.end(), s)); }

}  // namespace

TEST(TextureSet, AFreshSetIsZeroThroughout) {
    const TextureSet t;
    EXPECT_EQ(t.SlotCount(), 0);
    EXPECT_EQ(t.PreparedMaterial(), 0);
    EXPECT_EQ(t.BoundMaterial(), 0);
    EXPECT_FALSE(t.MultiTexture());
    EXPECT_EQ(t.BitmapTexture(), nullptr);
    for (uint32_t name : t.TextureNames()) EXPECT_EQ(name, 0u);
    for (int i = 0; i < kTextureSlots; ++i) {
        const TextureSlot& s = t.Slot(i);
        EXPECT_EQ(s.width, 0);
        EXPECT_EQ(s.height, 0);
        EXPECT_EQ(s.material, 0);
        EXPECT_EQ(s.textureName, 0u);
        EXPECT_TRUE(std::all_of(std::begin(s.pixels), std::end(s.pixels), [](uint8_t b) { return b == 0; })) << "slot " << i;
    }
}

// Two faces of one material must share a slot, and since nothing changes between faces, no bind
// may be logged.
TEST(TextureSet, OneMaterialGivesOneSlotAndNoPerFaceBinding) {
    TexturedScene sc({22001, 22001});
    sc.Gct(22001, SolidGct(200, 0, 0, 0));
    sc.Solid();
    const TextureSet& t = sc.view->Textures();
    EXPECT_EQ(t.SlotCount(), 1);
    EXPECT_FALSE(t.MultiTexture());
    EXPECT_EQ(t.PreparedMaterial(), 22001);
    const auto log = sc.Log();
    EXPECT_EQ(Count(log, "Looking for textures..."), 1u);
    EXPECT_EQ(Count(log, "Loading textures..."), 1u);
    EXPECT_EQ(Count(log, sc.game.Path() + "/mat/00022001.gct..."), 1u);
    // A bind is logged as the new material, a comma and the previous one, so a line starting with
    // 220 and holding a comma would betray a bind.
    EXPECT_TRUE(std::none_of(log.begin(), log.end(), [](const std::string& l) { return l.find(", ") != std::string::npos && l.rfind("220", 0) == 0; }));
    std::array<float, 16> tm {};
    glGetFloatv(GL_TEXTURE_MATRIX, tm.data());
    // The matrix is column-major: element 1 is the sine of 270 degrees, -1, and element 4 is its
    // negative, 1.
    EXPECT_NEAR(tm[1], -1, 1e-6);  // turned by 270 degrees
    EXPECT_NEAR(tm[4], 1, 1e-6);
    EXPECT_EQ(sc.view->title().toStdString().rfind("Model Viewer: 2 faces", 0), 0u);
}

// The repeated 22001 takes no second slot, so four faces give three slots, numbered by first
// appearance in the mesh and not by material number.
TEST(TextureSet, DistinctMaterialsFillSlotsInOrderOfFirstUseAndBindFaceByFace) {
    TexturedScene sc({22001, 22003, 22001, 22002});
    ThreeMaterialsSolid(sc);
    const TextureSet& t = sc.view->Textures();
    ASSERT_EQ(t.SlotCount(), 3);
    EXPECT_EQ(t.Slot(0).material, 22001);
    EXPECT_EQ(t.Slot(1).material, 22003);
    EXPECT_EQ(t.Slot(2).material, 22002);
    EXPECT_TRUE(t.MultiTexture());
    EXPECT_EQ(t.FindTextureSlot(22002), 2);
    EXPECT_EQ(t.FindTextureSlot(5), -1);
    // The uploads hold the images (5 bits a channel).
    glBindTexture(GL_TEXTURE_2D, t.Slot(2).textureName);
    // A row is 8 * 3 = 24 bytes, a multiple of GL's default pack alignment of 4, so no padding is
    // written past the array.
    unsigned char px[8 * 8 * 3] = {};
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, px);
    // Five bits put neighbouring levels about 8 apart (255 / 31), hence the tolerance.
    EXPECT_NEAR(px[1], 200, 8);
    EXPECT_NEAR(px[0], 0, 8);
    GLint filter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    EXPECT_EQ(filter, GL_LINEAR);
    // Faces are drawn last to first: binds where the material changes.
    const auto log = sc.Log();
    EXPECT_GE(Count(log, "22001, 22002"), 1u);
    EXPECT_GE(Count(log, "22003, 22001"), 1u);
}

TEST(TextureSet, AFrameNoOneCanSeeSendsNoFacesButBindsAndLogsAsAnyFrame) {
    TexturedScene sc({22001, 22003, 22001, 22002});
    ThreeMaterialsSolid(sc);
    sc.view->coordinatesystemorigin1Click();  // the axes too
    // Draws one frame and returns its bind lines, with the number of faces that reached GL in the
    // out parameter. Taking the log before and after isolates this frame's lines, and the frame
    // counter must rise by one whether or not the view is visible.
    auto frame = [&](size_t& faces) {
        const std::vector<std::string> before = sc.Log();
        const int32_t frames = sc.view->FrameCount();
        faces = guiutil::FeedbackFrame(*sc.view).size();
        EXPECT_EQ(sc.view->FrameCount(), frames + 1);
        const std::vector<std::string> after = sc.Log();
        std::vector<std::string> binds;  // the frame's lines but the log's reopening
        for (size_t i = before.size(); i < after.size(); ++i)
            if (after[i].rfind("220", 0) == 0) binds.push_back(after[i]);
        return binds;
    };
    size_t faces = 0;
    const std::vector<std::string> shownLines = frame(faces);
    EXPECT_EQ(faces, 4u);
    // Drawn last to first, the faces are 22002, 22001, 22003, 22001. Each line names the new
    // material and then the old one; the first line's old one is 22001, left bound by the previous
    // frame.
    EXPECT_EQ(shownLines, (std::vector<std::string> {"22002, 22001", "22001, 22002", "22003, 22001", "22001, 22003"}));
    sc.view->hide();
    // Hiding takes effect only once window events have run, so this polls for up to 250 * 20 ms =
    // 5 seconds.
    for (int i = 0; i < 250 && sc.view->isExposed(); ++i) QTest::qWait(20);
    ASSERT_FALSE(sc.view->isExposed());
    GlMakeCurrent();
    const std::vector<std::string> hiddenLines = frame(faces);
    EXPECT_EQ(faces, 0u);
    EXPECT_EQ(hiddenLines, shownLines);
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    // Although no face was sent, the hidden frame must leave the same texture bound as a visible
    // one.
    EXPECT_EQ(GLuint(bound), sc.view->Textures().Slot(0).textureName);  // 22001, the last face's
}

TEST(TextureSet, BindingTheSameMaterialTwiceLogsAndBindsOnce) {
    TexturedScene sc({22001, 22002});
    sc.Gct(22001, SolidGct(200, 0, 0, 0));
    sc.Gct(22002, SolidGct(0, 200, 0, 0));
    sc.Solid();
    TextureSet& t = sc.view->Textures();
    t.BindMaterial(22001, *sc.view);
    // Unbinds behind the set's back: if the next call bound again, the binding would no longer be
    // 0.
    glBindTexture(GL_TEXTURE_2D, 0);
    t.BindMaterial(22001, *sc.view);
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);  // the second call bound nothing
    t.BindMaterial(999, *sc.view);  // no slot: the previous texture stays
    // The number is remembered although nothing was bound, so BoundMaterial alone does not tell
    // that a material has a texture.
    EXPECT_EQ(t.BoundMaterial(), 999);
}

TEST(TextureSet, MissingFilesFallBackToTheBitmapOrToWireframe) {
    TexturedScene sc({7, 7});
    sc.Solid();  // neither 00000007.gct nor 00000007.bmp
    EXPECT_EQ(sc.boxes.messages, std::vector<std::string> {sc.game.Path() + "/mat/00000007.bmp not found. Switching to wireframe..."});
    EXPECT_TRUE(sc.view->Wireframe1->isChecked());
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(sc.view->Textures().PreparedMaterial(), 7);
    EXPECT_EQ(sc.view->title().toStdString().rfind("Model Viewer: 2 faces", 0), 0u);  // caption restored
    // The fallback had switched wireframe on, so this click switches it off. Material 7 still
    // counts as prepared, so no second message appears.
    sc.view->Wireframe1Click();  // off again: the same material is not prepared twice
    EXPECT_EQ(sc.boxes.messages.size(), 1u);

    // A bitmap without a ".gct": shown for every face.
    WriteBmp(sc.game, "mat/00000008.bmp", 4, 4, [](int, int) -> uint32_t { return 0x0000FF; });
    // The first material decides: 00000008.bmp is taken for the whole model, and no slots are
    // filled, not even for 9.
    sc.Load({8, 9});
    const TextureSet& t = sc.view->Textures();
    EXPECT_EQ(t.SlotCount(), 0);
    EXPECT_FALSE(t.MultiTexture());
    ASSERT_NE(t.BitmapTexture(), nullptr);
    EXPECT_EQ(Count(sc.Log(), "Loading BMP texture " + sc.game.Path() + "/mat/00000008.bmp..."), 1u);
}

TEST(TextureSet, WrongMagicOrBlockKindEndsAsTheFileSays) {
    TexturedScene sc({22001});
    Bytes wrongKind = SolidGct(1, 2, 3, 0);
    // The block starts at byte 17 of the file. The two bytes appear in the error in file order, as
    // 504B.
    wrongKind[17] = 0x50;  // the block's first two bytes
    wrongKind[18] = 0x4B;
    sc.Gct(22001, wrongKind);
    sc.view->Wireframe1->trigger();  // the menu handler's error box shows the error
    EXPECT_EQ(sc.boxes.messages.size(), 0u);
    EXPECT_EQ(sc.boxes.errors, std::vector<std::string> {"_BlockRead: Unknown format (504B)"});

    // The length is given because the magic contains zero bytes; without it the string would end
    // after CRGB. A wrong magic is reported in a message box, unlike the wrong block kind, which
    // ends in the error box.
    sc.Gct(22002, GctFile(8, 8, StoredWholeBlock(SolidImage(8, 8, 1, 2, 3)), std::string("CRGB\0\0\0\0", 8)));
    sc.Load({22002});
    sc.view->Paint();
    EXPECT_EQ(sc.boxes.messages, std::vector<std::string> {"LoadCompressedTextures (" + sc.game.Path() +
                                                           "/mat/00022002.gct): Invalid format: CRGB"});
}

// The set is kept by the model's first material alone: the second model starts with 22001 too, so
// both old slots stay though it uses only one.
TEST(TextureSet, ASecondModelWithTheSameFirstMaterialKeepsTheSet) {
    TexturedScene sc({22001, 22002});
    sc.Gct(22001, SolidGct(200, 0, 0, 0));
    sc.Gct(22002, SolidGct(0, 200, 0, 0));
    sc.Solid();
    EXPECT_EQ(sc.view->Textures().SlotCount(), 2);
    sc.Load({22001});
    sc.view->Paint();
    EXPECT_EQ(sc.view->Textures().SlotCount(), 2);  // not rebuilt
    EXPECT_EQ(Count(sc.Log(), "Looking for textures..."), 1u);
}

TEST(TextureSet, ThreeKindsOfTextureShowOnScreenAfterWireframeIsSwitchedOff) {
    TexturedScene sc({22001, 22002, 22003});
    sc.Gct(22001, SolidGct(250, 0, 0, 0));  // LZ
    sc.Gct(22002, SolidGct(0, 250, 0, 1));  // zlib
    sc.Gct(22003, SolidGct(0, 0, 250, 2));  // stored
    if (!sc.view->Wireframe1->isChecked()) sc.view->Wireframe1Click();
    sc.view->Wireframe1->trigger();  // the popup menu item, as a click would
    EXPECT_FALSE(sc.view->Wireframe1->isChecked());
    sc.view->Paint();
    // 220 x 220: the triangles' lower middles at x = 37, 110, 183; colours times 0.7.
    const auto a = sc.Pixel(37, 40), b = sc.Pixel(110, 40), c = sc.Pixel(183, 40);
    // Lighting leaves about 0.7 * 250 = 175 of the colour, so 120 is a loose lower bound, while
    // the other two channels together must stay near black.
    EXPECT_GT(a[0], 120);
    EXPECT_LT(a[1] + a[2], 40);
    EXPECT_GT(b[1], 120);
    EXPECT_LT(b[0] + b[2], 40);
    EXPECT_GT(c[2], 120);
    EXPECT_LT(c[0] + c[1], 40);
    EXPECT_TRUE(sc.boxes.errors.empty());
}

TEST(TextureSet, LimitsOfTheSetAreKept) {
    // 33 materials: 32 slots, nothing past them.
    std::vector<MaterialNumber> many;
    // Materials 22000 to 22032: the last one is the 33rd and finds no slot.
    for (int m = 0; m < 33; ++m) many.push_back(22000 + m);
    TexturedScene sc(many);
    // Only the first material gets a file. The other slots are filled without one, and that raises
    // no error.
    sc.Gct(22000, SolidGct(9, 9, 9, 0));
    sc.Solid();
    EXPECT_EQ(sc.view->Textures().SlotCount(), 32);
    EXPECT_EQ(sc.view->Textures().FindTextureSlot(22032), -1);
    EXPECT_TRUE(sc.boxes.errors.empty());

    // An image larger than a slot is not uploaded and binds no texture.
    sc.Gct(23000, GctFile(512, 256, StoredWholeBlock(SolidImage(8, 8, 1, 2, 3))));
    // The header claims 512 x 256 though the data is only 8 x 8, so the size in the header is
    // enough to refuse the image. The slot still exists, with texture name 0.
    sc.Load({23000, 23001});
    sc.view->Paint();
    const TextureSet& t = sc.view->Textures();
    EXPECT_EQ(t.Slot(0).textureName, 0u);
    EXPECT_EQ(Count(sc.Log(), sc.game.Path() + "/mat/00023000.gct: an image of 512 x 256 pixels does not fit a texture slot; skipped"), 1u);
}

TEST(TextureSet, RebuildsBindTheirOwnTexturesAndFreeTheOldOnes) {
    TexturedScene sc({22001, 22002});
    // The cast keeps the low byte, so the reds are 241 to 244 for 22001 to 22004.
    for (MaterialNumber m : {22001, 22002, 22003, 22004}) sc.Gct(m, SolidGct(uint8_t(m), 0, 0, 0));
    sc.Solid();
    EXPECT_EQ(sc.view->Textures().BoundMaterial(), 22001);  // faces are drawn last to first
    // The last face drawn first has the material bound before the rebuild, but the
    // texture left bound by the upload loop is another one: it must be bound anew.
    sc.Load({22003, 22001, 22004, 22001});
    sc.view->Paint();
    // New and old material are the same in this line: the bind happened although the number had
    // not changed, because the rebuild had replaced the textures. Later frames start from 22003,
    // so it appears once.
    EXPECT_EQ(Count(sc.Log(), "22001, 22001"), 1u);

    // Taking the bitmap source deletes the set's texture objects.
    const auto names = sc.view->Textures().TextureNames();
    WriteBmp(sc.game, "mat/00000005.bmp", 2, 2, [](int, int) -> uint32_t { return 0xFF0000; });
    sc.Load({5});
    GlMakeCurrent();
    // The rebuilt model had three distinct materials, so the first three names were real texture
    // objects before the bitmap took over.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(glIsTexture(names[static_cast<size_t>(i)])) << i;
    EXPECT_EQ(sc.view->Textures().SlotCount(), 0);
}

TEST(TextureSet, AnImageTooLargeForItsSlotIsSkippedAndTheOthersLoad) {
    TexturedScene sc({22001, 22002});
    // A whole 512 x 256 image: decoding it would run past the slot.
    sc.Gct(22001, GctFile(512, 256, LzChunkedBlock(SolidImage(512, 256, 9, 9, 9))));
    sc.Gct(22002, SolidGct(0, 250, 0, 0));
    sc.Solid();
    EXPECT_TRUE(sc.boxes.errors.empty());
    const TextureSet& t = sc.view->Textures();
    EXPECT_EQ(t.Slot(0).textureName, 0u);
    EXPECT_NE(t.Slot(1).textureName, 0u);
    EXPECT_EQ(Count(sc.Log(), sc.game.Path() + "/mat/00022001.gct: an image of 512 x 256 pixels does not fit a texture slot; skipped"), 1u);
    sc.view->Paint();
    // Two faces across 220 pixels have their middles at 55 and 165.
    const auto right = sc.Pixel(165, 40), left = sc.Pixel(55, 40);
    EXPECT_GT(right[1], 120);  // the second face has its texture
    EXPECT_LT(right[0] + right[2], 40);
    // White at the lighting factor of 0.7 gives about 178, the grey of a face without a texture.
    EXPECT_NEAR(left[0], 178, 3);  // the first has none: the plain grey
    EXPECT_NEAR(left[1], 178, 3);
}

TEST(TextureSet, ASlotWithoutAFileShowsNoTextureAfterABitmapModel) {
    TexturedScene sc({5});
    // At 256 x 256 the bitmap covers the whole texel table, so every texture coordinate shows red.
    WriteBmp(sc.game, "mat/00000005.bmp", 256, 256, [](int, int) -> uint32_t { return 0x0000FF; });
    sc.Solid();
    EXPECT_GT(sc.Pixel(110, 40)[0], 120);  // the red bitmap
    // Kept to check at the end that a later bitmap goes into this same object, even after a model
    // with slots came between.
    const GLuint bitmapName = sc.view->Textures().BitmapTextureName();
    EXPECT_NE(bitmapName, 0u);

    sc.Gct(22001, SolidGct(0, 250, 0, 0));
    sc.Load({22001, 22002});  // 22002 has no file
    sc.view->Paint();
    const auto withFile = sc.Pixel(55, 40), without = sc.Pixel(165, 40);
    EXPECT_GT(withFile[1], 120);
    // Red here would mean the bitmap's object was still bound while the slot without a file was
    // drawn.
    for (int c : without) EXPECT_NEAR(c, 178, 3);  // not the old bitmap
    EXPECT_TRUE(sc.boxes.errors.empty());

    // The bitmap comes back into its own object.
    WriteBmp(sc.game, "mat/00000006.bmp", 256, 256, [](int, int) -> uint32_t { return 0xFF0000; });
    sc.Load({6});
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), bitmapName);
    // 0xFF0000 has its high byte set, which is blue in these bitmaps, so the third channel is the
    // lit one.
    EXPECT_GT(sc.Pixel(110, 40)[2], 120);
}
