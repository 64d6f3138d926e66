/*
 * Sets two glibc malloc options; setting either also stops glibc adjusting its mmap threshold by
 * itself.
 */
#include "platform/HeapTuning.h"

#include <malloc.h>

namespace qmo {

void KeepHeapTop() {
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_TOP_PAD, 1024 * 1024);
}

void TrimHeapTopAsGlibcDoes() {
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    mallopt(M_TOP_PAD, 0);
}

}  // namespace qmo
