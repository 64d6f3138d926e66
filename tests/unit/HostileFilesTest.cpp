// qmotool among odd files: pipes, devices, links, directories, names that are not
// UTF-8, folders in another case, full disks and batches whose outputs collide.
#include "TestUtil.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

#include <filesystem>

using namespace fixtures;
using testutil::TempDir;
using testutil::ToolRun;

namespace fs = std::filesystem;

namespace {

// `dir` is handed on for the runs that give a path relative to the game folder; the other tests
// pass full paths and leave it empty.
ToolRun Qmotool(const std::vector<std::string>& args, const TempDir& scratch, const std::string& dir = {}) {
    return testutil::RunQmotool(args, scratch.Path(), {}, 60, dir);
}

// A game folder: a textured box, its texture and a PNG to pack.
void WriteGame(const std::string& dir) {
    // Creates `dir` itself as well, so callers may name a folder that does not exist yet.
    fs::create_directories(dir + "/mat");
    Model m;
    m.objects = {CubeObject("box", 1, 1)};
    WriteFile(dir + "/box.qmo", WriteModel(m));
    WriteFile(dir + "/mat/00022000.gct", GctFile(4, 4, StoredWholeBlock(SolidImage(4, 4, 200, 10, 10))));
    QImage png(4, 4, QImage::Format_RGB888);
    png.fill(QColor(1, 2, 3));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    png.save(&buffer, "PNG");
    WriteFile(dir + "/wood.png", Bytes(bytes.begin(), bytes.end()));
    const std::string obj = "o tri\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    WriteFile(dir + "/tri.obj", Bytes(obj.begin(), obj.end()));
}

// Whether this build's qmotool has the command: render and thumbnail need GL.
bool Built(const std::string& command) {
#ifdef QMOTOOL_PICTURES
    // Keeps the parameter used in the build where the answer doesn't depend on it.
    static_cast<void>(command);
    return true;
#else
    return command != "render" && command != "thumbnail";
#endif
}

// Each command that writes a file, writing `out`, with inputs from the game folder.
std::vector<std::vector<std::string>> Writers(const std::string& game, const std::string& out) {
    // `out` goes to each command unchanged, so the image commands also get names ending in .glb.
    // The tests here look at how the output path is treated, not at whether its extension suits
    // the command.
    std::vector<std::vector<std::string>> runs {{"texture", game + "/mat/00022000.gct", out},
                                                {"pack", game + "/wood.png", out},
                                                {"thumbnail", game + "/mat/00022000.gct", out},
                                                {"render", game + "/box.qmo", out},
                                                {"export", game + "/box.qmo", out},
                                                {"import", game + "/tri.obj", out}};
    std::erase_if(runs, [](const std::vector<std::string>& args) { return !Built(args[0]); });
    return runs;
}

// Whether the directory holds an entry of exactly this name.
bool Lists(const std::string& dir, const std::string& name) {
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string() == name) return true;
    return false;
}

bool IsPng(const std::string& path) {
    // The size is tested before the bytes are indexed, so an empty or very short file gives false.
    // The signature's letters start at index 1, after a first byte that is not text.
    const Bytes b = ReadFile(path);
    return b.size() > 8 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G';
}

}  // namespace

TEST(HostileFiles, AnOutputThatIsNotARegularFileIsRefusedAndLeftAsItWas) {
    TempDir d, scratch;
    WriteGame(d.Path());
    fs::create_directory(d.File("dir.glb"));
    // `kind` is the wording expected in the brackets of the error message.
    struct Case {
        std::string out, kind;
        bool isLink;
    };
    std::vector<Case> cases {{d.File("dir.glb"), "a directory", false}};
#ifndef _WIN32  // named pipes, devices and links are POSIX's here
    // Opening a pipe for writing normally waits for a reader, and none ever comes here, so a
    // command that simply opened its output would hang instead of failing.
    ASSERT_EQ(::mkfifo(d.File("pipe.glb").c_str(), 0600), 0);
    fs::create_symlink(d.File("pipe.glb"), d.File("pipelink.glb"));
    // Making a device node needs root, so that case is added only then; an ordinary user still
    // runs the directory and pipe cases.
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::mknod(d.File("null.glb").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    }
    cases.insert(cases.begin(),
                 {{d.File("pipe.glb"), "a named pipe", false}, {d.File("pipelink.glb"), "a named pipe", true}});
    if (root) cases.push_back({d.File("null.glb"), "a device", false});
#endif
    for (const Case& c : cases) {
        // symlink_status does not follow links: for pipelink.glb the type recorded is the link's
        // own, so replacing the link with a regular file would be noticed as well.
        const auto before = fs::symlink_status(c.out).type();
        for (const auto& args : Writers(d.Path(), c.out)) {
            SCOPED_TRACE(args[0] + " " + c.out);
            const ToolRun r = Qmotool(args, scratch);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, "Cannot write " + c.out + ": not a regular file (" + c.kind + ")\n");
            EXPECT_EQ(fs::symlink_status(c.out).type(), before);
        }
    }
    // rfind with position 0 can match only at the start of the name, so 0 means that the name
    // begins with the prefix. A refused run must not leave a staging entry beside the output
    // either.
    for (const auto& e : fs::directory_iterator(d.Path()))
        EXPECT_NE(e.path().filename().string().rfind(".qmotool-", 0), 0u) << e.path();
}

