/*
 * Runs a table of packed integers through GlUnpackColor and compares each channel, with alpha
 * expected to be 1 throughout.
 */
#include "texture/TexelColor.h"

#include <gtest/gtest.h>

using namespace qmo;

TEST(GlUnpackColor, SplitsBytesAndKeepsOutsideAsNegativeRed) {
    struct Case {
        // Red is the lowest byte: 0x804020 gives red 0x20 / 255. Signed, because -1 must give red
        // -1 / 255, not white.
        int32_t c;
        float r, g, b;
    } cases[] = {
        {0x0000FF, 1, 0, 0},
        {0xFFFFFF, 1, 1, 1},
        {0x804020, 32 / 255.0f, 64 / 255.0f, 128 / 255.0f},
        {0, 0, 0, 0},
        {-1, -1 / 255.0f, 0, 0},
    };
    for (const Case& c : cases) {
        const UnpackedColor u = GlUnpackColor(c.c);
        EXPECT_FLOAT_EQ(u.red, c.r) << c.c;
        EXPECT_FLOAT_EQ(u.green, c.g) << c.c;
        EXPECT_FLOAT_EQ(u.blue, c.b) << c.c;
        EXPECT_FLOAT_EQ(u.alpha, 1.0f) << c.c;
    }
}
