/*
 * Runs the qmotool program with whole command lines and judges it by exit status, printed text and
 * the files it leaves. Status 0 is success, 1 a failure while working on the files, and 2 a
 * command line that is wrong in itself. Inputs are built by the fixtures or saved by QImage into a
 * temporary folder, and pictures that come out are read back with QImage. Several tests chain
 * commands, feeding what pack wrote to texture or render, so a fault in one command can show up in
 * another's test.
 */
#include "PictureGame.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

using namespace fixtures;
using testutil::TempDir;
using testutil::ToolRun;

namespace {
// d: a TempDir or anything else with File(name), for the output files.
template <class Dir>
ToolRun Qmotool(const std::string& args, const Dir& d) {
    // Cutting the last part off the path of a made-up file gives the folder, so Dir needs no
    // Path() of its own: "/tmp/x/out" becomes "/tmp/x".
    const std::string out = d.File("out");
    return testutil::RunQmotoolLine(args, out.substr(0, out.rfind('/')));
}
}  // namespace

TEST(Qmotool, InfoPrintsTheAccountLineByLine) {
    TempDir d;
    Model m;
    m.publicMaterials = {"hull"};
    m.objects = {CubeObject("box", 1, 1)};
    WriteFile(d.File("box.qmo"), WriteModel(m));
    // The 7 comes back below as the material's file name, padded to eight digits: "00000007.mat".
    const ToolRun r = Qmotool("info --starting-mat 7 " + d.File("box.qmo"), d);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // The text before the first object is compared exactly, and the object's own lines are left
    // open. If "Object[0]" were missing, find would give npos, the whole output would be compared
    // and the check would fail.
    EXPECT_EQ(r.out.substr(0, r.out.find("Object[0]")),
              "\nLoading mesh " + d.File("box.qmo") + "...\nPolygonObjects: 1\n1 public materials\n"
              "Material #0: FN = \"hull.lif\", MAT = \"00000007.mat\"\n");
    // The cube's 12 faces are triangles, hence 12 * 3 = 36 face vertices over 8 shared corners.
    EXPECT_NE(r.out.find("\ndone - VERT: 8, VTNM: 6, FVRT: 36, FACE: 12\n"), std::string::npos);
}

TEST(Qmotool, InfoReportsTheErrorAfterTheLinesWritten) {
    TempDir d;
    // Thirty zero bytes are too short for a model, so the loader runs out of data after its first
    // line is already on standard output. That line must survive the failure, and the reason goes
    // to standard error.
    WriteFile(d.File("cut.qmo"), Bytes(30, 0));
    const ToolRun r = Qmotool("info " + d.File("cut.qmo"), d);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "\nLoading mesh " + d.File("cut.qmo") + "...\n");
    EXPECT_EQ(r.err, "Read beyond end of file\n");
    EXPECT_EQ(Qmotool("info " + d.File("none.qmo"), d).err, "File not found\n");
    // Asking for help is a success, while a command without its file is a usage error.
    EXPECT_EQ(Qmotool("--help", d).status, 0);
    EXPECT_EQ(Qmotool("info", d).status, 2);
}

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

TEST(Qmotool, TextureWritesEveryKindAsPng) {
    TempDir d;
    // One image goes through three ways of storing it, so the expected pixels are the same in each
    // round.
    const Bytes img = GradientImage(16, 8, true);
    for (const auto& [name, block] : std::vector<std::pair<std::string, Bytes>> {
             {"lz", LzChunkedBlock(img, 100)}, {"zlib", ZlibBlock(img)}, {"stored", StoredWholeBlock(img)}}) {
        WriteFile(d.File(name + ".gct"), GctFile(16, 8, block));
        const ToolRun r = Qmotool("texture " + d.File(name + ".gct") + " " + d.File(name + ".png"), d);
        EXPECT_EQ(r.status, 0) << name << r.err;
        QImage png(QString::fromStdString(d.File(name + ".png")));
        // The size is asserted first: an image that failed to load is 0 x 0 and has no pixel to
        // look at.
        ASSERT_EQ(png.width(), 16) << name;
        ASSERT_EQ(png.height(), 8) << name;
        const QRgb p = png.pixel(5, 3);
        // The fixture's bytes are RGB without padding, top row first: pixel (5, 3) is number 3 *
        // 16 + 5 = 53 and starts at byte 159.
        const uint8_t* want = &img[(3 * 16 + 5) * 3];
        EXPECT_EQ(qRed(p), want[0]) << name;
        EXPECT_EQ(qGreen(p), want[1]) << name;
        EXPECT_EQ(qBlue(p), want[2]) << name;
    }
}

