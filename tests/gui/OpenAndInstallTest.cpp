// Opening a model or game directory from the command line or a drop, and the
// installed program's settings file and start directory.
#include "gl/GuiUtil.h"
#include "app/InstallMode.h"
#include "app/Unit1.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QSettings>
#include <QUrl>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>

using namespace qmo;
using namespace fixtures;
using guiutil::Boxes;

namespace {

// Writes the one-cube model that the tests here open by argument, drop or saved setting. They
// mostly follow one path: Games lays out the directories, Start shows a main window, and the
// checks read the directory in Edit1, the list in ComboBox1 and the model state of the view. The
// program directory, current directory and environment are shared by the whole process, so
// whatever a test changes there has to be put back before the next one runs.
void WriteCube(const std::string& path) {
    Model m;
    m.publicMaterials = {"x"};
    m.objects = {CubeObject("cube", 1, 2)};
    WriteFile(path, WriteModel(m));
}

// A program directory with one model, a game directory elsewhere with two, a drive C.
struct Games {
    testutil::TempDir prog, game, other;
    testutil::DriveC driveC;
    Boxes boxes;
    // The directories are members, so they exist before this body points the program at one of
    // them. TANK.QMO is upper case on disk so that the tests can check how it is listed and
    // matched.
    Games() {
        SetProgramDirectoryForTesting(prog.Path() + "/");
        WriteCube(prog.File("own.qmo"));
        WriteCube(game.File("TANK.QMO"));
        WriteCube(game.File("boat.qmo"));
    }
    ~Games() { SetProgramDirectoryForTesting(""); }
    // Ends in a slash because that is the form Edit1 is expected to show, even when the argument
    // had none.
    std::string Game() const { return game.Path() + "/"; }
    // Waits until the window is exposed, since later steps need it on screen. ADD_FAILURE is used
    // because the fatal ASSERT macros cannot appear in a function that returns a value.
    std::unique_ptr<TForm1> Start(const std::string& arg = "") {
        auto f = std::make_unique<TForm1>(arg);
        f->show();
        if (!QTest::qWaitForWindowExposed(f.get())) ADD_FAILURE() << "main window not exposed";
        return f;
    }
};

// Changes the current directory for one scope. The old one is saved by the member initializer,
// before the constructor's body moves away. Declare it after Games, so that the process has left
// the temporary directory before that is removed.
struct InDir {
    std::string old = std::filesystem::current_path().string();
    explicit InDir(const std::string& dir) { std::filesystem::current_path(dir); }
    ~InDir() { std::filesystem::current_path(old); }
};

std::vector<std::string> Items(const QComboBox* c) {
    std::vector<std::string> out;
    for (int i = 0; i < c->count(); ++i) out.push_back(c->itemText(i).toStdString());
    return out;
}

// Sends a drag carrying `path` and, when it is accepted, the drop; gives whether the
// drag was accepted.
bool DropOn(QObject* target, const std::string& path) {
    // The events only point to this data; sendEvent delivers them before it returns, so a local
    // object lives long enough.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    // Sent whatever the answer to the enter event was, so a refused path also shows that the drop
    // by itself changes nothing.
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return enter.isAccepted();
}

}  // namespace

TEST(OpenWith, AModelArgumentListsItsDirectoryAndLoadsItAsIfPicked) {
    Games s;
    // The second spelling does not exist on disk, where the file is TANK.QMO, yet both must select
    // the same entry and give the same lower-case path.
    for (const std::string& arg : {s.game.File("TANK.QMO"), s.game.File("tank.qmo")}) {
        auto f = s.Start(arg);
        EXPECT_EQ(f->Edit1->text().toStdString(), s.Game()) << arg;
        EXPECT_EQ(Items(f->ComboBox1), (std::vector<std::string> {"boat.qmo", "tank.qmo"}));
        EXPECT_EQ(f->ComboBox1->currentText().toStdString(), "tank.qmo");
        EXPECT_EQ(f->CurrentModelPath(), s.Game() + "tank.qmo");
        EXPECT_EQ(f->View()->MaterialDir, s.Game() + "mat/");
        EXPECT_TRUE(f->View()->ModelReady());
        EXPECT_TRUE(f->View()->RotateX1->isChecked());
        EXPECT_TRUE(s.boxes.errors.empty());
    }
}

