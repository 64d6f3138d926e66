// qmotool's QtGui part is a module of its own: the commands that need no QtGui run
// without it, those that do say it cannot be loaded.
#include "TestUtil.h"
#include "Version.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <zlib.h>

#include <filesystem>
#include <string>
#include <vector>

using testutil::TempDir;

namespace {

struct AloneRun {
    int status;
    std::string err;
};

AloneRun Alone(const TempDir& d, const std::string& args) {
    const int status = testutil::RunShell("cd " + d.Path() + " && ./alone/qmotool " + args + " >out 2>err </dev/null");
    return {status, testutil::ReadText(d.File("err"))};
}

const std::string kGame = std::string(SAMPLE_GAME_DIR) + "/";

}  // namespace

TEST(QmotoolModule, WithoutItOnlyTheCommandsThatNeedQtGuiFail) {
    TempDir d;
    std::filesystem::create_directory(d.File("alone"));
    std::filesystem::copy_file(QMOTOOL_PATH, d.File("alone/qmotool"));
    // The textures are ".gct" files: nothing of QtGui is needed, and the file is the one
    // qmotool writes with its module beside it.
    for (const std::string& args : {"info " + kGame + "airship.qmo", "texture " + kGame + "mat/00022000.gct t.png",
                                    "export " + kGame + "airship.qmo a.glb"})
        EXPECT_EQ(Alone(d, args).status, 0) << args << ": " << Alone(d, args).err;
    ASSERT_EQ(testutil::RunShell(std::string(QMOTOOL_PATH) + " export " + kGame + "airship.qmo " + d.File("b.glb") +
                                 " 2>/dev/null"),
              0);
    EXPECT_EQ(testutil::ReadText(d.File("a.glb")), testutil::ReadText(d.File("b.glb")));

    const std::string missing = "qmotool cannot load its QtGui module: neither " + d.File("alone/qmotool-gui.so") +
                                " nor " + d.File("lib/");
    const std::vector<std::string> needQtGui = {"export " + kGame + "flag.qmo f.glb", "pack t.png t.gct",
#ifdef QMOTOOL_PICTURES
                                                "render " + kGame + "airship.qmo r.png",
                                                "thumbnail " + kGame + "mat/00022000.gct s.png",
#endif
    };
    for (const std::string& args : needQtGui) {
        const AloneRun r = Alone(d, args);
        EXPECT_EQ(r.status, 1) << args;
        EXPECT_EQ(r.err.substr(0, missing.size()), missing) << args;
        EXPECT_TRUE(r.err.ends_with("/qmoview/qmotool-gui.so exists\n")) << args << ": " << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(d.File("f.glb")));
    EXPECT_FALSE(std::filesystem::exists(d.File("t.gct")));

    // A file of that name that is no library: the loader's reason; a library without
    // this build's entry: said so.
    const std::string module = d.File("alone/qmotool-gui.so");
    testutil::RunShell("echo no module >" + module);
    AloneRun r = Alone(d, "export " + kGame + "flag.qmo f.glb");
    EXPECT_EQ(r.status, 1);
    const std::string broken = "qmotool cannot load its QtGui module: " + module + ": ";
    EXPECT_EQ(r.err.substr(0, broken.size()), broken) << r.err;
    Dl_info zlib {};  // any library without the entry (zlib: harmless loaded twice)
    ASSERT_NE(::dladdr(reinterpret_cast<void*>(&::zlibVersion), &zlib), 0);
    std::filesystem::copy_file(zlib.dli_fname, module, std::filesystem::copy_options::overwrite_existing);
    r = Alone(d, "export " + kGame + "flag.qmo f.glb");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "qmotool cannot load its QtGui module: " + module + " is not the module of qmotool " +
                         qmo::kProgramVersion + "\n");
}
