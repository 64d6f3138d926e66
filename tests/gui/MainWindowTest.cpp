/*
 * Drives the real main window and its model view as a user would, against a temporary program
 * directory and drive C. Program must exist before the window, because the form lists the
 * directory, opens the log and reads its settings while it starts. Start shows the form, small
 * helpers type paths, pick models and move windows, and Stop closes and destroys it. Settings are
 * written in two stages, the placement on closing and the path on destruction, so the tests read
 * vansels.ini after Stop. Error boxes are collected as texts in boxes, which lives as long as the
 * Program and so adds up over several runs.
 */
#include "gl/GuiUtil.h"
#include "app/Unit1.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>

using namespace qmo;
using namespace fixtures;
using guiutil::Boxes;

namespace {

// A program directory with models, and a drive C, both fresh.
struct Program {
    testutil::TempDir dir;
    testutil::DriveC driveC;
    Boxes boxes;

    Program() {
        SetProgramDirectoryForTesting(Dir());
        // The names are out of order and one is in capitals, so the expected list a.qmo, b.qmo,
        // dir.qmo, ship.qmo shows that the form sorts them and puts them in lower case.
        for (const char* name : {"b.qmo", "a.qmo", "SHIP.QMO"}) {
            Model m;
            m.publicMaterials = {"x", "y"};
            Object o = CubeObject(name, 1, 2);
            m.objects = {o};
            WriteFile(dir.File(name), WriteModel(m));
        }
        // A directory whose name matches *.qmo: it takes index 2 of the list, but picking it must
        // load nothing.
        std::filesystem::create_directories(dir.File("dir.qmo"));
    }
    ~Program() { SetProgramDirectoryForTesting(""); }
    std::string Dir() const { return dir.Path() + "/"; }
    std::string Ini() const { return dir.File("vansels.ini"); }

    // The argument stands for the first one on the command line: a list index such as "0", or the
    // path of a model. Left empty, the window opens with no model loaded.
    std::unique_ptr<TForm1> Start(const std::string& arg = "") {
        auto f = std::make_unique<TForm1>(arg);
        f->show();
        if (!QTest::qWaitForWindowExposed(f.get())) ADD_FAILURE() << "main window not exposed";
        return f;
    }
    // Closing the main window, then its destruction, as at the end of the program.
    void Stop(std::unique_ptr<TForm1>& f) {
        f->close();
        // This leaves the caller's pointer null, so the same variable can take the next Start when
        // a test runs the program several times.
        f.reset();
    }
};

std::vector<std::string> Items(const QComboBox* c) {
    std::vector<std::string> out;
    for (int i = 0; i < c->count(); ++i) out.push_back(c->itemText(i).toStdString());
    return out;
}

// Setting the text alone does not list the directory; the Return key does. A test that wants
// unconfirmed text sets Edit1 itself and leaves out the key.
void TypePath(TForm1& f, const std::string& path) {
    f.Edit1->setText(QString::fromStdString(path));
    QTest::keyClick(f.Edit1, Qt::Key_Return);
}

// A window manager answers a move later: wait until both windows are where they were
// sent (at once without one).
void MoveBoth(TForm1& f, QPoint mainPos, QPoint viewFrame) {
    f.move(mainPos);
    f.View()->setFramePosition(viewFrame);
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.pos() == mainPos && f.View()->framePosition() == viewFrame; }))
        << "main window at " << f.pos().x() << "," << f.pos().y() << ", view frame at "
        << f.View()->framePosition().x() << "," << f.View()->framePosition().y();
}

// A cube model in a directory of its own under the program's.
void WriteBoat(const Program& p, const std::string& file) {
    std::filesystem::create_directories(std::filesystem::path(p.dir.File(file)).parent_path());
    Model boat;
    boat.publicMaterials = {"x"};
    boat.objects = {CubeObject("boat", 1, 1)};
    WriteFile(p.dir.File(file), WriteModel(boat));
}

