// `qmotool render` and `qmotool thumbnail` with no display at all, and the desktop
// files that hand them to file managers.
#include "PictureGame.h"
#include "TestUtil.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <gtest/gtest.h>

#include <QFileInfo>

#include <filesystem>
#include <fstream>
#include <map>

using namespace fixtures;
using testutil::PictureGame;
using testutil::RunHeadless;
using testutil::TempDir;
using testutil::ToolRun;

namespace {

ToolRun Qmotool(const QStringList& args, const QStringList& extraEnv = {}) {
    return testutil::RunQmotool(args, extraEnv);
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// Counts of pixels by alpha: fully transparent, opaque, anything else.
struct AlphaCounts {
    int clear = 0, opaque = 0, other = 0;
};
// pixel() reports alpha 255 for images stored without an alpha channel, so a plain RGB picture
// counts as fully opaque.
AlphaCounts Alphas(const QImage& img) {
    AlphaCounts c;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const int a = qAlpha(img.pixel(x, y));
            (a == 0 ? c.clear : a == 255 ? c.opaque : c.other)++;
        }
    return c;
}

}  // namespace

TEST(PictureCommands, RenderDrawsTheAskedSizeOnTheAskedBackground) {
    QMO_SKIP_WITHOUT_PICTURES();
    PictureGame game;
    const std::string out = game.File("pic.png");
    // Without options the picture is 220 x 220 on black, and a single number for --size means a
    // square. The last two cases combine a transparent background with multisampling and with
    // lines.
    struct Case {
        QStringList options;
        QSize size;
        const char* background;
    } cases[] = {
        {{}, {220, 220}, "black"},
        {{"--size", "300x200", "--background", "transparent"}, {300, 200}, "transparent"},
        {{"--size", "64", "--background", "#336699"}, {64, 64}, "#336699"},
        {{"--background", "transparent", "--samples", "4", "--axes"}, {220, 220}, "transparent"},
        {{"--background", "transparent", "--wireframe"}, {220, 220}, "transparent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        const ToolRun r = Qmotool(QStringList {"render", "--turn", "30,40,0"} + c.options +
                                  QStringList {Q(game.File("multi.qmo")), Q(out)});
        // The cases write to the same file, so a failed run has to end the test here; otherwise
        // the previous case's picture would be examined.
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        const QImage img(Q(out));
        ASSERT_EQ(img.size(), c.size);
        const QRgb corner = img.pixel(0, 0);
        const AlphaCounts a = Alphas(img);
        if (std::string(c.background) == "transparent") {
            // The whole pixel is zero, colour channels included, not just its alpha.
            EXPECT_EQ(corner, 0u);  // alpha 0 where no face is drawn
            EXPECT_GT(a.clear, 0);
            EXPECT_GT(a.opaque, 200);  // and 255 on the model
            // Multisampling mixes model and background along the edges, which gives alpha values
            // between 0 and 255. Without it a pixel is either drawn or not.
            if (!c.options.contains("--samples")) {
                EXPECT_EQ(a.other, 0);
            }
        } else {
            // An opaque background leaves no pixel with a lower alpha, whether a face covers it or
            // not.
            EXPECT_EQ(a.opaque, c.size.width() * c.size.height());
            EXPECT_EQ(corner, QColor(c.background).rgb());
        }
    }
}

TEST(PictureCommands, RenderWithoutTexturesFallsBackToWireframeWithTheViewersMessage) {
    QMO_SKIP_WITHOUT_PICTURES();
    PictureGame game;
    const std::string out = game.File("lost.png");
    const ToolRun r = Qmotool({"render", "--background", "transparent", "--turn", "30,40,0", Q(game.File("lost.qmo")), Q(out)});
    // A missing texture is not a failure: the picture is still written and the exit status stays
    // 0, with the message on the error stream.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, game.Dir() + "/mat/00022009.bmp not found. Switching to wireframe...\n");
    // Asking for the wireframe directly gives the picture to compare with, and no message, since
    // nothing had to be switched.
    const ToolRun w = Qmotool({"render", "--background", "transparent", "--turn", "30,40,0", "--wireframe",
                               Q(game.File("lost.qmo")), Q(game.File("wire.png"))});
    EXPECT_EQ(w.err, "");
    EXPECT_EQ(QImage(Q(out)), QImage(Q(game.File("wire.png"))));
}