TEST(OpenWith, ADirectoryOrARelativePathOpensFromTheCurrentDirectory) {
    Games s;
    {
        auto f = s.Start(s.game.Path());  // without the trailing separator
        EXPECT_EQ(f->Edit1->text().toStdString(), s.Game());
        EXPECT_EQ(Items(f->ComboBox1), (std::vector<std::string> {"boat.qmo", "tank.qmo"}));
        // A directory only fills the list: nothing is selected and no model is loaded.
        EXPECT_EQ(f->ComboBox1->currentIndex(), -1);
        EXPECT_FALSE(f->View()->ModelReady());
    }
    InDir here(s.game.Path());
    auto f = s.Start("boat.qmo");
    EXPECT_EQ(f->CurrentModelPath(), s.Game() + "boat.qmo");
    EXPECT_TRUE(f->View()->ModelReady());
    // An index still means the program directory's list.
    f = s.Start("0");
    // The current directory is still the game's, so this path can only come from the program
    // directory's list.
    EXPECT_EQ(f->CurrentModelPath(), s.prog.Path() + "/own.qmo");
    EXPECT_TRUE(s.boxes.errors.empty());
}

TEST(Drop, AModelOrDirectoryDroppedOnEitherWindowOpensIt) {
    Games s;
    auto f = s.Start();
    for (QObject* target : {static_cast<QObject*>(f.get()), static_cast<QObject*>(f->View())}) {
        // Clearing the mesh and resetting the directory make sure that the checks below see the
        // result of this drop and not of the previous round.
        f->View()->ClearMesh();
        f->Edit1->setText(QString::fromStdString(s.prog.Path() + "/"));
        EXPECT_TRUE(DropOn(target, s.game.File("TANK.QMO")));
        EXPECT_EQ(f->Edit1->text().toStdString(), s.Game());
        EXPECT_EQ(f->ComboBox1->currentText().toStdString(), "tank.qmo");
        EXPECT_TRUE(f->View()->ModelReady());

        f->View()->ClearMesh();
        EXPECT_TRUE(DropOn(target, s.prog.Path()));
        EXPECT_EQ(f->Edit1->text().toStdString(), s.prog.Path() + "/");
        EXPECT_EQ(Items(f->ComboBox1), std::vector<std::string> {"own.qmo"});
        EXPECT_FALSE(f->View()->ModelReady());
    }
    EXPECT_TRUE(s.boxes.errors.empty());
}

TEST(Drop, AnythingElseIsRefusedAndChangesNothing) {
    Games s;
    WriteFile(s.game.File("notes.txt"), {});
    auto f = s.Start(s.game.File("boat.qmo"));
    ASSERT_TRUE(f->View()->ModelReady());
    for (QObject* target : {static_cast<QObject*>(f.get()), static_cast<QObject*>(f->View())}) {
        // One path exists but is no model; the other has the right extension but no file.
        for (const std::string& path : {s.game.File("notes.txt"), s.game.File("gone.qmo")})
            EXPECT_FALSE(DropOn(target, path)) << path;
        // Plain text naming a real model, but without URLs, must not open it either.
        QMimeData text;
        text.setText(QString::fromStdString(s.game.File("tank.qmo")));
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        EXPECT_EQ(f->CurrentModelPath(), s.Game() + "boat.qmo");
        EXPECT_TRUE(f->View()->ModelReady());
    }
    EXPECT_TRUE(s.boxes.errors.empty());
}

