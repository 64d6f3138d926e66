/*
 * Checks how a pixel format's channel widths and shifts become palette colours, and which format
 * the program requests. BuildPalette reads each index as packed channel bits and scales every
 * channel to 0 to 255.
 */
#include "view/PixelFormat.h"

#include <QSurfaceFormat>

#include <gtest/gtest.h>

using namespace qmo;

TEST(Palette, ThreeThreeTwoBitsSpreadEachChannelOverItsRange) {
    PixelFormatDescription f;
    f.dwFlags = PFD_NEED_PALETTE;
    f.cColorBits = 8;
    f.cRedBits = 3;
    f.cRedShift = 0;
    f.cGreenBits = 3;
    f.cGreenShift = 3;
    f.cBlueBits = 2;
    f.cBlueShift = 6;
    const auto p = BuildPalette(f);
    ASSERT_EQ(p.size(), 256u);
    auto rgb = [&](size_t i) { return std::array<int, 3> {p[i].peRed, p[i].peGreen, p[i].peBlue}; };
    EXPECT_EQ(rgb(0), (std::array<int, 3> {0, 0, 0}));
    // One step of a 3-bit channel is 255 / 7, rounded to 36.
    EXPECT_EQ(rgb(1), (std::array<int, 3> {36, 0, 0}));
    EXPECT_EQ(rgb(7), (std::array<int, 3> {255, 0, 0}));
    // 56 is 7 << 3, green alone at its maximum; 192 below is 3 << 6, blue alone.
    EXPECT_EQ(rgb(56), (std::array<int, 3> {0, 255, 0}));
    EXPECT_EQ(rgb(192), (std::array<int, 3> {0, 0, 255}));
    EXPECT_EQ(rgb(255), (std::array<int, 3> {255, 255, 255}));
    for (const auto& e : p) EXPECT_EQ(e.peFlags, 0);
}

TEST(Palette, AChannelWithoutBitsStaysZeroAndLargeFormatsGetNone) {
    PixelFormatDescription f;
    f.cColorBits = 4;
    f.cRedBits = 2;
    f.cGreenBits = 2;
    f.cGreenShift = 2;
    f.cBlueBits = 0;
    const auto p = BuildPalette(f);
    // Four colour bits give 1 << 4 entries, even though PFD_NEED_PALETTE is not set here.
    ASSERT_EQ(p.size(), 16u);
    EXPECT_EQ(p[15].peRed, 255);
    // A channel of zero bits has a maximum of 0, so there is nothing to scale by.
    EXPECT_EQ(p[15].peBlue, 0);
    f.cColorBits = 24;
    EXPECT_TRUE(BuildPalette(f).empty());
}

TEST(PixelFormat, RequestIsDoubleBufferedRgbaWithDepth32) {
    const PixelFormatDescription r = PixelFormatRequest();
    EXPECT_EQ(r.nSize, 40);
    EXPECT_EQ(r.nVersion, 1);
    // Draw to window (4), OpenGL support (0x20) and double buffer (1).
    EXPECT_EQ(r.dwFlags, 0x25u);
    EXPECT_EQ(r.iPixelType, PFD_TYPE_RGBA);
    EXPECT_EQ(r.cColorBits, 24);
    EXPECT_EQ(r.cDepthBits, 32);
    EXPECT_EQ(r.cRedBits + r.cAlphaBits + r.iLayerType, 0);
    const PixelFormatDescription d = DescribeFormat(SurfaceFormatFor(r));
    EXPECT_FALSE(d.dwFlags & PFD_NEED_PALETTE);
    EXPECT_EQ(d.cDepthBits, 32);
}
