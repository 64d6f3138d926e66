#include "platform/FpuMask.h"

#include <float.h>
#include <xmmintrin.h>

namespace qmo {

void MaskFpuExceptions() {
    _controlfp(_MCW_EM, _MCW_EM);  // x87 and SSE masks
    // The x87 word in full (64-bit precision, round to nearest): _controlfp refuses the
    // precision bits on x64.
    const unsigned short cw = 0x133F;
    asm volatile("fldcw %0" : : "m"(cw));
    _mm_setcsr(_mm_getcsr() | _MM_MASK_MASK);
}

}  // namespace qmo
