// qmotool's QtGui and GL parts are modules of their own: the commands that need
// neither run without them, those that do say which cannot be loaded.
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

// Mesa's driver is unloaded at exit, so LeakSanitizer cannot tell what it keeps from a
// leak of ours: a run that draws goes unchecked, as the GL tests do.
const std::string kDraws = "ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" ";

AloneRun Alone(const TempDir& d, const std::string& args, bool draws = false) {
    const int status = testutil::RunShell("cd " + d.Path() + " && " + (draws ? kDraws : "") + "./alone/qmotool " + args +
                                          " >out 2>err </dev/null");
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

    const auto missing = [&](const char* kind, const char* name) {
        return "qmotool cannot load its " + std::string(kind) + " module: neither " + d.File("alone/") + name +
               " nor " + d.File("lib/");
    };
    struct Needs {
        std::string args;
        const char* kind;
        const char* module;
    };
    const std::vector<Needs> needModules = {
        {"export " + kGame + "flag.qmo f.glb", "QtGui", "qmotool-gui.so"},
        {"pack t.png t.gct", "QtGui", "qmotool-gui.so"},
#ifdef QMOTOOL_PICTURES
        {"render " + kGame + "airship.qmo r.png", "GL", "qmotool-gl.so"},
        {"thumbnail " + kGame + "mat/00022000.gct s.png", "QtGui", "qmotool-gui.so"},
#endif
    };
    for (const Needs& n : needModules) {
        const AloneRun r = Alone(d, n.args);
        const std::string start = missing(n.kind, n.module);
        EXPECT_EQ(r.status, 1) << n.args;
        EXPECT_EQ(r.err.substr(0, start.size()), start) << n.args;
        EXPECT_TRUE(r.err.ends_with("/qmoview/" + std::string(n.module) + " exists\n")) << n.args << ": " << r.err;
    }
#ifdef QMOTOOL_PICTURES
    // The GL module alone draws a model of ".gct" textures, the same picture; one whose
    // texture is a ".bmp" needs the QtGui module as well.
    std::filesystem::copy_file(std::filesystem::path(QMOTOOL_PATH).parent_path() / "qmotool-gl.so",
                               d.File("alone/qmotool-gl.so"));
    const AloneRun drawn = Alone(d, "render " + kGame + "airship.qmo r.png", true);
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    ASSERT_EQ(testutil::RunShell(kDraws + QMOTOOL_PATH + " render " + kGame + "airship.qmo " + d.File("r2.png")), 0);
    EXPECT_EQ(testutil::ReadText(d.File("r.png")), testutil::ReadText(d.File("r2.png")));
    const AloneRun bitmap = Alone(d, "render " + kGame + "flag.qmo b.png", true);
    EXPECT_EQ(bitmap.status, 1);
    const std::string texture = "Cannot read the texture " + kGame + "mat/00022007.bmp: " +
                                missing("QtGui", "qmotool-gui.so");
    EXPECT_EQ(bitmap.err.substr(0, texture.size()), texture) << bitmap.err;
    EXPECT_FALSE(std::filesystem::exists(d.File("b.png")));
#endif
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