// Qt sends activated for a choice by the user and not for setCurrentIndex, so the signal is
// emitted by hand to make the form load the entry.
void Pick(TForm1& f, int index) {
    f.ComboBox1->setCurrentIndex(index);
    emit f.ComboBox1->activated(index);
}

}  // namespace

TEST(MainWindow, FirstRunOpensAtTheDefaultsAndTheEndWritesAllSections) {
    Program p;
    auto f = p.Start();
    EXPECT_EQ(f->windowTitle().toStdString(), "QMO View 1.0.2");
    EXPECT_EQ(f->pos(), QPoint(60, 200));
    // The settings and defaults hold outer sizes, which are 8 wider and 27 higher than the inside
    // measured here: 463 x 294 gives 455 x 267. The view follows the same rule, 220 x 220 outside
    // for 212 x 193 inside.
    EXPECT_EQ(f->size(), QSize(455, 267));
    EXPECT_EQ(f->View()->framePosition(), QPoint(540, 100));
    EXPECT_EQ(f->View()->size(), QSize(212, 193));
    EXPECT_EQ(f->Edit1->text().toStdString(), p.Dir());
    EXPECT_EQ(Items(f->ComboBox1), (std::vector<std::string> {"a.qmo", "b.qmo", "dir.qmo", "ship.qmo"}));
    EXPECT_EQ(f->ComboBox1->currentIndex(), -1);
    EXPECT_TRUE(f->View()->Wireframe1->isChecked());
    EXPECT_FALSE(f->View()->ModelReady());
    EXPECT_EQ(f->View()->MaterialDir, p.Dir() + "mat/");
    EXPECT_EQ(f->Label5->text().toStdString(), "Mesh Viewer version 2.38");
    // QRect::right() is the last column inside the rectangle, so adding 1 gives the edge, 452,
    // which leaves 3 of the 455 columns free.
    EXPECT_EQ(f->Label5->geometry().right() + 1, 452);
    EXPECT_FALSE(f->Load->isVisible());
    EXPECT_EQ(f->Edit2->text().toStdString(), "22000");
    EXPECT_EQ(f->Button1->text().toStdString(), "Save Data (c:\\*.wcp)");
    EXPECT_EQ(f->Button2->text().toStdString(), "Get data from c:\\*.wcp");
    EXPECT_EQ(f->View()->Timer1().Interval(), 20);
    // No Return follows, so this path is not listed. It is still what ends up in the settings,
    // because the end of the run saves the field's text as it stands.
    f->Edit1->setText("typed but never confirmed");
    p.Stop(f);
    EXPECT_TRUE(p.boxes.errors.empty());
    QSettings ini(QString::fromStdString(p.Ini()), QSettings::IniFormat);
    EXPECT_EQ(ini.value("Form1/Left").toInt(), 60);
    EXPECT_EQ(ini.value("Form1/Width").toInt(), 463);
    EXPECT_EQ(ini.value("Form1/Height").toInt(), 294);
    EXPECT_EQ(ini.value("frmMeshView/Top").toInt(), 100);
    EXPECT_EQ(ini.value("frmMeshView/Width").toInt(), 220);
    EXPECT_EQ(ini.value("vansel/path").toString().toStdString(), "typed but never confirmed");
}

