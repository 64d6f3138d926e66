/*
 * Milliseconds come from the steady clock unless a replacement sits in the shared static, which is
 * looked up at each call.
 */
#include "platform/Clock.h"

#include <chrono>

namespace qmo {
namespace {
std::function<uint32_t()>& Override() {
    static std::function<uint32_t()> f;
    return f;
}
}  // namespace

uint32_t timeGetTime() {
    if (Override()) return Override()();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    // The cast keeps the low 32 bits, so the count starts again at 0 after 2^32 ms, about 49.7
    // days.
    return static_cast<uint32_t>(ms.count());
}

void SetClockForTesting(std::function<uint32_t()> clock) { Override() = std::move(clock); }

}  // namespace qmo
