#pragma once
// A monotonic millisecond clock taken as unsigned 32 bits; differences wrap.
#include <cstdint>
#include <functional>

namespace qmo {

uint32_t timeGetTime();

// Tests replace the clock to control elapsed time; an empty function restores it.
void SetClockForTesting(std::function<uint32_t()> clock);

}  // namespace qmo