TEST(MainWindow, PlacementAndBadValuesComeBackOnTheNextRun) {
    Program p;
    auto f = p.Start();
    MoveBoth(*f, {100, 150}, {600, 120});
    p.Stop(f);
    // If a run saved a position or size that was off by the frame, the next would start from it
    // and the error would grow; three rounds make even a small one show.
    for (int run = 0; run < 3; ++run) {  // a window manager's frame must not make them creep
        f = p.Start();
        EXPECT_EQ(f->pos(), QPoint(100, 150)) << run;
        EXPECT_EQ(f->size(), QSize(455, 267)) << run;
        EXPECT_EQ(f->View()->framePosition(), QPoint(600, 120)) << run;
        EXPECT_EQ(f->View()->size(), QSize(212, 193)) << run;
        p.Stop(f);
    }
    {
        // The file is edited between two runs, while no window exists that could write over the
        // changes.
        IniFile ini(p.Ini());
        ini.WriteString("Form1", "Width", "letters");
        ini.WriteInteger("frmMeshView", "WindowState", 2);
        ini.WriteInteger("frmMeshView", "Left", 5);
        ini.WriteString("vansel", "path", "/nowhere/");
    }
    f = p.Start();
    EXPECT_EQ(f->width(), 455);                                  // the default width
    EXPECT_NE(f->View()->framePosition().x(), 5);                // state 2: position keys not read
    EXPECT_EQ(f->Edit1->text().toStdString(), p.Dir());          // the stored path is not read back
    p.Stop(f);
    QSettings ini(QString::fromStdString(p.Ini()), QSettings::IniFormat);
    // The field was filled with the program directory at the start, so the end of that run
    // replaces the stored /nowhere/.
    EXPECT_EQ(ini.value("vansel/path").toString().toStdString(), p.Dir());
}

TEST(MainWindow, FirstArgumentLoadsThatEntryOfTheSortedList) {
    Program p;
    auto f = p.Start("0");
    EXPECT_EQ(f->ComboBox1->currentText().toStdString(), "a.qmo");
    EXPECT_EQ(f->CurrentModelPath(), p.Dir() + "a.qmo");
    TfrmMeshView& v = *f->View();
    EXPECT_TRUE(v.ModelReady());
    EXPECT_TRUE(v.RotateX1->isChecked());
    EXPECT_TRUE(v.RotateY1->isChecked());
    EXPECT_FALSE(v.RotateZ1->isChecked());
    EXPECT_TRUE(v.Timer1().Enabled());
    // The cube's 6 square sides are split into two triangles each, which makes 12 faces.
    EXPECT_EQ(v.Store().face.Count(), 12);
    // A face's material is the starting number in Edit2 plus its index in the model: 22000 + 1 for
    // this face, which uses the second material.
    EXPECT_EQ(v.Store().face[2].material, 22001);
    p.Stop(f);
}

TEST(MainWindow, BadFirstArgumentsShowWhyOrLoadNothing) {
    Program p;
    auto f = p.Start("abc");
    EXPECT_EQ(p.boxes.errors, std::vector<std::string> {"'abc' is not a valid integer value."});
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->ComboBox1->currentIndex(), -1);
    EXPECT_FALSE(f->View()->ModelReady());
    p.Stop(f);
    // The list has the indices 0 to 3, so 4 is just past its end and -1 just before its start.
    // Both are valid integers, so no box appears and nothing is selected.
    for (const char* arg : {"4", "-1"}) {
        p.boxes.errors.clear();
        f = p.Start(arg);
        EXPECT_TRUE(p.boxes.errors.empty()) << arg;
        EXPECT_EQ(f->ComboBox1->currentIndex(), -1) << arg;
        EXPECT_FALSE(f->View()->ModelReady()) << arg;
        p.Stop(f);
    }
}

TEST(MainWindow, ListingIsCaseBlindAndLoadingReachesTheFileWhateverItsCase) {
    Program p;
    auto f = p.Start();
    Pick(*f, 3);  // ship.qmo, stored as SHIP.QMO
    EXPECT_TRUE(f->View()->ModelReady());
    EXPECT_EQ(f->CurrentModelPath(), p.Dir() + "ship.qmo");
    // Without this the ship would still be shown and ModelReady would stay true, whether or not
    // the directory was loaded.
    f->View()->ClearMesh();
    Pick(*f, 2);  // dir.qmo: a directory is listed but not loaded
    EXPECT_FALSE(f->View()->ModelReady());
    EXPECT_TRUE(p.boxes.errors.empty());
    p.Stop(f);
}

