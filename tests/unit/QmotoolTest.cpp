#include "TestUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/wait.h>

using namespace fixtures;
using testutil::TempDir;

namespace {
struct ToolRun {
    int status;
    std::string out, err;
};
ToolRun Qmotool(const std::string& args, const TempDir& d) {
    const std::string cmd = std::string(QMOTOOL_PATH) + " " + args + " >" + d.File("out") + " 2>" + d.File("err");
    const int rc = std::system(cmd.c_str());
    return {WEXITSTATUS(rc), testutil::ReadText(d.File("out")), testutil::ReadText(d.File("err"))};
}
}  // namespace

TEST(Qmotool, InfoPrintsTheAccountLineByLine) {
    TempDir d;
    Model m;
    m.publicMaterials = {"hull"};
    m.objects = {CubeObject("box", 1, 1)};
    WriteFile(d.File("box.qmo"), WriteModel(m));
    const ToolRun r = Qmotool("info --starting-mat 7 " + d.File("box.qmo"), d);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.substr(0, r.out.find("Object[0]")),
              "\nLoading mesh " + d.File("box.qmo") + "...\nPolygonObjects: 1\n1 public materials\n"
              "Material #0: FN = \"hull.lif\", MAT = \"00000007.mat\"\n");
    EXPECT_NE(r.out.find("\ndone - VERT: 8, VTNM: 6, FVRT: 36, FACE: 12\n"), std::string::npos);
}

TEST(Qmotool, InfoReportsTheErrorAfterTheLinesWritten) {
    TempDir d;
    WriteFile(d.File("cut.qmo"), Bytes(30, 0));
    const ToolRun r = Qmotool("info " + d.File("cut.qmo"), d);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "\nLoading mesh " + d.File("cut.qmo") + "...\n");
    EXPECT_EQ(r.err, "Read beyond end of file\n");
    EXPECT_EQ(Qmotool("info " + d.File("none.qmo"), d).err, "File not found\n");
    EXPECT_EQ(Qmotool("--help", d).status, 0);
    EXPECT_EQ(Qmotool("info", d).status, 2);
}

#include <QImage>

TEST(Qmotool, TextureWritesEveryKindAsPng) {
    TempDir d;
    const Bytes img = GradientImage(16, 8, true);
    for (const auto& [name, block] : std::vector<std::pair<std::string, Bytes>> {
             {"lz", LzChunkedBlock(img, 100)}, {"zlib", ZlibBlock(img)}, {"stored", StoredWholeBlock(img)}}) {
        WriteFile(d.File(name + ".gct"), GctFile(16, 8, block));
        const ToolRun r = Qmotool("texture " + d.File(name + ".gct") + " " + d.File(name + ".png"), d);
        EXPECT_EQ(r.status, 0) << name << r.err;
        QImage png(QString::fromStdString(d.File(name + ".png")));
        ASSERT_EQ(png.width(), 16) << name;
        ASSERT_EQ(png.height(), 8) << name;
        const QRgb p = png.pixel(5, 3);
        const uint8_t* want = &img[(3 * 16 + 5) * 3];
        EXPECT_EQ(qRed(p), want[0]) << name;
        EXPECT_EQ(qGreen(p), want[1]) << name;
        EXPECT_EQ(qBlue(p), want[2]) << name;
    }
}

TEST(Qmotool, TextureReportsAWrongMagicAndGoesOnButFailsOnErrors) {
    TempDir d;
    WriteFile(d.File("m.gct"), GctFile(4, 4, StoredWholeBlock(SolidImage(4, 4, 9, 9, 9)), "CRGX____"));
    ToolRun r = Qmotool("texture " + d.File("m.gct") + " " + d.File("m.png"), d);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "LoadCompressedTextures (" + d.File("m.gct") + "): Invalid format: CRGX____\n");
    Bytes bad = GctFile(4, 4, StoredWholeBlock(SolidImage(4, 4, 9, 9, 9)));
    bad[17] = 0x50;
    bad[18] = 0x4B;
    WriteFile(d.File("k.gct"), bad);
    r = Qmotool("texture " + d.File("k.gct") + " " + d.File("k.png"), d);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "_BlockRead: Unknown format (504B)\n");
    WriteFile(d.File("big.gct"), GctFile(512, 256, StoredWholeBlock({1, 2, 3})));
    EXPECT_EQ(Qmotool("texture " + d.File("big.gct") + " " + d.File("big.png"), d).status, 1);
}
