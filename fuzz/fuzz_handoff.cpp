// What a second start sends the running viewer over its socket: any other process of
// the same user can write these bytes. A message is taken only as one of the two kinds
// EncodeHandoff writes, with an absolute directory and a bare name, and writes back
// to the same bytes.
#include "FuzzHarness.h"
#include "FuzzUtil.h"
#include "app/Handoff.h"

namespace fuzz {

std::string Run_handoff(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::optional<qmo::Handoff> h = qmo::DecodeHandoff(bytes);
    if (!h) return "not a message";
    Check(size <= qmo::kMaxHandoffBytes, "a message past the limit taken");
    Check(qmo::EncodeHandoff(*h) == bytes, "a message that does not write back to its bytes");
    if (h->open) {
        const std::string& dir = h->open->gameDir;
        Check(!dir.empty() && dir.find('\0') == std::string::npos, "a directory with a NUL byte or none");
        Check(h->open->modelName.find_first_of(std::string("/\0", 2)) == std::string::npos,
              "a model name with a separator or a NUL byte");
    }
    return "";
}

}  // namespace fuzz
