// The main window's model list with names people give files: accents, other encodings.
#include "gl/GuiUtil.h"
#include "app/Unit1.h"
#include "platform/Paths.h"

#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <gtest/gtest.h>

using namespace qmo;
using namespace fixtures;

namespace {

struct Game {
    testutil::TempDir dir;
    testutil::DriveC driveC;
    guiutil::Boxes boxes;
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
    Game g({"caf\xe9.qmo", "zeta.qmo"});
    TForm1 f("0");
    EXPECT_EQ(Items(f.ComboBox1), (std::vector<std::string> {"caf\xc3\xa9.qmo", "zeta.qmo"}));
    EXPECT_TRUE(g.boxes.errors.empty());
    EXPECT_TRUE(f.View()->ModelReady());
    EXPECT_EQ(f.CurrentModelPath(), g.dir.Path() + "/caf\xe9.qmo");
    EXPECT_EQ(f.View()->Store().face.Count(), 12);
}

TEST(ModelListWindow, TheListIsInReadingOrderAndTheFirstArgumentFollowsIt) {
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
    emit f.ComboBox1->activated(2);
    EXPECT_EQ(f.CurrentModelPath(), g.dir.Path() + "/zeta.qmo");
    EXPECT_TRUE(g.boxes.errors.empty());
}
