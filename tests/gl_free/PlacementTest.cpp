/*
 * Loads and saves a window's placement through an IniFile and a fake window, so the rules can be
 * checked without a real one. LoadFormPlacement reads the section named after the window and calls
 * its setters; FakeWindow notes those calls in order, which shows both what was set and what was
 * left alone. SaveFormPlacement goes the other way through the getters, and the tests then look at
 * the file or load it into a fresh fake.
 */
#include "TestUtil.h"
#include "app/mytools.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace qmo;
using testutil::TempDir;

namespace {
struct FakeWindow : PlacementTarget {
    std::string name = "Form1";
    int state = 0, left = 539, top = 98, width = 238, height = 227;
    std::vector<std::string> calls;
    std::string Name() const override { return name; }
    int WindowState() const override { return state; }
    // The assignment inside to_string stores the value and records it in one step, so a save after
    // a load writes what the setters got.
    void SetWindowState(int s) override { calls.push_back("state" + std::to_string(state = s)); }
    int Left() const override { return left; }
    int Top() const override { return top; }
    int Width() const override { return width; }
    int Height() const override { return height; }
    void SetLeft(int v) override { calls.push_back("left" + std::to_string(left = v)); }
    void SetTop(int v) override { calls.push_back("top" + std::to_string(top = v)); }
    void SetWidth(int v) override { calls.push_back("width" + std::to_string(width = v)); }
    void SetHeight(int v) override { calls.push_back("height" + std::to_string(height = v)); }
};
}  // namespace

TEST(Placement, FirstRunUsesTheDefaultsAndSavingWritesThemBack) {
    TempDir d;
    IniFile ini(d.File("vansels.ini"));
    FakeWindow w;
    LoadFormPlacement(ini, w, 60, 200, 463, 294);
    EXPECT_EQ(w.calls, (std::vector<std::string> {"state0", "left60", "top200", "width463", "height294"}));
    w.left = 10;
    w.top = 20;
    SaveFormPlacement(ini, w);
    EXPECT_EQ(testutil::ReadText(d.File("vansels.ini")),
              "[Form1]\r\nWindowState=0\r\nLeft=10\r\nTop=20\r\nWidth=463\r\nHeight=294\r\n");
    // A fresh fake starts at left 539 and top 98 and the defaults are 60 and 200, so 10 and 20
    // must come from the file.
    FakeWindow again;
    LoadFormPlacement(ini, again, 60, 200, 463, 294);
    EXPECT_EQ(again.left, 10);
    EXPECT_EQ(again.top, 20);
}

TEST(Placement, BadValuesFallBackAndOtherStatesSkipPosition) {
    TempDir d;
    // Width=ab is no number, so Width falls back to 463; WindowState and Left are absent and
    // become 0 and 60.
    fixtures::WriteFile(d.File("vansels.ini"),
                        {'[', 'F', 'o', 'r', 'm', '1', ']', '\n', 'W', 'i', 'd', 't', 'h', '=', 'a', 'b', '\n'});
    IniFile ini(d.File("vansels.ini"));
    FakeWindow w;
    LoadFormPlacement(ini, w, 60, -1, 463, 294);  // -1: Top is neither read nor set
    EXPECT_EQ(w.calls, (std::vector<std::string> {"state0", "left60", "width463", "height294"}));

    ini.WriteInteger("Form1", "WindowState", 2);
    ini.WriteInteger("Form1", "Left", 5);
    FakeWindow max;
    LoadFormPlacement(ini, max, 60, 200, 463, 294);
    EXPECT_EQ(max.calls, (std::vector<std::string> {"state2"}));
    max.state = 2;
    // This fake still has left 539, so a position written here would replace the stored 5.
    SaveFormPlacement(ini, max);  // a state that is not normal writes no position
    EXPECT_EQ(ini.ReadInteger("Form1", "Left", 0), 5);

    ini.WriteInteger("Form1", "WindowState", 7);  // edited by hand: shown as normal
    FakeWindow odd;
    LoadFormPlacement(ini, odd, 60, 200, 463, 294);
    EXPECT_EQ(odd.calls.front(), "state0");
    EXPECT_EQ(odd.left, 5);
}

TEST(Placement, ARefusedWriteNamesTheFile) {
    TempDir d;
    ASSERT_EQ(::mkdir(d.File("vansels.ini").c_str(), 0700), 0);  // refused even for root
    IniFile ini(d.File("vansels.ini"));
    FakeWindow w;
    try {
        SaveFormPlacement(ini, w);
        // Reached when the save returns without throwing; without it the test would pass in that
        // case.
        ADD_FAILURE();
    } catch (const EIniFileError& e) {
        EXPECT_EQ(e.Message(), "Unable to write to " + d.File("vansels.ini"));
    }
}
