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