TEST(MainWindow, EnterListsThePathExactlyAsTyped) {
    Program p;
    // An empty model is enough here, since the file is listed but not loaded. It sorts between
    // dir.qmo and ship.qmo, so index 1 is still b.qmo.
    WriteFile(p.dir.File("game1.qmo"), WriteModel({}));
    auto f = p.Start("1");
    ASSERT_TRUE(f->View()->ModelReady());
    TypePath(*f, p.dir.Path() + "/game");  // no trailing separator
    // The typed text is used as the start of a file name, so /game finds game1.qmo. The material
    // directory is built the same way, by adding mat/ straight to it, hence /gamemat/.
    EXPECT_EQ(Items(f->ComboBox1), std::vector<std::string> {"game1.qmo"});
    EXPECT_EQ(f->View()->MaterialDir, p.dir.Path() + "/gamemat/");
    EXPECT_TRUE(f->View()->ModelReady());  // the model shown stays
    EXPECT_EQ(f->Edit1->text().toStdString(), p.dir.Path() + "/game");  // Enter did not reach the field
    TypePath(*f, p.Dir());
    EXPECT_EQ(f->ComboBox1->currentIndex(), -1);
    EXPECT_EQ(f->ComboBox1->count(), 5);
    TypePath(*f, p.dir.Path() + "/missing/");
    EXPECT_EQ(f->ComboBox1->count(), 5);  // what was listed stays, and the status line says why
    EXPECT_EQ(f->StatusText(), "No such directory: " + p.dir.Path() + "/missing/");
    EXPECT_TRUE(p.boxes.errors.empty());
    p.Stop(f);
}

TEST(MainWindow, ATypedDirectoryGetsItsSeparatorAndAMissingOneIsSaidInTheWindow) {
    Program p;
    std::filesystem::create_directories(p.dir.File("Game/mat"));
    std::filesystem::create_directories(p.dir.File("empty"));
    WriteFile(p.dir.File("Game/ship.qmo"), WriteModel({}));
    WriteFile(p.dir.File("file.txt"), {'x'});
    const std::string d = p.dir.Path();
    // The field is what Edit1 shows after Return. It gains a separator when the text names a
    // directory, and keeps the text as typed when it works as a name pattern or leads nowhere.
    struct Case {
        std::string typed, field, status;
        std::vector<std::string> items;
        bool listed;  // else what was listed stays
    } cases[] = {
        {d + "/Game", d + "/Game/", "", {"ship.qmo"}, true},  // as a file manager copies it
        {d + "/game", d + "/game/", "", {"ship.qmo"}, true},  // any case, as game paths are read
        {p.Dir(), p.Dir(), "", {"a.qmo", "b.qmo", "dir.qmo", "ship.qmo"}, true},
        {d + "/s", d + "/s", "", {"ship.qmo"}, true},         // a name pattern that matches
        {d + "/empty", d + "/empty/", "No model files (*.qmo) in " + d + "/empty/", {}, true},
        {d + "/nowhere", d + "/nowhere", "No such directory: " + d + "/nowhere", {}, false},
        {d + "/nowhere/x", d + "/nowhere/x", "No such directory: " + d + "/nowhere/x", {}, false},
        {d + "/file.txt/", d + "/file.txt/", "No such directory: " + d + "/file.txt/", {}, false},
    };
    auto f = p.Start();
    for (const Case& c : cases) {
        // Going back to the program directory makes the cases independent: for a path that fails,
        // the old list and material directory are known to be this one's and not those of the case
        // before.
        TypePath(*f, p.Dir());  // a known list first
        const auto before = Items(f->ComboBox1);
        TypePath(*f, c.typed);
        EXPECT_EQ(f->Edit1->text().toStdString(), c.field) << c.typed;
        EXPECT_EQ(f->StatusText(), c.status) << c.typed;
        EXPECT_EQ(f->StatusLine->toolTip().toStdString(), c.status);
        EXPECT_EQ(Items(f->ComboBox1), c.listed ? c.items : before) << c.typed;
        // The material directory moves together with the list. For the pattern /s it becomes
        // /smat/; for a path that could not be listed it stays at the program directory's mat/.
        EXPECT_EQ(f->View()->MaterialDir, (c.listed ? c.field : p.Dir()) + "mat/") << c.typed;
    }
    EXPECT_TRUE(p.boxes.errors.empty());
    p.Stop(f);
}