TEST(Qmotool, TextureReportsAWrongMagicAndGoesOnButFailsOnErrors) {
    TempDir d;
    // A wrong magic alone is worth a warning, not a failure: the block behind it is good, so the
    // PNG is still written and the status stays 0.
    WriteFile(d.File("m.gct"), GctFile(4, 4, StoredWholeBlock(SolidImage(4, 4, 9, 9, 9)), "CRGX____"));
    ToolRun r = Qmotool("texture " + d.File("m.gct") + " " + d.File("m.png"), d);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, d.File("m.gct") + ": not a texture file (it starts with \"CRGX____\"); read as one all the same\n");
    Bytes bad = GctFile(4, 4, StoredWholeBlock(SolidImage(4, 4, 9, 9, 9)));
    // Bytes 17 and 18 are the start of the data block, the same two that the pack test reads as
    // the method's mark. Their new values come back in the message as 504B.
    bad[17] = 0x50;
    bad[18] = 0x4B;
    WriteFile(d.File("k.gct"), bad);
    r = Qmotool("texture " + d.File("k.gct") + " " + d.File("k.png"), d);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Cannot read the texture " + d.File("k.gct") +
                         ": its data is not a compressed block (it starts with 504B)\n");
    // 512 * 256 * 3 = 393216 bytes, well over the slot's 202800. The three bytes of data do not
    // matter, as the size is refused whatever follows it.
    WriteFile(d.File("big.gct"), GctFile(512, 256, StoredWholeBlock({1, 2, 3})));
    EXPECT_EQ(Qmotool("texture " + d.File("big.gct") + " " + d.File("big.png"), d).status, 1);
    // Not a texture at all: the viewer reads on after the magic, and the size is what fails.
    WriteFile(d.File("p.bmp"), GctFile(512, 256, StoredWholeBlock({1, 2, 3}), "BM6_____"));
    r = Qmotool("texture " + d.File("p.bmp") + " " + d.File("p.png"), d);
    EXPECT_EQ(r.status, 1);
    // Both lines are expected, in this order: the warning about the magic does not stop the
    // reading, and the size then does.
    EXPECT_EQ(r.err, d.File("p.bmp") + ": not a texture file (it starts with \"BM6_____\"); read as one all the same\n"
                     "Image of 512 x 256 pixels does not fit a texture slot (202800 bytes)\n");
    // A refused texture must not leave an output file behind.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(d.File("p.png"))));
}

namespace {
// A small model and texture to name on command lines.
void WriteModelAndTexture(const TempDir& d, const std::string& model, const std::string& texture) {
    Model m;
    m.objects = {CubeObject("box", 1, 1)};
    WriteFile(d.File(model), WriteModel(m));
    WriteFile(d.File(texture), GctFile(4, 4, StoredWholeBlock(SolidImage(4, 4, 9, 9, 9))));
}
}  // namespace

