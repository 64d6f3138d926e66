#include "platform/HeapTuning.h"

namespace qmo {

// The Windows heap keeps freed blocks for reuse by itself: nothing to tune.
void KeepHeapTop() {}

void TrimHeapTopAsGlibcDoes() {}

}  // namespace qmo