TEST(MainWindow, AModelPathOnTheCommandLineThatNamesNothingIsNotFound) {
    Program p;
    // These arguments hold a slash or a backslash or end in .qmo, so they are taken as paths and
    // the message names them. Plain text such as abc gets the message about an invalid integer.
    for (const std::string& arg : {p.dir.Path() + "/AIRSHP.QMO", std::string("nothing.qmo"), std::string("x\\y"),
                                  std::string("games/x")}) {
        p.boxes.errors.clear();
        auto f = p.Start(arg);
        EXPECT_EQ(p.boxes.errors, std::vector<std::string> {"File not found: " + arg + "."});
        EXPECT_FALSE(f->View()->ModelReady()) << arg;
        EXPECT_EQ(f->ComboBox1->count(), 4) << arg;  // the start directory is listed all the same
        p.Stop(f);
    }
}

TEST(MainWindow, BrowseAndCtrlOOpenWhatTheFileDialogPicks) {
    Program p;
    WriteBoat(p, "other/Boat.qmo");
    WriteFile(p.dir.File("other/readme.txt"), {'x'});
    std::vector<std::string> asked;
    std::string answer;
    // The hook takes the place of the dialog. It captures answer by reference, so changing that
    // string decides what the next opening returns, and asked keeps the directory each opening
    // started in.
    TForm1::SetFileDialogHookForTesting([&](const std::string& start) {
        asked.push_back(start);
        return answer;
    });
    auto f = p.Start();
    EXPECT_TRUE(f->Browse->isVisible());
    EXPECT_EQ(f->Browse->geometry().topLeft(), QPoint(232, 4));
    answer = p.dir.File("other/Boat.qmo");
    QTest::mouseClick(f->Browse, Qt::LeftButton);
    ASSERT_EQ(asked, std::vector<std::string> {p.Dir()});  // it opens where the path field is
    EXPECT_EQ(f->Edit1->text().toStdString(), p.dir.File("other") + "/");
    // The dialog gave Boat.qmo while the list shows boat.qmo, so the picked file has to be found
    // in the list without regard to case.
    EXPECT_EQ(f->ComboBox1->currentText().toStdString(), "boat.qmo");
    EXPECT_EQ(f->CurrentModelPath(), p.dir.File("other") + "/boat.qmo");
    EXPECT_TRUE(f->View()->ModelReady());

    f->View()->ClearMesh();
    answer = p.Dir();  // a directory, by the keyboard
    // A shortcut works only in the active window, so the test waits for activation before it sends
    // Ctrl+O.
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
    QTest::keyClick(f->Edit1, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(f->Edit1->text().toStdString(), p.Dir());
    EXPECT_EQ(f->ComboBox1->count(), 4);
    EXPECT_FALSE(f->View()->ModelReady());

    answer = p.dir.File("other/readme.txt");  // another file: its directory is listed
    QTest::mouseClick(f->Browse, Qt::LeftButton);
    EXPECT_EQ(Items(f->ComboBox1), std::vector<std::string> {"boat.qmo"});
    EXPECT_FALSE(f->View()->ModelReady());
    answer = "";  // Cancel changes nothing
    QTest::mouseClick(f->Browse, Qt::LeftButton);
    EXPECT_EQ(f->Edit1->text().toStdString(), p.dir.File("other") + "/");
    EXPECT_TRUE(p.boxes.errors.empty());
    // The hook is static and refers to asked and answer, which are gone once the test returns, so
    // it has to be removed here.
    TForm1::SetFileDialogHookForTesting(nullptr);
    p.Stop(f);
}

TEST(MainWindow, TheBrowseDialogPicksAModelOrADirectoryAboveTheView) {
    Program p;
    WriteBoat(p, "other/boat.qmo");
    auto f = p.Start();
    struct Case {
        std::string select, field;
        bool loads;
    } cases[] = {
        {"other/boat.qmo", p.dir.File("other") + "/", true},
        {"other", p.dir.File("other") + "/", false},  // a directory named, then Open
    };
    for (const Case& c : cases) {
        TypePath(*f, p.Dir());  // where the dialog opens
        // Emptied for each case, so that ModelReady afterwards tells whether this choice loaded a
        // model.
        f->View()->ClearMesh();
        bool onTop = false, found = false;
        std::string selected;
        QTimer poll;
        // The click on Browse below does not return until the dialog is closed. The timer has to
        // be running before it, as its ticks are handled in the dialog's own event loop.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!d || !d->isVisible()) return;
            found = true;
            // The model view stays on top of other windows, so a dialog without this flag could
            // open behind it.
            onTop = d->windowFlags() & Qt::WindowStaysOnTopHint;
            auto* name = d->findChild<QLineEdit*>("fileNameEdit");  // typed as the user would
            if (!name) return;
            // Stopped before the dialog is accepted, so that no further tick handles the same
            // dialog twice.
            poll.stop();
            name->setText(QString::fromStdString(c.select));
            selected = d->selectedFiles().join(",").toStdString();
            // QFileDialog declares accept() as protected while it is public in QDialog. The cast
            // makes the call possible, and as the function is virtual, the file dialog's own
            // version still runs.
            static_cast<QDialog*>(d)->accept();  // the Open button
            if (d->isVisible()) d->reject();     // it did not take the choice: end the test's wait
        });
        poll.start(20);
        QTest::mouseClick(f->Browse, Qt::LeftButton);
        EXPECT_TRUE(found) << c.select;
        EXPECT_TRUE(onTop) << c.select;
        EXPECT_EQ(f->Edit1->text().toStdString(), c.field) << c.select << " selected " << selected;
        EXPECT_EQ(f->View()->ModelReady(), c.loads) << c.select;
        EXPECT_EQ(f->ComboBox1->count(), 1) << c.select;
    }
    EXPECT_TRUE(p.boxes.errors.empty());
    p.Stop(f);
}