TEST(Qmotool, UsageErrorsSayWhatIsWrongBeforeTheUsage) {
    TempDir d;
    // The input files really exist, so a complaint in the cases below is about the command line
    // and not about a file that cannot be found.
    WriteModelAndTexture(d, "box.qmo", "t.gct");
    const std::string box = d.File("box.qmo"), gct = d.File("t.gct"), out = d.File("o");
    // Each pair is a command line and the problem it must be told. A value belongs to its option
    // even when a file is missing: in "info --starting-mat 5" the 5 is the number, so the
    // complaint is about FILE.qmo. An attached value is quoted without its option, so "-jx" is
    // reported as 'x'.
    const std::pair<std::string, std::string> cases[] = {
        {"", "no command given"},
        {"bogus", "unknown command 'bogus'"},
        {"info", "info needs one FILE.qmo"},
        {"info " + box + " extra", "info needs one FILE.qmo"},
        {"info --starting-mat", "--starting-mat needs a number"},
        {"info --starting-mat 5", "info needs one FILE.qmo"},
        {"info -x.qmo", "unknown option -x.qmo"},
        {"texture " + gct, "texture needs IN.gct and OUT.png"},
        {"texture " + gct + " " + out + ".png extra", "texture needs IN.gct and OUT.png"},
        {"texture -v " + gct + " " + out + ".png", "unknown option -v"},
        {"export " + box + " " + out + ".fbx", "export writes .glb, .gltf or .obj, not '" + out + ".fbx'"},
        {"export " + box + " " + out, "export writes .glb, .gltf or .obj, not '" + out + "'"},
        {"export " + box, "export needs MODEL.qmo and OUT.glb, OUT.gltf or OUT.obj"},
        {"export --starting-mat", "--starting-mat needs a number"},
        {"export --game-dir", "--game-dir needs a directory"},
        {"export --bogus " + box + " " + out + ".glb", "unknown option --bogus"},
        {"export --format glb " + box + " " + out + ".glb",
         "--format goes with --all; one model's format is OUT's extension"},
        {"export -j 2 " + box + " " + out + ".glb", "-j goes with --all"},
        {"export --all -j 0 " + d.Path() + " " + out, "-j wants a number of jobs from 1 up, not '0'"},
        {"export --all -jx " + d.Path() + " " + out, "-j wants a number of jobs from 1 up, not 'x'"},
        {"export --all -j", "-j needs a number of jobs"},
        {"export --all --jobs=0 " + d.Path() + " " + out, "-j wants a number of jobs from 1 up, not '0'"},
        {"export --all --format", "--format needs glb, gltf or obj"},
        {"export --all --format fbx " + d.Path() + " " + out, "--format wants glb, gltf or obj, not 'fbx'"},
        {"export --all --game-dir x " + d.Path() + " " + out,
         "--game-dir does not go with --all: GAME_DIR is the game directory"},
        {"export --all " + d.Path(), "export --all needs GAME_DIR and OUT_DIR"},
    };
    for (const auto& [args, problem] : cases) {
        const ToolRun r = Qmotool(args, d);
        EXPECT_EQ(r.status, 2) << args;
        // What stands before the usage has to be exactly one line, the problem itself.
        EXPECT_EQ(r.err.substr(0, r.err.find("Usage: ")), "qmotool: " + problem + "\n") << args;
        // The usage starts right after the first line break, with nothing in between.
        EXPECT_EQ(r.err.find("Usage: qmotool info"), r.err.find('\n') + 1) << args;
    }
    // The options are checked before any output is made, so neither the folder for --all nor the
    // PNG may exist.
    EXPECT_FALSE(QDir(QString::fromStdString(out)).exists());
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(out + ".png")));
}

