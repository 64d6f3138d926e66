#pragma once
// What a second start of the viewer hands the running one: a model file or game
// directory to open, or only "come to the front". No display needed.
#include "app/LaunchArgs.h"

#include <cstddef>
#include <optional>
#include <string>

namespace qmo {

struct Handoff {
    std::optional<OpenRequest> open;  // nothing: only bring the windows to the front
};

// A message is a few paths; anything longer is refused unread.
constexpr size_t kMaxHandoffBytes = 3 * 4096 + 64;

std::string EncodeHandoff(const Handoff& handoff);
// Nothing for bytes that are not a message of EncodeHandoff's.
std::optional<Handoff> DecodeHandoff(const std::string& bytes);

// The name of the local socket one running instance serves: one per user and drive C,
// since two instances on the same drive C would share its log.
std::string InstanceKey(const std::string& driveCRoot, unsigned userId);

}  // namespace qmo
