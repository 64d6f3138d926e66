#include "platform/PngWriter.h"

#include "platform/Exceptions.h"

#include <png.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <csetjmp>
#include <string>

namespace qmo {
namespace {

void Append(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

void Flush(png_structp) {}

[[noreturn]] void Fail(png_structp png, png_const_charp message) {
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    png_longjmp(png, 1);
}

void Ignore(png_structp, png_const_charp) {}

// libpng's measure of a filtered row: each byte's distance from 0 taken as signed,
// min(d, 256 - d). Both filters' sums over the whole row (libpng stops one once it
// exceeds the other, which decides the same).
size_t Distance(uint8_t d) { return std::min<size_t>(d, 256 - size_t(d)); }

void FilterSums(const uint8_t* row, const uint8_t* prev, size_t bytes, size_t bpp, size_t& sub, size_t& up) {
    size_t s = 0, u = 0, i = 0;
    for (; i < bpp && i < bytes; ++i) {
        s += Distance(row[i]);
        u += Distance(static_cast<uint8_t>(row[i] - prev[i]));
    }
#ifdef __SSE2__
    __m128i sums = _mm_setzero_si128(), sumu = _mm_setzero_si128();
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= bytes; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
        const __m128i ds = _mm_sub_epi8(x, _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i - bpp)));
        const __m128i du = _mm_sub_epi8(x, _mm_loadu_si128(reinterpret_cast<const __m128i*>(prev + i)));
        sums = _mm_add_epi64(sums, _mm_sad_epu8(_mm_min_epu8(ds, _mm_sub_epi8(zero, ds)), zero));
        sumu = _mm_add_epi64(sumu, _mm_sad_epu8(_mm_min_epu8(du, _mm_sub_epi8(zero, du)), zero));
    }
    s += size_t(_mm_cvtsi128_si64(sums)) + size_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
    u += size_t(_mm_cvtsi128_si64(sumu)) + size_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sumu, sumu)));
#endif
    for (; i < bytes; ++i) {
        s += Distance(static_cast<uint8_t>(row[i] - row[i - bpp]));
        u += Distance(static_cast<uint8_t>(row[i] - prev[i]));
    }
    sub = s;
    up = u;
}

}  // namespace

std::vector<uint8_t> EncodePngBytes(const PngPixels& p) {
    if (p.width < 1 || p.height < 1 || (p.channels != 3 && p.channels != 4) || !p.data)
        throw Exception("Cannot encode a PNG image of " + std::to_string(p.width) + " x " + std::to_string(p.height) +
                        " pixels with " + std::to_string(p.channels) + " channels");
    const size_t stride = p.stride ? p.stride : size_t(p.width) * size_t(p.channels);
    std::string error;
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, Fail, Ignore);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        throw Exception("Cannot encode the PNG image: out of memory");
    }
    // Nothing with a destructor is created between here and the rows' end.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw Exception("Cannot encode the PNG image: " + error);
    }
    out.reserve(stride * size_t(p.height) / 2 + 1024);
    png_set_write_fn(png, &out, Append, Flush);
    png_set_IHDR(png, info, png_uint_32(p.width), png_uint_32(p.height), 8,
                 p.channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // libpng's choice per row between "Up" and "Sub" alone: files no larger than its
    // search over all five filters (Up alone is 20 % larger on smooth gradients), at
    // under half its time; zlib's level 1 is its fastest that still compresses.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP | PNG_FILTER_SUB);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    // Each row's filter is libpng's choice (Up where its sum is smaller, else Sub),
    // made here in one pass so that libpng filters each row once, not twice. The first
    // row and an image one pixel wide or high are libpng's own: it narrows the filters
    // there, and the first row sets up the previous row's buffer.
    const size_t rowBytes = size_t(p.width) * size_t(p.channels);
    const bool choose = p.width > 1 && p.height > 1;
    for (int y = 0; y < p.height; ++y) {
        const uint8_t* row = p.data + stride * size_t(y);
        if (choose && y > 0) {
            size_t sub = 0, up = 0;
            FilterSums(row, row - stride, rowBytes, size_t(p.channels), sub, up);
            png_set_filter(png, PNG_FILTER_TYPE_BASE, up < sub ? PNG_FILTER_UP : PNG_FILTER_SUB);
        }
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    out.shrink_to_fit();  // the room made for the worst case would stay between the next images' memory
    return out;
}

}  // namespace qmo