TEST(Qmotool, TwoDashesEndTheOptions) {
    TempDir d;
    WriteModelAndTexture(d, "-x.qmo", "-t.gct");
    const std::string dir = d.Path() + "/";
    // Relative names, so that the file's name is the argument that starts with a dash.
    std::string out;
    // Returns status and standard error as a pair, so that one comparison covers both. Standard
    // output goes to the outer variable and is replaced by the next run, so look at it before
    // calling again.
    auto run = [&](const std::string& args) {
        const ToolRun r = testutil::RunQmotoolLine(args, d.Path(), dir);
        out = r.out;
        return std::make_pair(r.status, r.err);
    };
    // The option before the two dashes still counts, and what follows them is a file name. Without
    // the dashes the same name is an unknown option, as the usage test shows.
    EXPECT_EQ(run("info --starting-mat 7 -- -x.qmo"), std::make_pair(0, std::string()));
    EXPECT_NE(out.find("Loading mesh -x.qmo...\n"), std::string::npos);
    EXPECT_EQ(run("texture -- -t.gct -t.png"), std::make_pair(0, std::string()));
    EXPECT_EQ(QImage(QString::fromStdString(d.File("-t.png"))).width(), 4);
    EXPECT_EQ(run("export --starting-mat 7 -- -x.qmo -x.obj").first, 0);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(d.File("-x.obj"))));
#ifdef QMOTOOL_PICTURES
    // The picture commands read their options as every command does.
    EXPECT_EQ(run("render --size=16x8 --turn=10,20,0 -- -x.qmo -r.png").first, 0);
    // Unequal sides show that the width comes first in --size.
    EXPECT_EQ(QImage(QString::fromStdString(d.File("-r.png"))).size(), QSize(16, 8));
    EXPECT_EQ(run("thumbnail -s12 -- -t.gct -s.png"), std::make_pair(0, std::string()));
    // The texture is 4 x 4, so a thumbnail of size 12 is enlarged to fill the square.
    EXPECT_EQ(QImage(QString::fromStdString(d.File("-s.png"))).size(), QSize(12, 12));
    // Options may follow the file names, and here -s is last with no value left for it. No t.gct
    // was written (the file is -t.gct), so the usage error has to come before the input is opened.
    const auto [status, err] = run("thumbnail t.gct o.png -s");
    EXPECT_EQ(status, 2);
    EXPECT_EQ(err.substr(0, err.find('\n')), "qmotool: -s needs a size from 1 to 4096");
#endif
}

namespace {
// Comparing QImages takes their format into account, so both sides are brought to one format
// first. It has no alpha, which makes pixel() return opaque colours that can be compared with
// qRgb().
QImage Pixels(const std::string& path) { return QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB888); }
}  // namespace

TEST(Qmotool, PackIsTheInverseOfTextureForEveryMethod) {
    TempDir d;
    // A texture as the game ships it, out to PNG, back in with each method, and out again.
    WriteFile(d.File("game.gct"), GctFile(64, 32, LzChunkedBlock(FlatImage(64, 32, 3), 1000)));
    ASSERT_EQ(Qmotool("texture " + d.File("game.gct") + " " + d.File("game.png"), d).status, 0);
    // The PNG from the game's texture is the reference. Repacking may change the bytes of the .gct
    // but not one pixel.
    const QImage original = Pixels(d.File("game.png"));
    for (const std::string method : {"lz", "zlib", "stored"})
        for (const std::string best : {"", "--best "}) {
            // The name holds the method but not --best, so the second run of each method replaces
            // the first. The files looked at after the loops are therefore those of --best.
            const std::string gct = d.File("p_" + method + ".gct"), png = d.File("p_" + method + ".png");
            const ToolRun r = Qmotool("pack " + best + "--method " + method + " " + d.File("game.png") + " " + gct, d);
            ASSERT_EQ(r.status, 0) << method << r.err;
            EXPECT_EQ(r.err, "");
            ASSERT_EQ(Qmotool("texture " + gct + " " + png, d).status, 0) << method;
            EXPECT_EQ(Pixels(png), original) << method << " " << best;
        }
    const Bytes lz = ReadBytes(d.File("p_lz.gct"));
    // Stops here if the file is too short for the fixed offsets read below.
    ASSERT_GT(lz.size(), 28u);
    EXPECT_EQ(std::string(lz.begin(), lz.begin() + 8), "CRGB____");
    // Width and height are little-endian: 64 is stored as 40 00 at byte 8, and 32 as 20 00 at byte
    // 12.
    EXPECT_EQ(lz[8] | lz[9] << 8, 64);
    EXPECT_EQ(lz[12] | lz[13] << 8, 32);
    EXPECT_EQ(lz[17], 0xCC);
    EXPECT_EQ(lz[18], 0xCC);
    // The byte at 18 tells the methods apart: 0xDD for zlib where lz has 0xCC.
    EXPECT_EQ(ReadBytes(d.File("p_zlib.gct"))[18], 0xDD);
}

