#include "loaders/GctLoad.h"

#include <new>

namespace qmo::loaders {

std::string FileTooLargeMessage() {
    return "File too large for a texture (more than " + std::to_string(kMaxGctFileBytes) + " bytes)";
}

bool LoadGct(const uint8_t* data, size_t size, GctImage& image, std::string& error) noexcept {
    try {
        try {
            if (size > kMaxGctFileBytes) {
                error = FileTooLargeMessage();
                return false;
            }
            MemoryFile in(data, size);
            // A wrong magic is read on, as by the viewer; the host found the file by its name.
            image = DecodeGctImage(in, [](const std::string&) {});
            return true;
        } catch (const Exception& e) {
            error = e.Message();
        } catch (const std::bad_alloc&) {
            error = "Out of memory";
        } catch (const std::exception& e) {
            error = e.what();
        } catch (...) {
            error = "Unknown error";
        }
    } catch (...) {  // the message itself could not be built
    }
    return false;
}

}  // namespace qmo::loaders
