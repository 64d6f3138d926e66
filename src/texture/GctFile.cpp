/*
 * Reads a texture file: an eight-byte magic, width, height, one byte that is read but not used,
 * then a compressed block decoded into the caller's pixels. The path overload opens the file and
 * hands it to the stream overload, which decodes only if GctImageBytes accepts the size.
 * TextureReadError turns an exception into a message that names the path and a plainer reason.
 */
#include "texture/GctFile.h"

#include "platform/ByteOrder.h"
#include "platform/FilesReplaced.h"
#include "platform/Paths.h"
#include "texture/compr.h"

#include <cstring>

namespace qmo {

bool ReadGctFile(InputFile& in, uint8_t* pixels, int32_t& width, int32_t& height,
                 const TextSink& invalidMagic, size_t* decoded) {
    char magic[8];
    in.Read(magic, sizeof magic);
    // The magic need not contain a zero, so the length is capped at its eight bytes.
    const std::string text(magic, strnlen(magic, sizeof magic));
    // A wrong magic is only reported; reading goes on unless the sink throws.
    if (text != "CRGB____") invalidMagic(text);
    uint8_t dims[9];
    in.Read(dims, 4);
    width = LoadI32Le(dims);
    in.Read(dims + 4, 4);
    height = LoadI32Le(dims + 4);
    in.Read(dims + 8, 1);
    if (GctImageBytes(width, height) == 0) return false;  // checked before decoding: the block may be whole
    int32_t reported = 0;
    size_t produced = 0;
    ReadCompressedBlock(in, pixels, kTextureHighIndex, reported, produced);
    if (decoded) *decoded = produced;
    return true;
}

bool ReadGctFile(const std::string& path, uint8_t* pixels, int32_t& width, int32_t& height,
                 const TextSink& invalidMagic, size_t* decoded) {
    UntypedFile f;  // closes on every path
    f.OpenRead(path);
    const bool fits = ReadGctFile(f, pixels, width, height, invalidMagic, decoded);
    f.Close();
    return fits;
}

Exception TextureReadError(const std::string& path, const std::exception& e) {
    std::string reason = MessageOf(e);
    std::string kind;
    try {
        // The kind of file explains more than the read error does; if it cannot be determined, the
        // original reason stands.
        kind = NonRegularKind(NativePath(path));
    } catch (const EInOutError&) {
    }
    if (!kind.empty()) reason = "not a regular file (" + kind + ")";
    const std::string unknown = "_BlockRead: Unknown format (";
    // Five characters must follow the prefix; the first four are quoted and the last is dropped.
    if (reason.rfind(unknown, 0) == 0 && reason.size() == unknown.size() + 5)
        reason = "its data is not a compressed block (it starts with " + reason.substr(unknown.size(), 4) + ")";
    else if (reason.rfind("Compressed block: ", 0) == 0)
        reason = "its data is damaged: " + reason.substr(18);
    return Exception("Cannot read the texture " + path + ": " + reason);
}

size_t GctImageBytes(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0 || width > 65536 || height > 65536) return 0;
    const size_t row = static_cast<size_t>(width) * 3;
    // Rows are padded to a multiple of 4 bytes, except the last. A 5 by 2 image has rows of 15
    // bytes and a stride of 16, so it takes 16 + 15 = 31.
    const size_t stride = (row + 3) & ~size_t {3};
    const size_t bytes = stride * static_cast<size_t>(height - 1) + row;
    return bytes <= kTexturePixelBytes ? bytes : 0;
}

}  // namespace qmo
