#include "TestUtil.h"
#include "app/Placement.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace qmo;
using testutil::TempDir;

namespace {
struct FakeWindow : PlacementTarget {
    std::string name = "Form1";
    int state = 0, left = 539, top = 98, width = 238, height = 227;
    std::vector<std::string> calls;
    std::string Name() const override { return name; }
    int WindowState() const override { return state; }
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
    FakeWindow again;
    LoadFormPlacement(ini, again, 60, 200, 463, 294);
    EXPECT_EQ(again.left, 10);
    EXPECT_EQ(again.top, 20);
}

TEST(Placement, BadValuesFallBackAndOtherStatesSkipPosition) {
    TempDir d;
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
    ASSERT_TRUE(std::filesystem::create_directory(d.File("vansels.ini")));  // refused even for root
    IniFile ini(d.File("vansels.ini"));
    FakeWindow w;
    try {
        SaveFormPlacement(ini, w);
        ADD_FAILURE();
    } catch (const EIniFileError& e) {
        EXPECT_EQ(e.Message(), "Unable to write to " + d.File("vansels.ini"));
    }
}

TEST(Placement, ScreenPixelsComeBackAsWrittenAtEveryScale) {
    for (const double scale : {1.0, 1.25, 1.5, 2.0, 3.0}) {
        for (const int origin : {0, 1920}) {  // the screen's own corner stays where it is
            for (const int pixels : {origin, origin + 60, origin + 540, origin + 1082, origin - 300}) {
                const int logical = FromScreenPixels(pixels, origin, scale);
                // Written back, it is within what one logical pixel covers, and then stays.
                const int again = ToScreenPixels(logical, origin, scale);
                EXPECT_LE(std::abs(again - pixels), static_cast<int>(scale / 2 + 0.5)) << scale << " " << pixels;
                EXPECT_EQ(ToScreenPixels(FromScreenPixels(again, origin, scale), origin, scale), again);
            }
        }
        for (const int size : {220, 463, 294, 9, 1}) {
            const int client = SizeFromScreenPixels(size, 8, scale);
            EXPECT_GE(client, 1);
            if (size > 8) {
                EXPECT_LE(std::abs(SizeToScreenPixels(client, 8, scale) - size), static_cast<int>(scale / 2 + 0.5));
            }
        }
    }
    EXPECT_EQ(FromScreenPixels(1082, 0, 2.0), 541);  // a place at scale 2 is half as many of Qt's pixels
    EXPECT_EQ(ToScreenPixels(541, 0, 2.0), 1082);
    EXPECT_EQ(SizeFromScreenPixels(463, 8, 2.0), 228);
    EXPECT_EQ(SizeToScreenPixels(455, 8, 2.0), 918);
    EXPECT_EQ(FromScreenPixels(2020, 1920, 2.0), 1970);
}

TEST(Placement, ATitleBarOffEveryScreenComesBackOntoTheNearest) {
    const std::vector<QRect> screens {QRect(0, 0, 1600, 1000), QRect(1600, 0, 1280, 1024)};
    struct Case {
        QRect frame;
        QPoint to;
    } cases[] = {
        {{540, 100, 228, 247}, {540, 100}},      // on screen: left alone
        {{1500, 100, 228, 247}, {1500, 100}},    // across both
        {{-150, 100, 228, 247}, {-150, 100}},    // most of it off, enough to grab
        {{-200, 100, 228, 247}, {0, 100}},       // 28 pixels left: back on the left edge
        {{1082, 1010, 1400, 1200}, {1082, 1010}}, // 14 rows on the taller second screen
        {{1082, 1030, 1400, 1200}, {1600, 997}},  // below both: onto the nearer, as far as it goes
        {{3000, -500, 228, 247}, {2652, 0}},     // right of and above the second
        {{5000, 5000, 228, 247}, {2652, 997}},
        {{100, -20, 228, 247}, {100, 0}},        // 7 of 27 rows showing are not enough
    };
    for (const Case& c : cases)
        EXPECT_EQ(TitleBarOnScreen(c.frame, screens), c.to) << c.frame.x() << "," << c.frame.y();
}