TEST(HostileFiles, ALinkToARegularFileIsWrittenThroughAndStaysALink) {
    QMO_SKIP_ON_WINDOWS("symbolic links");
#ifndef _WIN32
    TempDir d, scratch;
    WriteGame(d.Path());
    fs::create_directory(d.File("real"));
    for (const auto& args : Writers(d.Path(), d.File("link.glb"))) {
        SCOPED_TRACE(args[0]);
        // The target is reset to three bytes for each command, so that the size check below can't
        // be met by what the previous command wrote.
        WriteFile(d.File("real/target.glb"), Bytes {'o', 'l', 'd'});
        fs::remove(d.File("link.glb"));
        // The link's text is relative, so it resolves against the folder holding the link and not
        // against the tool's working directory.
        fs::create_symlink("real/target.glb", d.File("link.glb"));
        const ToolRun r = Qmotool(args, scratch);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(fs::is_symlink(d.File("link.glb")));
        EXPECT_GT(fs::file_size(d.File("real/target.glb")), 3u);
    }
#endif
}

TEST(HostileFiles, AnInputThatIsNotARegularFileIsRefusedAtOnce) {
    TempDir d, scratch;
    WriteGame(d.Path());
    struct Kind {
        std::string name, kind;
    };
#ifdef _WIN32  // named pipes and devices are POSIX's here
    const std::vector<Kind> kinds {{"dir", "a directory"}};
#else
    const std::vector<Kind> kinds {{"fifo", "a named pipe"}, {"random", "a device"}, {"dir", "a directory"}};
#endif
    // Every kind is made under all four extensions first, because the commands below each expect
    // their own type of input file.
    for (const Kind& k : kinds) {
        for (const char* ext : {".qmo", ".gct", ".png", ".glb"}) {
            const std::string p = d.File(k.name + ext);
#ifndef _WIN32
            // Without a writer, opening this pipe for reading would normally block, so the refusal
            // has to come from looking at the file's type first.
            if (k.name == "fifo") {
                ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
            }
            // Reading this device to its end would never finish. It is reached through a link, so
            // the type that counts is that of the link's target.
            if (k.name == "random") fs::create_symlink("/dev/urandom", p);
#endif
            if (k.name == "dir") fs::create_directory(p);
        }
        const std::string model = d.File(k.name + ".qmo"), gct = d.File(k.name + ".gct"), png = d.File(k.name + ".png");
        // Each entry pairs the arguments with the path the error must name. In the last one
        // tri.obj is a good input and only the template is at fault, so the message has to name
        // the template.
        const std::vector<std::pair<std::vector<std::string>, std::string>> runs {
            {{"info", model}, model},
            {{"texture", gct, d.File("o.png")}, gct},
            {{"pack", png, d.File("o.gct")}, png},
            {{"thumbnail", model, d.File("o.png")}, model},
            {{"thumbnail", gct, d.File("o.png")}, gct},
            {{"render", model, d.File("o.png")}, model},
            {{"export", model, d.File("o.glb")}, model},
            {{"import", d.File(k.name + ".glb"), d.File("o.qmo")}, d.File(k.name + ".glb")},
            {{"import", "--template", model, d.File("tri.obj"), d.File("o.qmo")}, model}};
        for (const auto& [args, input] : runs) {
            if (!Built(args[0])) continue;
            SCOPED_TRACE(args[0] + " " + input);
            const ToolRun r = Qmotool(args, scratch);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, "Cannot read " + input + ": not a regular file (" + k.kind + ")\n");
        }
    }
    // These two names are the outputs of several commands above, so one check after the loop
    // covers them all.
    EXPECT_FALSE(fs::exists(d.File("o.png")));
    EXPECT_FALSE(fs::exists(d.File("o.qmo")));
}

