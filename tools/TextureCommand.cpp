// qmotool texture: a texture file's image as PNG.
#include "Commands.h"
#include "ImageFiles.h"
#include "UsageError.h"

namespace qmotool {

namespace {

// ReadGctImage has already printed why it returned nothing, so status 1 is all that is left to
// add. WritePng gets the input's name as well, to refuse an output that names the same file.
int Texture(const Arguments& a) {
    const std::vector<std::string>& files = a.files;
    if (files.size() != 2) throw qmotool::UsageError("texture needs IN.gct and OUT.png");
    const auto image = qmotool::ReadGctImage(files[0]);
    return image ? qmotool::WritePng(*image, files[1], files[0]) : 1;
}

}  // namespace

// The empty list means that the command takes no options.
Command TextureCommand() {
    return {"texture",
            "       qmotool texture IN.gct OUT.png\n",
            "texture  decodes a compressed texture file and writes its width x height RGB\n"
            "         image as PNG.\n",
            {},
            Texture};
}

}  // namespace qmotool
