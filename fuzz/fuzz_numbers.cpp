// The integer conversions of the command line (no default) and of the "Starting
// MAT:" field (default 0), and the material numbers and file names made from it.
// Input: the text, or with a first byte 0x01 four bytes of an int32 to be written
// as text and read back.
#include "FuzzHarness.h"
#include "FuzzUtil.h"
#include "mesh/MaterialName.h"
#include "platform/Exceptions.h"
#include "platform/Format.h"

#include <cstring>

namespace fuzz {

std::string Run_numbers(const uint8_t* data, size_t size) {
    if (size >= 5 && data[0] == 0x01) {
        int32_t v;
        std::memcpy(&v, data + 1, 4);
        const std::string padding(reinterpret_cast<const char*>(data + 5), size - 5);
        Check(qmo::StrToInt(std::to_string(v)) == v, "an integer's own text is not read back");
        if (padding.find_first_not_of(" \t") == std::string::npos)
            Check(qmo::StrToInt(padding + std::to_string(v)) == v, "leading blanks change the value");
        return "";
    }
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\0'));  // command lines and fields are C strings
    std::string error;
    int32_t value = 0;
    try {
        value = qmo::StrToInt(text);
    } catch (const qmo::EConvertError& e) {
        error = e.Message();
    }
    if (!error.empty()) {
        Check(error == "'" + text + "' is not a valid integer value", "the conversion error's text");
        Check(qmo::StrToIntDef(text, 0) == 0 && qmo::StrToIntDef(text, -7) == -7, "a default not used");
        return error;
    }
    Check(qmo::StrToIntDef(text, 0) == value && qmo::StrToIntDef(text, value ^ 1) == value,
          "the two conversions disagree");
    Check(text.find_first_not_of(" \t+-0123456789") == std::string::npos, "a text with other characters read");
    Check(qmo::StrToInt(std::to_string(value)) == value, "a value's own text is not read back");
    // A starting number and every material index a polygon can hold.
    for (uint32_t index : {0u, 1u, 65535u}) {
        const int32_t material = qmo::AddMaterial(value, index);
        const std::string stem = qmo::MaterialFileStem(material);
        Check(stem.size() >= 8 && stem.substr(stem.size() - std::to_string(material).size()) == std::to_string(material),
              "a material file name that does not end in its number");
    }
    return "";
}

}  // namespace fuzz