TEST(InstalledMode, AnUnwritableProgramDirectoryKeepsSettingsInXdgConfigAndStartsWhereTheUserIs) {
    Games s;
    testutil::TempDir config, plain;
    const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
    // Copied because setenv may invalidate the pointer from getenv. An empty optional means the
    // variable was unset, which differs from set but empty.
    const std::optional<std::string> keep = oldXdg ? std::optional<std::string>(oldXdg) : std::nullopt;
    ::setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
    // Root writes anywhere, so the test says which directory refuses.
    const std::string prog = s.prog.Path() + "/";
    // The comparison is textual, so prog needs its trailing slash. The lambda refers to prog and
    // must be removed before prog goes out of scope.
    SetDirectoryWritableForTesting([&](const std::string& d) { return d != prog; });
    const std::string ini = config.Path() + "/qmoview/vansels.ini";
    {
        InDir here(s.game.Path());  // a terminal start inside a game directory
        auto f = s.Start();
        EXPECT_EQ(f->Settings()->Path(), ini);
        EXPECT_EQ(f->Edit1->text().toStdString(), s.Game());
        EXPECT_EQ(Items(f->ComboBox1), (std::vector<std::string> {"boat.qmo", "tank.qmo"}));
        // The settings file is looked at only after the form has been closed and destroyed.
        f->close();
    }
    EXPECT_TRUE(std::filesystem::exists(ini));
    EXPECT_FALSE(std::filesystem::exists(s.prog.File("vansels.ini")));
    EXPECT_EQ(QSettings(QString::fromStdString(ini), QSettings::IniFormat).value("vansel/path").toString().toStdString(),
              s.Game());
    {
        // This directory holds no models, so the start falls back to the path saved by the first
        // run.
        InDir here(plain.Path());  // a launcher start: back in the last game directory
        auto f = s.Start();
        EXPECT_EQ(f->Edit1->text().toStdString(), s.Game());
        f->close();
    }
    // A settings file beside the program keeps it portable.
    WriteFile(s.prog.File("vansels.ini"), {});
    {
        InDir here(s.game.Path());
        auto f = s.Start();
        // The program directory still counts as unwritable, so the presence of the file, even an
        // empty one, decides. The current directory's models no longer matter.
        EXPECT_EQ(f->Settings()->Path(), prog + "vansels.ini");
        EXPECT_EQ(f->Edit1->text().toStdString(), prog);
    }
    EXPECT_TRUE(s.boxes.errors.empty());
    // The checks above are EXPECT, not ASSERT, so a failed one still reaches this cleanup.
    SetDirectoryWritableForTesting(nullptr);
    if (keep) ::setenv("XDG_CONFIG_HOME", keep->c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
}

namespace {

// Runs a command line and gives its standard output (empty when it fails).
std::string Output(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    // A program that cannot be started also ends here, as waitForFinished then returns false.
    if (!p.waitForFinished(20000) || p.exitCode() != 0) return {};
    return p.readAllStandardOutput().trimmed().toStdString();
}

}  // namespace

TEST(Drop, AFileDraggedFromAnotherProgramArrivesOverXdnd) {
    // command is built into the shell, so it has to be run through sh; it prints nothing when the
    // tool is not found.
    if (Output("sh", {"-c", "command -v xdotool"}).empty()) GTEST_SKIP() << "xdotool is not installed";
    Games s;
    auto f = s.Start();
    // Away from where the other tests' windows open, so that a drop lands on ours.
    f->move(700, 700);
    f->View()->setFramePosition({1000, 700});
    // Gives the window system time to apply both moves before positions are read.
    QTest::qWait(200);
    for (QWindow* target : {f->windowHandle(), static_cast<QWindow*>(f->View())}) {
        f->View()->ClearMesh();
        QProcess source;
        source.start(DRAG_SOURCE_PATH, {QString::fromStdString(s.game.File("TANK.QMO"))});
        ASSERT_TRUE(source.waitForStarted());
        // From the source's middle to the target's middle, in steps, the button held.
        QByteArray said;
        // Waits at most 200 times 50 ms, about 10 seconds, for a whole line, so that the position
        // is not parsed half-read. A source that has died ends the wait early.
        for (int i = 0; i < 200 && !said.contains('\n') && source.state() == QProcess::Running; ++i) {
            source.waitForReadyRead(50);
            said += source.readAllStandardOutput();
        }
        int x = 0, y = 0;
        ASSERT_EQ(std::sscanf(said.constData(), "at %d %d", &x, &y), 2) << said.toStdString();
        const QPoint to = target->mapToGlobal(QPoint(target->width() / 2, target->height() / 2));
        Output("xdotool", {"mousemove", QString::number(x), QString::number(y), "mousedown", "1"});
        // Only output that follows the button press may count as the start of the drag.
        said.clear();
        for (int i = 0; i < 200 && !said.contains("dragging") && source.state() == QProcess::Running; ++i) {
            source.waitForReadyRead(50);
            said += source.readAllStandardOutput();
        }
        QStringList moves;
        // Multiplying before dividing makes the fifth step land exactly on the target: from x 100
        // to 600 the stops are 200, 300, 400, 500 and 600.
        for (int i = 1; i <= 5; ++i)
            moves << "mousemove" << QString::number(x + (to.x() - x) * i / 5) << QString::number(y + (to.y() - y) * i / 5)
                  << "sleep" << "0.1";
        moves << "sleep" << "0.3" << "mouseup" << "1";
        QProcess mouse;
        mouse.start("xdotool", moves);
        // The mouse runs as a separate process while qWait keeps this one's event loop turning.
        // Blocking in waitForFinished instead would leave our windows unable to answer the drag.
        for (int i = 0; i < 200 && (mouse.state() != QProcess::NotRunning || source.state() != QProcess::NotRunning); ++i)
            QTest::qWait(50);
        EXPECT_EQ(source.state(), QProcess::NotRunning) << target->objectName().toStdString();
        // Killed so that the wait below ends even when the drop never completed.
        if (source.state() != QProcess::NotRunning) source.kill();
        source.waitForFinished();
        EXPECT_EQ(source.exitCode(), 0) << "the drop was not taken by " << target->objectName().toStdString();
        EXPECT_EQ(f->CurrentModelPath(), s.Game() + "tank.qmo");
        EXPECT_TRUE(f->View()->ModelReady()) << target->objectName().toStdString();
        // Moves the directory away again, so that the second window's drop starts from a different
        // one.
        f->Edit1->setText(QString::fromStdString(s.prog.Path() + "/"));
    }
    EXPECT_TRUE(s.boxes.errors.empty());
}