TEST(HostileFiles, NamesThatAreNotUtf8AreTheBytesGiven) {
    QMO_SKIP_ON_WINDOWS("names that are not UTF-8 (Windows names are UTF-16)");
    TempDir d, scratch;
    // The byte 0xFF never occurs in valid UTF-8, so any step that turns the path into text and
    // back would change it.
    const std::string game = d.File("game\xff");
    WriteGame(game);
    // The input's name is what the byte 0xFF would turn into as text.
    const std::string replaced = game + "/tex\xef\xbf\xbd.gct", raw = game + "/tex\xff.gct";
    fs::copy_file(game + "/mat/00022000.gct", replaced);
    const Bytes input = ReadFile(replaced);
    // If the output name were converted to text, it would become the input's name, and the run
    // would refuse or overwrite its own input. Hence the checks that the input kept its bytes and
    // that the raw name holds a picture.
    ToolRun r = Qmotool({"texture", replaced, raw}, scratch);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(replaced), input);
    EXPECT_TRUE(IsPng(raw));

    // This export writes a second file whose name is derived from the first, so the odd byte has
    // to survive in both.
    r = Qmotool({"export", game + "/box.qmo", game + "/x\xff.gltf"}, scratch);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(game + "/x\xff.gltf"));
    EXPECT_TRUE(fs::exists(game + "/x\xff.bin"));
    EXPECT_FALSE(fs::exists(game + "/x\xef\xbf\xbd.gltf"));

    // The textures of a model in a folder so named are found: the picture is the one
    // a plain folder gives, which differs from the one without its texture.
    const std::string plain = d.File("plain");
    WriteGame(plain);
    if (Built("render")) {
        for (const std::string& dir : {game, plain}) {
            r = Qmotool({"render", "--size", "32", dir + "/box.qmo", dir + "/r.png"}, scratch);
            EXPECT_EQ(r.status, 0) << r.err;
        }
        EXPECT_EQ(ReadFile(game + "/r.png"), ReadFile(plain + "/r.png"));
        // The control for the comparison above: two pictures would also be equal if neither
        // folder's texture had been found. Drawing the plain folder again without its texture must
        // therefore give other bytes.
        fs::remove(plain + "/mat/00022000.gct");
        r = Qmotool({"render", "--size", "32", plain + "/box.qmo", plain + "/r.png"}, scratch);
        EXPECT_NE(ReadFile(game + "/r.png"), ReadFile(plain + "/r.png"));
    }

    fs::copy_file(game + "/wood.png", game + "/img\xff.png");
    r = Qmotool({"pack", game + "/img\xff.png", game + "/img\xff.gct"}, scratch);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(game + "/img\xff.gct"));
}

TEST(HostileFiles, TheInputIsKnownByItsFileNotItsName) {
    TempDir d, scratch;
    WriteGame(d.Path());
    const std::string gct = d.File("mat/00022000.gct"), other = d.File("hard.png");
    // A hard link is a second name for the same file, here even with another folder and extension.
    // Comparing path strings would miss it, and writing to it in place would destroy the input.
    fs::create_hard_link(gct, other);
    const Bytes before = ReadFile(gct);
    const ToolRun r = Qmotool({"texture", gct, other}, scratch);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Refusing to overwrite the input " + gct + " with " + other + "\n");
    EXPECT_EQ(ReadFile(gct), before);
}

TEST(HostileFiles, OutputFoldersAndFilesInAnotherCaseAreTheOnesWritten) {
    TempDir d, scratch;
    WriteGame(d.Path());
    fs::create_directory(d.File("OUT"));
    for (const auto& args : Writers(d.Path(), "out/result.glb")) {
        SCOPED_TRACE(args[0]);
        // Written afresh for each command, so a size above 3 shows that this run replaced the
        // content of the upper-case file.
        WriteFile(d.File("OUT/RESULT.GLB"), Bytes {'o', 'l', 'd'});
        // Relative to the game folder, as in the README's recipe.
        const ToolRun run = Qmotool(args, scratch, d.Path());
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_GT(fs::file_size(d.File("OUT/RESULT.GLB")), 3u);
        // By the names listed: a file system that ignores case finds "out" too.
        EXPECT_FALSE(Lists(d.Path(), "out"));
        EXPECT_FALSE(Lists(d.File("OUT"), "result.glb"));
    }
    // The recipe itself: a texture packed into a game's upper-case MAT folder.
    fs::rename(d.File("mat"), d.File("MAT"));
    // The output file does not exist yet, so only the folder part, mat against MAT, has an
    // existing entry to match.
    const ToolRun r = Qmotool({"pack", d.File("wood.png"), d.File("mat/00022005.gct")}, scratch);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(d.File("MAT/00022005.gct")));
}