TEST(Qmotool, PackRefusesWhatTheViewerCannotShowAndWritesNothing) {
    TempDir d;
    // Each size breaks one rule and keeps the other. 512 x 256 has rows of 1536 bytes, a multiple
    // of 4, but 393216 bytes in total; 5 x 4 is tiny, but its rows are 15 bytes.
    const struct { int w, h; const char* says; } cases[] = {
        {512, 256, "more than the viewer's texture slot holds (202800 bytes"},
        {5, 4, "rows of 5 pixels are 15 bytes, not a multiple of 4"},
    };
    for (const auto& c : cases) {
        QImage img(c.w, c.h, QImage::Format_RGB888);
        img.fill(Qt::red);
        const std::string in = d.File("in.png"), out = d.File("out.gct");
        ASSERT_TRUE(img.save(QString::fromStdString(in)));
        const ToolRun r = Qmotool("pack " + in + " " + out, d);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(in + ": "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // The output has the same name in both rounds, so a file left by the first would also fail
        // the second.
        EXPECT_FALSE(QFile::exists(QString::fromStdString(out)));
    }
    // These names are not files in the folder. The mistakes are in the options or the number of
    // names, and have to be found before anything is opened.
    const struct { std::string args, says; } usage[] = {
        {"pack --method lzma a.png b.gct", "qmotool: --method wants lz, zlib or stored, not 'lzma'"},
        {"pack a.png", "qmotool: pack needs IN.png and OUT.gct"},
        {"pack --all in", "qmotool: pack --all needs IN_DIR and OUT_DIR"},
        {"pack -j 2 a.png b.gct", "qmotool: -j belongs to pack --all"},
        {"pack --all -j 0 in out", "qmotool: -j wants a number of jobs from 1 up, not '0'"},
        {"pack --all --jobs= in out", "qmotool: -j wants a number of jobs from 1 up, not ''"},
        {"pack --all -j", "qmotool: -j needs a number of jobs"},
        {"pack --fast a.png b.gct", "qmotool: unknown option --fast"},
        {"pack a.png --method", "qmotool: --method needs lz, zlib or stored"},
    };
    for (const auto& c : usage) {
        const ToolRun r = Qmotool(c.args, d);
        EXPECT_EQ(r.status, 2) << c.args;
        // The usage text follows the problem, so the first line alone is compared.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.says) << c.args;
    }
    // Every spelling of the job count gets past the options to the missing folder.
    for (const std::string jobs : {"-j 2", "-j2", "-j=2", "--jobs 2", "--jobs=2"}) {
        const ToolRun r = Qmotool("pack --all " + jobs + " " + d.File("none") + " " + d.File("out"), d);
        EXPECT_EQ(r.status, 1) << jobs;
        EXPECT_EQ(r.err, d.File("none") + ": no such directory\n") << jobs;
    }
    // A file that is missing and one that is there but holds no image get different messages.
    EXPECT_EQ(Qmotool("pack " + d.File("none.png") + " " + d.File("x.gct"), d).err, "File not found\n");
    WriteFile(d.File("text.png"), Bytes {'h', 'i'});
    EXPECT_EQ(Qmotool("pack " + d.File("text.png") + " " + d.File("x.gct"), d).err,
              d.File("text.png") + ": not a readable image\n");
    // A 4 x 4 image has rows of 12 bytes and passes the checks on size, so the missing output
    // folder is the one thing left to fail.
    QImage good(4, 4, QImage::Format_RGB888);
    good.fill(Qt::blue);
    ASSERT_TRUE(good.save(QString::fromStdString(d.File("good.png"))));
    const ToolRun unwritable = Qmotool("pack " + d.File("good.png") + " " + d.File("nodir/x.gct"), d);
    EXPECT_EQ(unwritable.status, 1);
    // rfind from position 0 tests for a prefix. The reason after it is left open.
    EXPECT_EQ(unwritable.err.rfind("Cannot write " + d.File("nodir/x.gct") + ": ", 0), 0u) << unwritable.err;
}

TEST(Qmotool, NoCommandWritesOverItsInput) {
    // Run inside the game's own folders, a slip of the tongue must not cost the original.
    testutil::PictureGame game;
    QImage img(4, 4, QImage::Format_RGB888);
    img.fill(qRgb(5, 6, 7));
    ASSERT_TRUE(img.save(QString::fromStdString(game.File("wood.png"))));
    const std::string gct = game.File("mat/00022000.gct"), model = game.File("multi.qmo");
    // The originals are kept in memory before the first command runs. A refusal that came after
    // the file was opened for writing would print the right message and still lose the content.
    const Bytes gctBefore = ReadBytes(gct), pngBefore = ReadBytes(game.File("wood.png")), modelBefore = ReadBytes(model);
    const struct { std::string args, in, out; } cases[] = {
        {"pack ", game.File("wood.png"), game.File("wood.png")},
        {"pack ", game.File("wood.png"), game.File("./WOOD.png")},  // another spelling of the same file
        {"texture ", gct, gct},
#ifdef QMOTOOL_PICTURES
        {"render ", model, model},
        {"thumbnail ", gct, gct},
#endif
    };
    for (const auto& c : cases) {
        const ToolRun r = Qmotool(c.args + c.in + " " + c.out, game);
        EXPECT_EQ(r.status, 1) << c.args;
        // Both names appear as they were typed, although the comparison of files sees through "./"
        // and upper case.
        EXPECT_EQ(r.err, "Refusing to overwrite the input " + c.in + " with " + c.out + "\n") << c.args;
    }
    EXPECT_EQ(ReadBytes(gct), gctBefore);
    EXPECT_EQ(ReadBytes(game.File("wood.png")), pngBefore);
    EXPECT_EQ(ReadBytes(model), modelBefore);
}

TEST(Qmotool, PackDropsAlphaWithAWarning) {
    TempDir d;
    QImage img(4, 4, QImage::Format_ARGB32);
    // The image has an alpha channel but no transparent pixel, and that must not raise the
    // warning: the pixels' values decide, not the format.
    img.fill(qRgba(10, 20, 30, 255));
    ASSERT_TRUE(img.save(QString::fromStdString(d.File("opaque.png"))));
    EXPECT_EQ(Qmotool("pack " + d.File("opaque.png") + " " + d.File("o.gct"), d).err, "");
    // A single translucent pixel is enough for the warning, which does not turn the status into a
    // failure.
    img.setPixel(1, 1, qRgba(10, 20, 30, 100));
    ASSERT_TRUE(img.save(QString::fromStdString(d.File("alpha.png"))));
    const ToolRun r = Qmotool("pack " + d.File("alpha.png") + " " + d.File("a.gct"), d);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "warning: " + d.File("alpha.png") + ": transparency dropped (the texture has no alpha)\n");
    ASSERT_EQ(Qmotool("texture " + d.File("a.gct") + " " + d.File("a.png"), d).status, 0);
    // Read away from the changed pixel at (1, 1), so the expected colour does not depend on what
    // becomes of a translucent one.
    EXPECT_EQ(Pixels(d.File("a.png")).pixel(2, 2), qRgb(10, 20, 30));
}