TEST(MainWindow, TheViewsCountsAndFrameRateAreShownInTheMainWindow) {
    Program p;
    auto f = p.Start("0");
    const std::string caption = f->View()->title().toStdString();
    // rfind with position 0 looks for a match at the very start, so this checks the beginning of
    // the caption and leaves the changing frame rate after the dash open.
    ASSERT_EQ(caption.rfind("Model Viewer: 12 faces, 8 vertices - ", 0), 0u) << caption;
    EXPECT_EQ(f->CaptionLine->text().toStdString(), caption.substr(std::strlen("Model Viewer: ")));
    EXPECT_TRUE(f->CaptionLine->isVisible());
    EXPECT_LE(f->CaptionLine->sizeHint().width(), f->CaptionLine->width());
    f->View()->ClearMesh();
    EXPECT_EQ(f->CaptionLine->text().toStdString(), "");
    p.Stop(f);
}

TEST(MainWindow, EveryTextFitsItsControlAndTheControlsKeepTheirPlaces) {
    Program p;
    auto f = p.Start();
    for (QPushButton* b : {f->Button1, f->Button2, f->Button3, f->Browse}) {
        EXPECT_LE(b->sizeHint().width(), b->width()) << b->text().toStdString();
        QString text = b->text();
        // The ampersand marks the shortcut letter and is not drawn, so it must not count towards
        // the width of the text.
        text.remove('&');
        EXPECT_LE(b->fontMetrics().horizontalAdvance(text) + 12, b->width()) << b->text().toStdString();  // with a margin
        EXPECT_EQ(b->x(), 232) << b->text().toStdString();
        EXPECT_EQ(b->height(), 25) << b->text().toStdString();
        // right() is the last column covered: from x 232 a button may be at most 221 wide, as 232
        // + 221 - 1 = 452.
        EXPECT_LE(b->geometry().right(), 452) << b->text().toStdString();  // inside the window
        EXPECT_GE(b->width(), 121) << b->text().toStdString();
    }
    for (QLabel* l : {f->Label1, f->Label2, f->Label3, f->Label4, f->Label5})
        EXPECT_LE(l->sizeHint().width(), l->width()) << l->text().toStdString();
    // Nothing added covers a specified control.
    const std::vector<QWidget*> specified {f->Button3, f->Label5, f->Label3, f->ListBox1, f->Edit2};
    // The status and caption lines are compared with the controls near them; intersects is true as
    // soon as two rectangles share a single pixel.
    for (QWidget* added : std::vector<QWidget*> {f->StatusLine, f->CaptionLine})
        for (QWidget* w : specified)
            EXPECT_FALSE(added->geometry().intersects(w->geometry())) << w->objectName().toStdString();
    p.Stop(f);
}

