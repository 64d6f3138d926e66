// The main window's model list with names people give files: accents, other encodings.
#include "gl/GuiUtil.h"
#include "app/Unit1.h"
#include "platform/Paths.h"

#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <gtest/gtest.h>

#include <algorithm>

using namespace qmo;
using namespace fixtures;

namespace {

// Fills a program directory with one single-cube model per name and pins the default locale to
// en_US, resetting both settings on exit. The first two tests build this state and then a TForm1,
// which lists the directory in ComboBox1; they compare the list with UTF-8 text and the opened
// path with the bytes on disk. Declare the form after the fixture, so that it is destroyed while
// the directory still exists.
struct Game {
    testutil::TempDir dir;
    testutil::DriveC driveC;
    guiutil::Boxes boxes;
    // Constructed before the constructor's body runs, so it holds the default locale as it was
    // before setDefault.
    QLocale oldLocale;

    explicit Game(const std::vector<std::string>& names) {
        QLocale::setDefault(QLocale("en_US"));  // the user's locale
        SetProgramDirectoryForTesting(dir.Path() + "/");
        for (const std::string& name : names) {
            Model m;
            m.publicMaterials = {"x"};
            m.objects = {CubeObject("cube", 1, 1)};
            WriteFile(dir.File(name), WriteModel(m));
        }
    }
    ~Game() {
        SetProgramDirectoryForTesting("");
        QLocale::setDefault(oldLocale);
    }
};

std::vector<std::string> Items(const QComboBox* c) {
    std::vector<std::string> out;
    for (int i = 0; i < c->count(); ++i) out.push_back(c->itemText(i).toStdString());
    return out;
}

}  // namespace

TEST(ModelListWindow, NamesNotValidInTheLocaleAreShownAndLoaded) {
    // The byte E9 is an accented e in Latin-1 but is not valid UTF-8 here. The list should show it
    // as the UTF-8 pair C3 A9, while the path keeps the single byte, since only that names the
    // file on disk.
    Game g({"caf\xe9.qmo", "zeta.qmo"});
    TForm1 f("0");
    EXPECT_EQ(Items(f.ComboBox1), (std::vector<std::string> {"caf\xc3\xa9.qmo", "zeta.qmo"}));
    EXPECT_TRUE(g.boxes.errors.empty());
    EXPECT_TRUE(f.View()->ModelReady());
    EXPECT_EQ(f.CurrentModelPath(), g.dir.Path() + "/caf\xe9.qmo");
    // Six sides of two triangles each make 12.
    EXPECT_EQ(f.View()->Store().face.Count(), 12);
}

TEST(ModelListWindow, TheListIsInReadingOrderAndTheFirstArgumentFollowsIt) {
    // In plain byte order C3 would sort after z, but this name is expected between apple and zeta,
    // so argument 1, counted from zero, means it. ASCII letters are listed in lower case; the
    // accented capital stays.
    Game g({"zeta.qmo", "\xc3\x89lan.qmo", "Apple.QMO"});
    TForm1 f("1");
    EXPECT_EQ(Items(f.ComboBox1), (std::vector<std::string> {"apple.qmo", "\xc3\x89lan.qmo", "zeta.qmo"}));
    EXPECT_EQ(f.CurrentModelPath(), g.dir.Path() + "/\xc3\x89lan.qmo");
    EXPECT_TRUE(f.View()->ModelReady());
    EXPECT_FALSE(f.ComboBox1->isEditable());
    // Enter refills the list the same way.
    f.Edit1->setText(QString::fromStdString(g.dir.Path() + "/"));
    QTest::keyClick(f.Edit1, Qt::Key_Return);
    EXPECT_EQ(Items(f.ComboBox1), (std::vector<std::string> {"apple.qmo", "\xc3\x89lan.qmo", "zeta.qmo"}));
    EXPECT_EQ(f.ComboBox1->currentIndex(), -1);
    f.ComboBox1->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so the test
    // emits it to trigger the load.
    emit f.ComboBox1->activated(2);
    EXPECT_EQ(f.CurrentModelPath(), g.dir.Path() + "/zeta.qmo");
    EXPECT_TRUE(g.boxes.errors.empty());
}

TEST(ModelListWindow, NamesDifferingOnlyInCaseEachOpenTheirOwnFile) {
    // One cube in "Barrel.qmo", two in "barrel.qmo": the caption tells which was read.
    testutil::TempDir dir;
    testutil::DriveC driveC;
    guiutil::Boxes boxes;
    SetProgramDirectoryForTesting(dir.Path() + "/");
    const struct {
        const char* name;
        int cubes;
    } files[] = {{"Barrel.qmo", 1}, {"barrel.qmo", 2}};
    for (const auto& file : files) {
        Model m;
        m.publicMaterials = {"x"};
        // Each further cube numbers its vertices from 8 higher, past the eight of the one before:
        // 0, then 8.
        for (int i = 0; i < file.cubes; ++i)
            m.objects.push_back(CubeObject("cube", 1, 1, static_cast<uint16_t>(8 * i)));
        WriteFile(dir.File(file.name), WriteModel(m));
    }
    // The caption without the frame rate the view appends.
    const auto counts = [](const TForm1& f) {
        const std::string c = f.View()->Caption();
        return c.substr(0, c.find(" - "));
    };
    const auto caption = [](int cubes) {
        return "Model Viewer: " + std::to_string(12 * cubes) + " faces, " + std::to_string(8 * cubes) + " vertices";
    };
    {
        TForm1 f("");
        EXPECT_EQ(Items(f.ComboBox1), (std::vector<std::string> {"barrel.qmo", "barrel.qmo"}));
        // Picking each entry opens the file it was listed from.
        std::vector<std::string> opened;
        for (int i = 0; i < f.ComboBox1->count(); ++i) {
            f.ComboBox1->setCurrentIndex(i);
            emit f.ComboBox1->activated(i);
            // Both labels read the same, so only the path tells which entry was opened; the extra
            // 1 drops the slash after the directory.
            const std::string name = f.CurrentModelPath().substr(dir.Path().size() + 1);
            opened.push_back(name);
            EXPECT_EQ(counts(f), caption(name == "Barrel.qmo" ? 1 : 2)) << name;
        }
        // Sorted because the test leaves open which of the two equal labels comes first.
        std::sort(opened.begin(), opened.end());
        EXPECT_EQ(opened, (std::vector<std::string> {"Barrel.qmo", "barrel.qmo"}));
    }
    // Named on the command line, each file selects its own entry.
    for (const auto& file : files) {
        TForm1 f(dir.File(file.name));
        EXPECT_EQ(f.CurrentModelPath(), dir.File(file.name));
        EXPECT_EQ(counts(f), caption(file.cubes)) << file.name;
    }
    // A name matching neither exactly still finds an entry with the case ignored.
    {
        TForm1 f(dir.File("BARREL.QMO"));
        EXPECT_TRUE(f.View()->ModelReady());
        EXPECT_EQ(AsciiLower(f.CurrentModelPath()), AsciiLower(dir.File("barrel.qmo")));
    }
    EXPECT_TRUE(boxes.errors.empty());
    SetProgramDirectoryForTesting("");
}
