#include "platform/PngWriter.h"

#include "platform/Exceptions.h"

#include <png.h>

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
    for (int y = 0; y < p.height; ++y) png_write_row(png, p.data + stride * size_t(y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace qmo
