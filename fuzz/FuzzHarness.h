#pragma once
// The fuzz harnesses: one function per target, run by the libFuzzer executable
// fuzz_<name> and by the unit test that replays seeds and kept findings. Each one
// feeds the input to its parser, checks what must hold whatever the bytes, and
// returns the message of the system error the input raised ("" when none).
#include "FuzzTargets.h"  // generated from the target list in fuzz/CMakeLists.txt

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

using Harness = std::string (*)(const uint8_t* data, size_t size);

#define QMO_FUZZ_DECLARE(name) std::string Run_##name(const uint8_t* data, size_t size);
QMO_FUZZ_TARGET_LIST(QMO_FUZZ_DECLARE)
#undef QMO_FUZZ_DECLARE

struct Target {
    const char* name;
    Harness run;
};

// Every target, in the order of the list.
inline const std::vector<Target>& Targets() {
#define QMO_FUZZ_ENTRY(name) Target {#name, &Run_##name},
    static const std::vector<Target> targets {QMO_FUZZ_TARGET_LIST(QMO_FUZZ_ENTRY)};
#undef QMO_FUZZ_ENTRY
    return targets;
}

}  // namespace fuzz
