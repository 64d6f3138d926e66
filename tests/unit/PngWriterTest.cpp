#include "platform/Exceptions.h"
#include "platform/PngWriter.h"

#include <gtest/gtest.h>

#include <QImage>

using qmo::EncodePngBytes;
using qmo::PngPixels;

TEST(PngWriter, RowsReadBackAsTheyWereWithTheirStrideAndAlpha) {
    // 5 x 3 pixels, rows padded to 20 bytes (RGB) and 24 (RGBA), every byte its own value.
    for (const int channels : {3, 4}) {
        const size_t stride = channels == 3 ? 20 : 24;
        std::vector<uint8_t> rows(stride * 3);
        for (size_t i = 0; i < rows.size(); ++i) rows[i] = uint8_t(i * 37 + 11);
        const std::vector<uint8_t> png = EncodePngBytes({rows.data(), 5, 3, channels, stride});
        QImage img;
        ASSERT_TRUE(img.loadFromData(png.data(), int(png.size()), "PNG")) << channels;
        ASSERT_EQ(img.size(), QSize(5, 3));
        EXPECT_EQ(img.hasAlphaChannel(), channels == 4);
        img = img.convertToFormat(QImage::Format_RGBA8888);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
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
