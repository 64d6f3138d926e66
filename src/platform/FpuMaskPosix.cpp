/*
 * Loads the x87 control word and adds the SSE mask bits, leaving other MXCSR bits alone; other
 * processors are untouched.
 */
#include "platform/FpuMask.h"

#include <cfenv>
#if defined(__x86_64__) || defined(__i386__)
#include <fpu_control.h>
#include <xmmintrin.h>
#endif

namespace qmo {

void MaskFpuExceptions() {
#if defined(__x86_64__) || defined(__i386__)
    fpu_control_t cw = 0x133F;
    _FPU_SETCW(cw);
    _mm_setcsr(_mm_getcsr() | _MM_MASK_MASK);
#endif
}

}  // namespace qmo