TEST(HostileFiles, TwoInputsOfABatchWithOneOutputFailTheSecond) {
    QMO_SKIP_ON_WINDOWS("two names that differ only in case");
    TempDir d, scratch;
    WriteGame(d.Path());
    // 'Q' sorts before 'q', so box.QMO comes first and takes out/box.glb; box.qmo maps to the same
    // output and fails. One job (-j 1) keeps the report lines in that order, which the comparison
    // of the whole text relies on.
    fs::copy_file(d.File("box.qmo"), d.File("box.QMO"));
    ToolRun r = Qmotool({"export", "--all", "-j", "1", d.Path(), d.File("out")}, scratch);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "ok box.QMO -> " + d.File("out/box.glb") + "\nfailed box.qmo: " + d.File("out/box.glb") +
                         " is the output of box.QMO already\n1 exported, 1 failed\n");
    fs::create_directory(d.File("pngs"));
    fs::copy_file(d.File("wood.png"), d.File("pngs/wood.png"));
    // Here the outputs differ in case, WOOD.gct and wood.gct, and must still count as one file.
    fs::copy_file(d.File("wood.png"), d.File("pngs/WOOD.PNG"));
    r = Qmotool({"pack", "--all", "-j", "1", d.File("pngs"), d.File("packed")}, scratch);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "ok WOOD.PNG -> " + d.File("packed/WOOD.gct") + "\nfailed wood.png: " + d.File("packed/wood.gct") +
                         " is the output of WOOD.PNG already\n1 packed, 1 failed\n");
}

TEST(HostileFiles, AModelWithNoFaceToDrawIsNotExported) {
    TempDir d, scratch;
    // A default Model has no objects, so it can be written and read but offers nothing to draw.
    WriteFile(d.File("empty.qmo"), WriteModel(Model {}));
    for (const char* ext : {".glb", ".gltf", ".obj"}) {
        const ToolRun r = Qmotool({"export", d.File("empty.qmo"), d.File(std::string("e") + ext)}, scratch);
        EXPECT_EQ(r.status, 1) << ext;
        EXPECT_EQ(r.err, d.File("empty.qmo") + ": no face to draw, nothing to export\n") << ext;
        EXPECT_FALSE(fs::exists(d.File(std::string("e") + ext))) << ext;
    }
    // The folder holds only this model, so the batch totals are fixed: none exported and one
    // failed, with the exit status of a failure.
    const ToolRun r = Qmotool({"export", "--all", d.Path(), d.File("out")}, scratch);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("0 exported, 1 failed"), std::string::npos) << r.err;
}

TEST(HostileFiles, AFullDiskKeepsTheEarlierExportWholeAndSaysDiskFull) {
    QMO_SKIP_ON_WINDOWS("a small tmpfs for a full disk");
#ifndef _WIN32
    // This check stands before any folder is made or mounted, so a run without root leaves nothing
    // behind.
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    TempDir d, scratch;
    WriteGame(d.Path());
    fs::create_directory(d.File("small"));
    ASSERT_EQ(::mount("tmpfs", d.File("small").c_str(), "tmpfs", 0, "size=96k"), 0);
    const std::string obj = d.File("small/m.obj"), mtl = d.File("small/m.mtl");
    ToolRun r = Qmotool({"export", d.File("box.qmo"), obj}, scratch);
    // An ASSERT, because the files of this first export are the baseline for all that follows.
    ASSERT_EQ(r.status, 0) << r.err;
    // Both files are kept for comparison: an old .obj beside a new .mtl would be a mismatched
    // pair, so the failed export must leave the two of them untouched.
    const Bytes oldObj = ReadFile(obj), oldMtl = ReadFile(mtl);
    // A model with far more faces, a material of its own and an .obj past the room left.
    Model big;
    big.publicMaterials = {"a", "b"};
    fs::copy_file(d.File("mat/00022000.gct"), d.File("mat/00022001.gct"));
    // A cube has 12 triangles, so 170 of them give 2,040. The last argument steps by 8, a cube's
    // corner count, and ends at 8 * 169 = 1352, well within uint16_t.
    for (int i = 0; i < 170; ++i)  // 2,040 faces: near what the tables hold
        big.objects.push_back(CubeObject("c" + std::to_string(i), 1, 2, static_cast<uint16_t>(8 * i)));
    WriteFile(d.File("big.qmo"), WriteModel(big));
    // Goes to the same path as the first export, so the old files are at stake when the space runs
    // out.
    r = Qmotool({"export", d.File("big.qmo"), obj}, scratch);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Cannot write " + obj + ": Disk full\n");
    EXPECT_EQ(ReadFile(obj), oldObj);
    EXPECT_EQ(ReadFile(mtl), oldMtl);
    size_t entries = 0;
    // Adds 1 for each name other than lost+found, which some file systems create by themselves.
    for (const auto& e : fs::directory_iterator(d.File("small"))) entries += e.path().filename() != "lost+found";
    EXPECT_EQ(entries, 3u);  // m.obj, m.mtl and the texture: no temporary left
    ::umount(d.File("small").c_str());
#endif
}