TEST(PictureCommands, TexturesComeFromTheGameDirectoryGiven) {
    QMO_SKIP_WITHOUT_PICTURES();
    PictureGame game;
    TempDir elsewhere;
    // Copies the model alone, so there is no mat directory beside it.
    std::filesystem::copy_file(game.File("multi.qmo"), elsewhere.File("multi.qmo"));
    const ToolRun alone = Qmotool({"render", Q(elsewhere.File("multi.qmo")), Q(elsewhere.File("a.png"))});
    // Without --game-dir the textures are looked for beside the model.
    EXPECT_EQ(alone.err, elsewhere.Path() + "/mat/00022000.bmp not found. Switching to wireframe...\n");
    const ToolRun given = Qmotool({"render", "--game-dir", Q(game.Dir()), "--turn", "30,40,0",
                                   Q(elsewhere.File("multi.qmo")), Q(elsewhere.File("b.png"))});
    EXPECT_EQ(given.err, "");
    Qmotool({"render", "--turn", "30,40,0", Q(game.File("multi.qmo")), Q(game.File("c.png"))});
    // The model rendered from elsewhere must match the one rendered in place, as both use the same
    // textures and the same turn.
    EXPECT_EQ(QImage(Q(elsewhere.File("b.png"))), QImage(Q(game.File("c.png"))));
    // The starting material moves every face onto other texture files.
    const ToolRun moved = Qmotool({"render", "--starting-mat", "21999", Q(game.File("multi.qmo")), Q(game.File("d.png"))});
    // The first texture needed was 00022000, as the message for the lone model shows; a start one
    // lower makes it 00021999, which the game does not have.
    EXPECT_EQ(moved.err, game.Dir() + "/mat/00021999.bmp not found. Switching to wireframe...\n");
}