TEST(MainWindow, LogLinesReachTheFileWhenTheHandlerEnds) {
    Program p;
    // Three bytes that are no model. The name sorts third, so index 2 is this file and no longer
    // dir.qmo.
    WriteFile(p.dir.File("c.qmo"), {'b', 'a', 'd'});
    auto f = p.Start();
    const std::string log = p.driveC.File("meshview.txt");
    EXPECT_NE(testutil::ReadText(log).find("MV_VERSION: 238\r\n"), std::string::npos);  // the creation's lines
    Pick(*f, 0);
    EXPECT_NE(testutil::ReadText(log).find("Loading mesh " + p.Dir() + "a.qmo..."), std::string::npos);
    Pick(*f, 2);  // a handler that fails flushes too
    EXPECT_EQ(p.boxes.errors.size(), 1u);
    EXPECT_NE(testutil::ReadText(log).find("c.qmo..."), std::string::npos);
    // A line no handler's end flushes gets there within about a second.
    TheLog().LogLine("written by a frame");
    // No events are handled between writing the line and this read, so it must still be waiting in
    // memory. The wait that follows lets events run, and with them the delayed flush.
    EXPECT_EQ(testutil::ReadText(log).find("written by a frame"), std::string::npos);
    EXPECT_TRUE(QTest::qWaitFor([&] { return testutil::ReadText(log).find("written by a frame") != std::string::npos; },
                                2000));
    p.Stop(f);
    // Read after the form is gone, because the closing lines are written when the log is closed.
    const auto lines = testutil::SplitCrLf(testutil::ReadText(log));
    EXPECT_EQ(lines.back(), std::string(56, '*'));  // the closing as before
}

TEST(MainWindow, StartingMaterialTextThatIsNoNumberLoadsWithZero) {
    Program p;
    auto f = p.Start();
    f->Edit2->setText("letters");
    Pick(*f, 0);
    // The text counts as 0, so the face with the second material gets 0 + 1, where it would have
    // 22001 with the usual 22000.
    EXPECT_EQ(f->View()->Store().face[2].material, 1);
    f->Edit2->setText("");
    Pick(*f, 1);
    EXPECT_EQ(f->View()->Store().face[0].material, 0);
    p.Stop(f);
}

TEST(MainWindow, ArrowKeysInTheClosedListLoadEachModelInTurn) {
    Program p;
    auto f = p.Start("0");
    f->ComboBox1->setFocus();
    QTest::keyClick(f->ComboBox1, Qt::Key_Down);
    EXPECT_EQ(f->CurrentModelPath(), p.Dir() + "b.qmo");
    // This step moves from index 1 to 2 and the next to 3. The directory must neither stop the
    // keys nor raise a box that would interrupt them.
    QTest::keyClick(f->ComboBox1, Qt::Key_Down);  // dir.qmo: nothing loads
    QTest::keyClick(f->ComboBox1, Qt::Key_Down);
    EXPECT_EQ(f->CurrentModelPath(), p.Dir() + "ship.qmo");
    p.Stop(f);
}