TEST(HostileFiles, ATextureWhoseDataEndsEarlyIsAnErrorNotABlackPicture) {
    TempDir d, scratch;
    // A 4 x 4 header over a stream of 24 of its 48 bytes.
    WriteFile(d.File("short.gct"), GctFile(4, 4, ZlibBlock(SolidImage(4, 2, 9, 9, 9))));
    for (const std::string cmd : {"texture", "thumbnail"}) {
        if (!Built(cmd)) continue;
        const ToolRun r = Qmotool({cmd, d.File("short.gct"), d.File("o.png")}, scratch);
        EXPECT_EQ(r.status, 1) << cmd;
        // At three bytes a pixel the header promises 4 * 4 * 3 = 48 bytes, while the 4 x 2 image
        // in the stream gives 4 * 2 * 3 = 24.
        EXPECT_EQ(r.err, "Cannot read the texture " + d.File("short.gct") + ": its data gives 24 of the image's 48 bytes\n")
            << cmd;
        EXPECT_FALSE(fs::exists(d.File("o.png"))) << cmd;
    }
}

TEST(HostileFiles, ATextureThatIsAPipeIsNamedAndNothingBlocks) {
    QMO_SKIP_ON_WINDOWS("named pipes");
#ifndef _WIN32
    TempDir d, scratch;
    WriteGame(d.Path());
    const std::string gct = d.File("mat/00022000.gct");
    // mkfifo fails when the path already exists, so the real texture has to go first.
    fs::remove(gct);
    ASSERT_EQ(::mkfifo(gct.c_str(), 0600), 0);
    // The file named on the command line is a good model; the pipe is met only when its texture is
    // looked up. The error must therefore name the texture's path and not the model's.
    for (const auto& args : std::vector<std::vector<std::string>> {{"export", d.File("box.qmo"), d.File("o.glb")},
                                                                   {"render", d.File("box.qmo"), d.File("o.png")},
                                                                   {"thumbnail", d.File("box.qmo"), d.File("o.png")}}) {
        if (!Built(args[0])) continue;
        const ToolRun r = Qmotool(args, scratch);
        EXPECT_EQ(r.status, 1) << args[0];
        EXPECT_EQ(r.err, "Cannot read the texture " + gct + ": not a regular file (a named pipe)\n") << args[0];
    }
#endif
}