TEST(PictureCommands, ThumbnailsOfModelsAndTexturesFromPathsAndUris) {
    QMO_SKIP_WITHOUT_PICTURES();
    PictureGame game;
    // A directory name that a URI must escape.
    const std::string dir = game.File("my models");
    std::filesystem::create_directory(dir);
    // Copies the texture files directly inside mat; without the recursive option
    // std::filesystem::copy would not descend into subdirectories.
    std::filesystem::copy(game.File("mat"), dir + "/mat");
    std::filesystem::copy_file(game.File("multi.qmo"), dir + "/multi.qmo");
    std::filesystem::copy_file(game.File("mat/00022000.gct"), dir + "/wall.GCT");
    std::filesystem::copy_file(game.File("mat/00022000.gct"), dir + "/renamed.bin");  // known by its magic
    const QString uri = QUrl::fromLocalFile(Q(dir + "/multi.qmo")).toString(QUrl::FullyEncoded);
    // Makes sure that the space really was escaped, as otherwise the URI case would not test
    // unescaping at all.
    ASSERT_NE(uri.indexOf("%20"), -1);
    // Without a size option the thumbnail is 256 wide. Models fill a square, while textures keep
    // their shape within it: 64 x 32 becomes 128 x 64 or 48 x 24. The last case passes a URI in
    // Qt's readable form, which leaves the space unescaped, so both spellings must be accepted.
    struct Case {
        QStringList args;
        QSize size;
        bool transparent;
    } cases[] = {
        {{"thumbnail", Q(dir + "/multi.qmo")}, {256, 256}, true},
        {{"thumbnail", "-s", "128", uri}, {128, 128}, true},
        {{"thumbnail", "-s", "128", Q(dir + "/wall.GCT")}, {128, 64}, false},  // 64 x 32, aspect kept
        {{"thumbnail", "-s", "48", QUrl::fromLocalFile(Q(dir + "/renamed.bin")).toString()}, {48, 24}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const std::string out = game.File("thumb.png");
        const ToolRun r = Qmotool(c.args + QStringList {Q(out)});
        ASSERT_EQ(r.status, 0) << r.err;
        const QImage img(Q(out));
        ASSERT_EQ(img.size(), c.size);
        const AlphaCounts a = Alphas(img);
        if (c.transparent) {
            EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
            EXPECT_GT(a.opaque, 100);
        } else {
            EXPECT_EQ(a.opaque, c.size.width() * c.size.height());
        }
    }
    // The texture's own colours, scaled: the top left of the gradient.
    const QImage wall(Q(game.File("thumb.png")));
    // The file holds the output of the last case, the texture known by its magic. Shrinking from
    // 64 x 32 to 48 x 24 blends neighbouring pixels, hence the tolerance of 8.
    const Bytes gradient = GradientImage(64, 32, true);
    EXPECT_NEAR(qRed(wall.pixel(0, 0)), gradient[0], 8);
    EXPECT_NEAR(qGreen(wall.pixel(0, 0)), gradient[1], 8);
    EXPECT_NEAR(qBlue(wall.pixel(0, 0)), gradient[2], 8);
}

TEST(PictureCommands, ErrorsSayWhatIsWrongNameTheTextureAndLeaveNoFile) {
    QMO_SKIP_WITHOUT_PICTURES();
    PictureGame game;
    // Thirty bytes end inside the header, before the first object record at byte 68 could start.
    WriteFile(game.File("cut.qmo"), Bytes(30, 0));
    Bytes otherKind = GctFile(4, 4, StoredWholeBlock(SolidImage(4, 4, 9, 9, 9)));
    // Bytes 17 and 18 are the first two of the stored data in this file. The expected message
    // quotes them as 504B.
    otherKind[17] = 0x50;
    otherKind[18] = 0x4B;
    WriteFile(game.File("kind.gct"), otherKind);
    WriteFile(game.File("picture.bmp"), Bytes {'B', 'M', '6', 0, 0, 0, 0, 0, 0, 0});
    WriteFile(game.File("picture.png"), Bytes {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
    TempDir badGame;  // the first face's texture cannot be decoded
    std::filesystem::create_directory(badGame.File("mat"));
    WriteFile(badGame.File("mat/00022000.gct"), otherKind);
    TempDir badBitmapGame;  // and its ".bmp" cannot be read
    std::filesystem::create_directory(badBitmapGame.File("mat"));
    // With no .gct in this directory the .bmp is tried next. Unlike a missing one, a damaged
    // bitmap ends the command instead of switching to wireframe.
    WriteFile(badBitmapGame.File("mat/00022000.bmp"), Bytes {'B', 'M', '6', 0, 0, 0, 0, 0, 0, 0});
    const std::string out = game.File("out.png");
    // An unreadable model gives the bare message of the load, while texture errors also name the
    // file. The two pictures at the end have a known format but are neither models nor textures,
    // so thumbnail turns them down by name.
    struct Case {
        QStringList args;
        std::string err;
    } cases[] = {
        {{"render", Q(game.File("none.qmo")), Q(out)}, "File not found\n"},
        {{"render", Q(game.File("cut.qmo")), Q(out)}, "Read beyond end of file\n"},
        {{"render", "--game-dir", Q(badGame.Path()), Q(game.File("multi.qmo")), Q(out)},
         "Cannot read the texture " + badGame.Path() +
             "/mat/00022000.gct: its data is not a compressed block (it starts with 504B)\n"},
        {{"render", "--game-dir", Q(badBitmapGame.Path()), Q(game.File("multi.qmo")), Q(out)},
         "Cannot read the texture " + badBitmapGame.File("mat/00022000.bmp") +
             ": Bitmap image is not valid: " + badBitmapGame.File("mat/00022000.bmp") + "\n"},
        {{"thumbnail", Q(game.File("cut.qmo")), Q(out)}, "Read beyond end of file\n"},
        {{"thumbnail", Q(game.File("none.gct")), Q(out)},
         "Cannot read the texture " + game.File("none.gct") + ": File not found\n"},
        {{"thumbnail", Q(game.File("kind.gct")), Q(out)},
         "Cannot read the texture " + game.File("kind.gct") +
             ": its data is not a compressed block (it starts with 504B)\n"},
        {{"thumbnail", Q(game.File("picture.bmp")), Q(out)},
         game.File("picture.bmp") + ": not a model (.qmo) or texture (.gct) file\n"},
        {{"thumbnail", Q(game.File("picture.png")), Q(out)},
         game.File("picture.png") + ": not a model (.qmo) or texture (.gct) file\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ToolRun r = Qmotool(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
        // No case may create the output, so this also holds from one case to the next without
        // removing anything.
        EXPECT_FALSE(Exists(out));
    }
    // A picture that was there stays as it was.
    WriteFile(out, Bytes {'o', 'l', 'd'});
    EXPECT_EQ(Qmotool({"render", Q(game.File("cut.qmo")), Q(out)}).status, 1);
    EXPECT_EQ(ReadFile(out), (Bytes {'o', 'l', 'd'}));
    // More samples than the driver has: its own limit in the message.
    const ToolRun samples = Qmotool({"render", "--samples", "64", Q(game.File("multi.qmo")), Q(out)});
    // 64 is the highest number the option itself accepts, so the command line passes and the
    // refusal comes from drawing: status 1, not the 2 of a usage error.
    EXPECT_EQ(samples.status, 1);
    // rfind with position 0 tests for a prefix. The limit differs between drivers, so only the
    // words around the number are compared.
    EXPECT_EQ(samples.err.rfind("At most ", 0), 0u) << samples.err;
    EXPECT_NE(samples.err.find(" samples are possible here\n"), std::string::npos) << samples.err;
    EXPECT_EQ(ReadFile(out), (Bytes {'o', 'l', 'd'}));
    const ToolRun unwritable = Qmotool({"render", Q(game.File("multi.qmo")), Q(game.File("no/such/dir.png"))});
    EXPECT_EQ(unwritable.status, 1);
    // The text after the colon gives the reason for the failed write and is left open here; the
    // path in front of it must be exact.
    EXPECT_EQ(unwritable.err.rfind("Cannot write " + game.File("no/such/dir.png") + ": ", 0), 0u) << unwritable.err;
}

TEST(PictureCommands, NoEglDisplayIsOneClearLine) {
    QMO_SKIP_WITHOUT_PICTURES();
    // A child of this Wine session shares its display; scripts/test-windows-pictures.sh
    // runs qmotool.exe without one for "No WGL context: no hidden window".
    QMO_SKIP_ON_WINDOWS("EGL and glvnd's vendor files");
    PictureGame game;
    const std::string out = game.File("out.png");
    // glvnd finds no EGL driver at all.
    const QStringList noDriver = {"__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent/vendor.json"};
    // Both commands that draw a model must stop with the same single line and leave no output
    // behind.
    for (const QStringList& args : {QStringList {"render", Q(game.File("multi.qmo")), Q(out)},
                                    QStringList {"thumbnail", Q(game.File("multi.qmo")), Q(out)}}) {
        const ToolRun r = Qmotool(args, noDriver);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "No EGL display: neither a GPU device nor Mesa's surfaceless platform gives a desktop "
                         "OpenGL context\n");
        EXPECT_FALSE(Exists(out));
    }
    // A texture thumbnail needs no GL.
    EXPECT_EQ(Qmotool({"thumbnail", Q(game.File("mat/00022000.gct")), Q(out)}, noDriver).status, 0);
}

TEST(PictureCommands, UsageErrorsExitWithTwo) {
    QMO_SKIP_WITHOUT_PICTURES();
    PictureGame game;
    const QString model = Q(game.File("multi.qmo")), out = Q(game.File("out.png"));
    const std::string sizes = "--size wants W or WxH, each from 1 to 4096, not '";
    const std::string turns = "--turn wants three angles in degrees, X,Y,Z, not '";
    const std::string backgrounds = "--background wants transparent, black or #RRGGBB, not '";
    // Where an option lacks its value, the next argument is taken for it: "--size" followed by the
    // model quotes the model's path as the bad size. The sizes cover zero, one side just over 4096
    // and a missing height; the colour has five digits instead of six.
    const struct { QStringList args; std::string problem; } bad[] = {
        {{"render"}, "render needs MODEL.qmo and OUT.png"},
        {{"render", model}, "render needs MODEL.qmo and OUT.png"},
        {{"render", model, out, "extra"}, "render needs MODEL.qmo and OUT.png"},
        {{"render", "--size", "0", model, out}, sizes + "0'"},
        {{"render", "--size", "4097x10", model, out}, sizes + "4097x10'"},
        {{"render", "--size", "12x", model, out}, sizes + "12x'"},
        {{"render", "--size", model, out}, sizes + model.toStdString() + "'"},
        {{"render", "--turn", "1,2", model, out}, turns + "1,2'"},
        {{"render", "--turn", "1,2,x", model, out}, turns + "1,2,x'"},
        {{"render", "--background", "white", model, out}, backgrounds + "white'"},
        {{"render", "--background", "#12345", model, out}, backgrounds + "#12345'"},
        {{"render", "--starting-mat", "abc", model, out}, "'abc' is not a valid integer value"},
        {{"render", "--samples", "-1", model, out}, "--samples wants 0 to 64, not '-1'"},
        {{"render", "--shiny", model, out}, "unknown option --shiny"},
        {{"thumbnail", model}, "thumbnail needs INPUT and OUTPUT.png"},
        {{"thumbnail", "-s", "0", model, out}, "-s wants a size from 1 to 4096"},
        {{"thumbnail", "-s", model, out}, "-s wants a size from 1 to 4096"},
        {{"thumbnail", "http://example.com/a.qmo", out}, "INPUT is not a local file: http://example.com/a.qmo"},
    };
    for (const auto& [args, problem] : bad) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const ToolRun r = Qmotool(args);
        // Status 2 is kept for a wrong command line; a command that was understood but failed
        // gives 1.
        EXPECT_EQ(r.status, 2);
        // Only the first line states the problem, and the usage text follows it, so the comparison
        // stops at the line break.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "qmotool: " + problem);
        EXPECT_NE(r.err.find("Usage:"), std::string::npos);
        EXPECT_FALSE(Exists(out.toStdString()));
    }
    // The first 44 characters are the message and its line break, so nothing may be added to the
    // line after "value".
    EXPECT_EQ(Qmotool({"render", "--starting-mat", "abc", model, out}).err.substr(0, 44),
              "qmotool: 'abc' is not a valid integer value\n");
}

TEST(DesktopFiles, TheThumbnailersExecLineMakesThumbnailsAsAFileManagerRunsIt) {
    QMO_SKIP_WITHOUT_PICTURES();
    PictureGame game;
    // The entry as a file manager reads it.
    std::ifstream f(DATA_DIR "/qmoview.thumbnailer");
    std::map<std::string, std::string> keys;
    std::string line, group;
    while (std::getline(f, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            group = line;
            continue;
        }
        // Splits at the first equals sign, so any further ones stay part of the value.
        const size_t eq = line.find('=');
        ASSERT_NE(eq, std::string::npos) << line;
        keys[line.substr(0, eq)] = line.substr(eq + 1);
    }
    // Keys of all groups go into one map and group keeps the last heading read. The entry is
    // expected to end in this group.
    EXPECT_EQ(group, "[Thumbnailer Entry]");
    EXPECT_EQ(keys["TryExec"], "qmotool");
    EXPECT_EQ(keys["MimeType"], "model/x-qmo;image/x-gct;");
    // Splits at spaces and honours quotes without involving a shell, so each placeholder arrives
    // as an argument of its own.
    const QStringList exec = QProcess::splitCommand(Q(keys["Exec"]));
    ASSERT_FALSE(exec.isEmpty());
    ASSERT_EQ(exec[0], "qmotool");
    // qmotool is found on PATH, as TryExec asks.
    const QString path = QFileInfo(QMOTOOL_PATH).absolutePath() + ":" + qEnvironmentVariable("PATH");
    // One file is too short for a model's header, the other stops after four letters of the
    // texture magic. Both must fail without leaving a thumbnail.
    WriteFile(game.File("broken.qmo"), Bytes(10, 0));
    WriteFile(game.File("broken.gct"), Bytes {'C', 'R', 'G', 'B'});
    struct Case {
        std::string input;
        bool valid;
        QSize size;
    } cases[] = {
        {"multi.qmo", true, {128, 128}},
        {"mat/00022000.gct", true, {128, 64}},
        {"broken.qmo", false, {}},
        {"broken.gct", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const std::string out = game.File("gnome-thumb.png");
        QStringList args;
        // Skips the program's name and replaces the placeholders: %s by the size, %i by the input
        // as a URI and %o by the output path. Anything else is passed on unchanged.
        for (const QString& a : exec.mid(1)) {
            if (a == "%s") args << "128";
            else if (a == "%i") args << QUrl::fromLocalFile(Q(game.File(c.input))).toString();
            else if (a == "%o") args << Q(out);
            else args << a;
        }
        // The directory of the built tool comes first in this path, so it is found ahead of an
        // installed qmotool.
        const QString program = QStandardPaths::findExecutable(exec[0], path.split(':'));
        const ToolRun r = RunHeadless(program, args, {"PATH=" + path});
        if (c.valid) {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(QImage(Q(out)).size(), c.size);
            // The cases share one output name. Without this removal the broken files' check for a
            // missing output would find the picture of an earlier case.
            std::filesystem::remove(out);
        } else {
            EXPECT_NE(r.status, 0);
            EXPECT_FALSE(Exists(out));
        }
    }
}

TEST(DesktopFiles, TheMimePackageIsAcceptedAndKnowsBothTypes) {
    QMO_SKIP_ON_WINDOWS("the freedesktop MIME package and its tools");
    TempDir home;
    const std::string xml = DATA_DIR "/qmoview-mime.xml";
    // With --noout xmllint prints nothing for a well-formed file, so any text on the error stream
    // is a complaint.
    const ToolRun lint = RunHeadless("xmllint", {"--noout", Q(xml)});
    EXPECT_EQ(lint.status, 0) << lint.err;
    EXPECT_EQ(lint.err, "");
    // update-mime-database reads the packages directory inside the directory it is given and
    // writes its results beside it, so the package must be in place before the tool runs.
    std::filesystem::create_directories(home.File("mime/packages"));
    std::filesystem::copy_file(xml, home.File("mime/packages/qmoview.xml"));
    const ToolRun update = RunHeadless("update-mime-database", {Q(home.File("mime"))}, {"XDG_DATA_HOME=" + Q(home.Path())});
    EXPECT_EQ(update.status, 0);
    EXPECT_EQ(update.err, "");  // no complaint about the package
    const std::string globs = testutil::ReadText(home.File("mime/globs2"));
    // Lines in globs2 start with a weight, which is left out of the searched text, so the test
    // does not depend on it.
    EXPECT_NE(globs.find("model/x-qmo:*.qmo\n"), std::string::npos) << globs;
    EXPECT_NE(globs.find("image/x-gct:*.gct\n"), std::string::npos) << globs;
    const std::string magic = testutil::ReadText(home.File("mime/magic"));
    // The compiled form has priority and type in brackets, then the offset, a two-byte length with
    // the high byte first, and the bytes to match. The literal is split after \x08 because the C
    // that follows is a hexadecimal digit and would be read as part of the escape.
    const char rule[] = "[50:image/x-gct]\n>0=\0\x08" "CRGB____\n";  // offset 0, 8 bytes
    // The rule contains a zero byte, so its length is passed explicitly; the - 1 drops the
    // literal's own terminator.
    EXPECT_NE(magic.find(std::string(rule, sizeof rule - 1)), std::string::npos);
}
