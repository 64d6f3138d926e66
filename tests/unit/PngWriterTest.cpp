/*
 * Checks EncodePngBytes from three sides: rows decoded again by QImage, the messages of refused
 * images, and a byte comparison with a file written directly through libpng. Images go in as a
 * PngPixels holding a pointer into the test's own buffer, so that buffer has to live through the
 * call. Decoding shows that the pixels are right; the comparison also pins filter choice and
 * compression, which decoded pixels cannot reveal.
 */
#include "platform/Exceptions.h"
#include "platform/PngWriter.h"

#include <gtest/gtest.h>

#include <QImage>

using qmo::EncodePngBytes;
using qmo::PngPixels;

TEST(PngWriter, RowsReadBackAsTheyWereWithTheirStrideAndAlpha) {
    // 5 x 3 pixels, rows padded to 20 bytes (RGB) and 24 (RGBA), every byte its own value.
    for (const int channels : {3, 4}) {
        // The pixels take 5 * 3 = 15 or 5 * 4 = 20 bytes of a row, leaving 5 or 4 of padding. A
        // writer that ignored the stride would go wrong from the second row on.
        const size_t stride = channels == 3 ? 20 : 24;
        std::vector<uint8_t> rows(stride * 3);
        for (size_t i = 0; i < rows.size(); ++i) rows[i] = uint8_t(i * 37 + 11);
        const std::vector<uint8_t> png = EncodePngBytes({rows.data(), 5, 3, channels, stride});
        QImage img;
        ASSERT_TRUE(img.loadFromData(png.data(), int(png.size()), "PNG")) << channels;
        ASSERT_EQ(img.size(), QSize(5, 3));
        EXPECT_EQ(img.hasAlphaChannel(), channels == 4);
        // The alpha check has to come before this: the new format has an alpha channel whatever
        // the file held.
        img = img.convertToFormat(QImage::Format_RGBA8888);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                // With 3 channels, pixel (2, 1) starts at byte 20 + 6 = 26, whose value is 26 * 37
                // + 11 = 973, or 205 in a byte.
                const uint8_t* p = &rows[size_t(y) * stride + size_t(x * channels)];
                EXPECT_EQ(img.pixel(x, y), qRgba(p[0], p[1], p[2], channels == 4 ? p[3] : 255)) << x << "," << y;
            }
    }
}

TEST(PngWriter, ImpossibleImagesAreRefusedWithWhatIsWrong) {
    const uint8_t px[12] = {};
    const struct {
        PngPixels p;
        const char* message;
    } cases[] = {
        {{px, 0, 2, 3, 0}, "Cannot encode a PNG image of 0 x 2 pixels with 3 channels"},
        {{px, 2, -1, 4, 0}, "Cannot encode a PNG image of 2 x -1 pixels with 4 channels"},
        {{px, 2, 2, 2, 0}, "Cannot encode a PNG image of 2 x 2 pixels with 2 channels"},
        {{nullptr, 2, 2, 3, 0}, "Cannot encode a PNG image of 2 x 2 pixels with 3 channels"},
        {{px, 1000001, 1, 3, 0}, "Cannot encode the PNG image: Invalid IHDR data"},  // libpng's limit of a side
    };
    for (const auto& c : cases) {
        try {
            EncodePngBytes(c.p);
            ADD_FAILURE() << c.message;
        } catch (const qmo::Exception& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

#include <png.h>

#include <random>

namespace {

// The file libpng writes when it chooses each row's filter itself, as the writer did
// before it chose them: the writer's files must stay these bytes.
std::vector<uint8_t> LibpngChooses(const PngPixels& p) {
    std::vector<uint8_t> out;
    // With neither an error handler nor a setjmp, an error inside libpng ends the process, so p
    // must be an image libpng accepts.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp s, png_bytep data, png_size_t size) {
            auto* o = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(s));
            o->insert(o->end(), data, data + size);
        },
        [](png_structp) {});
    png_set_IHDR(png, info, png_uint_32(p.width), png_uint_32(p.height), 8,
                 p.channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Given two filters, libpng picks one per row by the smaller sum of absolute differences. The
    // level matters as much here, since it changes the compressed bytes.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP | PNG_FILTER_SUB);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    for (int y = 0; y < p.height; ++y) png_write_row(png, p.data + p.stride * size_t(y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace

TEST(PngWriter, EachRowsFilterIsTheOneLibpngChooses) {
    // A fixed seed gives the same noise on each run, so a mismatch can be reproduced.
    std::mt19937 random(7);
    // Noise, smooth ramps both ways, flat areas and rows where both filters sum the same.
    const auto pixel = [&](int kind, int x, int y, int c) -> uint8_t {
        // In kind 4 the left and the upper neighbour both differ by 2, which brings the two
        // filters' sums together.
        switch (kind) {
            case 0: return uint8_t(random());
            case 1: return uint8_t(x * 3 + c);
            case 2: return uint8_t(y * 5 + c * 40);
            case 3: return uint8_t((x / 7 + y / 5) % 2 ? 200 : 17);
            case 4: return uint8_t(x * 2 + y * 2);
            default: return uint8_t((x * y + c) % 256 < 128 ? x + y : random() % 3);
        }
    };
    int cases = 0;
    for (const int channels : {3, 4})
        for (const auto& [w, h] : std::vector<std::pair<int, int>> {{1, 9}, {9, 1}, {2, 2}, {5, 3}, {17, 16}, {64, 40}, {256, 256}})
            for (int kind = 0; kind < 6; ++kind) {
                const size_t stride = size_t(w * channels + 3);  // padded rows too
                std::vector<uint8_t> rows(stride * size_t(h), 0xEE);
                // The kind moves on every 8 rows, so the best filter can change within one image:
                // kind 4 turns to noise at row 16, as (4 + 2) % 6 = 0.
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        for (int c = 0; c < channels; ++c)
                            rows[size_t(y) * stride + size_t(x * channels + c)] = pixel((kind + y / 8) % 6, x, y, c);
                const PngPixels p {rows.data(), w, h, channels, stride};
                EXPECT_EQ(EncodePngBytes(p), LibpngChooses(p)) << w << " x " << h << ", " << channels << " channels, kind " << kind;
                ++cases;
            }
    // 2 channel counts * 7 sizes * 6 kinds.
    EXPECT_EQ(cases, 84);
}