TEST(MainWindow, TheLogHoldsTheWholeRun) {
    Program p;
    auto f = p.Start("0");
    p.Stop(f);
    const auto lines = testutil::SplitCrLf(testutil::ReadText(p.driveC.File("meshview.txt")));
    ASSERT_GT(lines.size(), 20u);
    EXPECT_EQ(lines[0].rfind("File opened: ", 0), 0u);
    EXPECT_EQ(lines[2], "MV_VERSION: 238");
    EXPECT_EQ(lines[3], "Init OpenGL...");
    // Gives the index of the first line equal to s, or lines.size() if there is none. A missing
    // loading line therefore fails the second comparison, since no index can be greater.
    const auto at = [&](const std::string& s) { return std::find(lines.begin(), lines.end(), s) - lines.begin(); };
    EXPECT_LT(at("Mesh cleared."), at("Loading mesh " + p.Dir() + "a.qmo..."));
    EXPECT_LT(at("Loading mesh " + p.Dir() + "a.qmo..."), at("done - VERT: 8, VTNM: 6, FVRT: 36, FACE: 12"));
    EXPECT_EQ(lines[lines.size() - 2].rfind("File closed: ", 0), 0u);
    EXPECT_EQ(lines.back(), std::string(56, '*'));
    // A second run appends its block.
    f = p.Start();
    p.Stop(f);
    const auto again = testutil::SplitCrLf(testutil::ReadText(p.driveC.File("meshview.txt")));
    // The first run's lines stay in front, so the index just past them is where the second block
    // must begin.
    EXPECT_EQ(again[lines.size()].rfind("File opened: ", 0), 0u);
}

TEST(MainWindow, ASettingsFileThatCannotBeWrittenStillLetsTheWindowClose) {
    Program p;
    // A directory in the place of the settings file makes the write fail whatever rights the test
    // runs with.
    ASSERT_EQ(::mkdir(p.Ini().c_str(), 0700), 0);
    auto f = p.Start();
    f->close();
    EXPECT_FALSE(f->isVisible());
    // The box shows the exception's message with a full stop added. The placement is tried first,
    // on closing, so its failure is the one reported.
    EXPECT_EQ(p.boxes.errors, std::vector<std::string> {"Unable to write to " + p.Ini() + "."});
    f.reset();  // the path is not tried again: one box for one cause
    EXPECT_EQ(p.boxes.errors.size(), 1u);
}

TEST(MainWindow, WithoutTheLogTheWindowOpensAndHandlersSayWhy) {
    Program p;
    // A directory with the log's name keeps the log from being opened, and the form then starts
    // without a model view.
    ASSERT_EQ(::mkdir(p.driveC.File("meshview.txt").c_str(), 0700), 0);
    auto f = p.Start("0");
    EXPECT_EQ(p.boxes.errors, std::vector<std::string> {"File access denied."});
    // The argument "0" asks for a model, yet the failed log is the one error shown: with no view
    // there is nothing to load into, and no second box appears.
    EXPECT_EQ(f->View(), nullptr);
    TypePath(*f, p.Dir());
    EXPECT_EQ(f->ComboBox1->count(), 4);
    Pick(*f, 0);
    f->Button1->click();
    f->Button2->click();
    // One box from the start plus one each from the pick and the two buttons makes 4. Listing a
    // directory needs no view, so TypePath adds none.
    ASSERT_EQ(p.boxes.errors.size(), 4u);
    EXPECT_EQ(p.boxes.errors[1], "The model view is not available: File access denied.");
    p.Stop(f);
}