TEST(Qmotool, PackAllPacksEveryImageAndCountsTheFailures) {
    TempDir d;
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(d.File("in"))));
    QImage good(8, 8, QImage::Format_RGB888);
    good.fill(qRgb(1, 2, 3));
    ASSERT_TRUE(good.save(QString::fromStdString(d.File("in/00022000.png")), "PNG"));
    ASSERT_TRUE(good.save(QString::fromStdString(d.File("in/WOOD.PNG")), "PNG"));
    // Rows of 6 * 3 = 18 bytes are not a multiple of 4, so this readable image fails at packing,
    // while the next one fails at reading.
    QImage(6, 2, QImage::Format_RGB888).save(QString::fromStdString(d.File("in/skewed.png")), "PNG");
    WriteFile(d.File("in/broken.png"), Bytes {0x89, 'P', 'N', 'G', 1, 2, 3});
    // Passed over without being counted: five files are in the folder, and the total below speaks
    // of four.
    WriteFile(d.File("in/notes.txt"), Bytes {'x'});
    const ToolRun r = Qmotool("pack --all -j 3 " + d.File("in") + " " + d.File("packed"), d);
    // One bad image is enough for status 1, yet the good ones are still packed.
    EXPECT_EQ(r.status, 1) << r.err;
    // The messages are searched for one by one, so the order in which three jobs finish does not
    // matter.
    EXPECT_NE(r.err.find("2 packed, 2 failed\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("broken.png: not a readable image"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("skewed.png: rows of 6 pixels"), std::string::npos) << r.err;
    const QStringList written = QDir(QString::fromStdString(d.File("packed"))).entryList(QDir::Files);
    EXPECT_EQ(written, (QStringList {"00022000.gct", "WOOD.gct"}));  // nothing half-written beside them
    ASSERT_EQ(Qmotool("texture " + d.File("packed/WOOD.gct") + " " + d.File("w.png"), d).status, 0);
    // The image was made in the format Pixels() returns, so it can be compared as it is.
    EXPECT_EQ(Pixels(d.File("w.png")), good);
    const ToolRun none = Qmotool("pack --all " + d.File("nothere") + " " + d.File("made"), d);
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, d.File("nothere") + ": no such directory\n");
    // The missing input folder is noticed before the output folder is created.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(d.File("made"))));
}