#ifndef _WIN32
namespace {

// Runs qmotool with a terminal as its standard output and error; what it printed.
std::string OnATerminal(const std::vector<std::string>& args) {
    // O_NOCTTY keeps this terminal from becoming the controlling terminal of the test process.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    // The text returned here holds none of the strings the caller looks for, so a missing terminal
    // shows up as a failed check and not as a pass.
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return "no terminal";
    // ptsname returns a buffer that a later call may overwrite, so the name is copied at once.
    const std::string slave = ::ptsname(master);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();
        // The child opens the terminal's other end and makes it its output and error. What it
        // prints then comes out at `master`, and the program sees a real terminal.
        const int fd = ::open(slave.c_str(), O_RDWR);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        std::vector<char*> argv {const_cast<char*>(QMOTOOL_PATH)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        // execv finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        ::execv(QMOTOOL_PATH, argv.data());
        ::_exit(127);
    }
    std::string out;
    char buf[4096];
    // Reads until the child's end is closed, which shows as 0 or, on Linux, as an error. This has
    // to come before waitpid: a child that fills the terminal's buffer blocks until someone reads,
    // and waiting first would then never end.
    for (ssize_t n; (n = ::read(master, buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
    ::waitpid(pid, nullptr, 0);
    ::close(master);
    return out;
}

}  // namespace
#endif

TEST(HostileFiles, NamesFromAFileReachATerminalEscaped) {
    QMO_SKIP_ON_WINDOWS("a pseudo-terminal");
#ifndef _WIN32
    TempDir d;
    Model m;
    // The first sequence would set a terminal's window title and the one in the object's name
    // would clear its screen, so both kinds of name in the model are tried.
    m.publicMaterials = {"hull\x1b]0;owned\x07"};
    m.objects = {CubeObject("box\x1b[2J", 1, 1)};
    WriteFile(d.File("esc.qmo"), WriteModel(m));
    const std::string out = OnATerminal({"info", d.File("esc.qmo")});
    // No raw escape byte may appear anywhere in the output, while the checks below want each one
    // spelled out as a backslash, an x and two hex digits.
    EXPECT_EQ(out.find('\x1b'), std::string::npos) << out;
    EXPECT_NE(out.find("Object[0]: box\\x1b[2J"), std::string::npos) << out;
    EXPECT_NE(out.find("FN = \"hull\\x1b]0;owned\\x07.lif\""), std::string::npos) << out;
    // A script gets the bytes as they are.
    TempDir scratch;
    const ToolRun r = Qmotool({"info", d.File("esc.qmo")}, scratch);
    EXPECT_NE(r.out.find("Object[0]: box\x1b[2J"), std::string::npos);
#endif
}

TEST(HostileFiles, AnInterruptedExportLeavesNoTemporaryFile) {
    QMO_SKIP_ON_WINDOWS("signals");
#ifndef _WIN32
    TempDir d;
    WriteGame(d.Path());
    // With box.qmo itself this makes 41 models, enough work for the signals to land while files
    // are being written.
    for (int i = 0; i < 40; ++i) fs::copy_file(d.File("box.qmo"), d.File("box" + std::to_string(i) + ".qmo"));
    auto noStaged = [](const std::string& dir) {
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().rfind(".qmotool-", 0) == 0) return false;
        return true;
    };
    // Interrupted at many points of the run: whatever it was writing goes.
    int runs = 0;
    for (int delay = 5; delay <= 150; delay += 5) {
        // Delays ending in 5 send SIGINT and those ending in 0 send SIGTERM, so each signal gets
        // 15 of the 30 runs.
        const int sig = delay % 10 ? SIGINT : SIGTERM;
        // A folder for each delay, so that a leftover can be traced to the run that made it.
        const std::string out = d.File("out" + std::to_string(delay));
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (!::freopen("/dev/null", "w", stderr)) ::_exit(126);
            ::execl(QMOTOOL_PATH, QMOTOOL_PATH, "export", "--all", "-j", "4", "--format", "gltf", d.Path().c_str(),
                    out.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::usleep(useconds_t(delay) * 1000);
        ::kill(pid, sig);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // No folder means the signal came before the tool had created it, so there is nothing to
        // inspect and the run is not counted.
        if (!fs::exists(out)) continue;
        ++runs;
        EXPECT_TRUE(noStaged(out)) << "signal " << sig << " after " << delay << " ms";
    }
    // Without this the test would pass even if every run had been stopped too early to write
    // anything.
    EXPECT_GT(runs, 0);
    // What a SIGKILL leaves (here: a process that is gone) goes with the next export there.
    const pid_t gone = ::fork();
    // The child ends at once and is reaped below, which leaves a process id that was real but no
    // longer belongs to a running process.
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const std::string out = d.File("out5");
    // out5 may be missing if the first run was stopped early; when it exists, this call changes
    // nothing.
    fs::create_directories(out);
    // The name carries the ended process's id, in the form of the staging folders that noStaged
    // looks for.
    const std::string stale = out + "/.qmotool-" + std::to_string(gone) + "-Ab12Cd";
    fs::create_directory(stale);
    WriteFile(stale + "/box.gltf", {1});
    TempDir scratch;
    // An ordinary export into the same folder must succeed and also clear the stale folder, along
    // with any staging entry of its own.
    const ToolRun r = Qmotool({"export", d.File("box.qmo"), out + "/box.gltf"}, scratch);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(noStaged(out));
#endif
}
