#include "import/ImportedMesh.h"

#include "platform/Utf8Text.h"

namespace qmo {

std::string NameFromUtf8(const std::string& utf8) {
    // The export keeps a name that is UTF-8 and turns any other from Latin-1.
    std::string latin1;
    if (!IsUtf8(utf8) || !Utf8ToLatin1(utf8, latin1)) return utf8;
    return IsUtf8(latin1) ? utf8 : latin1;
}

}  // namespace qmo