TEST(Qmotool, APackedTextureIsWhatTheViewerDraws) {
    QMO_SKIP_WITHOUT_PICTURES();
    // The modder's round: a texture out as PNG, painted over, packed back; the viewer's
    // own picture (qmotool render) then shows the new paint where the old texture was.
    testutil::PictureGame game;
    const std::string gct = game.File("mat/00022000.gct");
    // Both pictures use the same model and turn, so a pixel that differs between them comes from
    // the texture.
    const std::string render = "render --turn 30,40,0 " + game.File("multi.qmo") + " ";
    ASSERT_EQ(Qmotool(render + game.File("before.png"), game).status, 0);
    ASSERT_EQ(Qmotool("texture " + gct + " " + game.File("t.png"), game).status, 0);
    QImage painted = Pixels(game.File("t.png"));
    painted.fill(qRgb(255, 0, 0));
    ASSERT_TRUE(painted.save(QString::fromStdString(game.File("t.png"))));
    // Writes over the game's own texture, which is allowed because the input is another file. The
    // second render then finds the new one under the old name.
    ASSERT_EQ(Qmotool("pack " + game.File("t.png") + " " + gct, game).status, 0);
    ASSERT_EQ(Qmotool(render + game.File("after.png"), game).status, 0);
    const QImage before = Pixels(game.File("before.png")), after = Pixels(game.File("after.png"));
    int changed = 0, red = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x) {
            const QRgb a = after.pixel(x, y);
            if (a == before.pixel(x, y)) continue;
            ++changed;
            // Adds 1 for a pixel that is purely red. Shading may darken the paint, so red need not
            // be 255, but green and blue must stay 0.
            red += qRed(a) > 100 && qGreen(a) == 0 && qBlue(a) == 0;
        }
    // Without a least number of changed pixels, a render that ignored the new texture would pass
    // the next check with 0 == 0.
    EXPECT_GT(changed, 2000);
    EXPECT_EQ(red, changed) << "every pixel that changed is the new paint";
}
