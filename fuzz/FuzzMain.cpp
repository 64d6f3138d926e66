// The libFuzzer entry of one target (QMO_FUZZ_TARGET names it); the work is the
// harness function the replay test runs too.
#include "FuzzHarness.h"
#include "FuzzUtil.h"

#define QMO_FUZZ_CAT(a, b) a##b
#define QMO_FUZZ_RUN(name) QMO_FUZZ_CAT(fuzz::Run_, name)

static_assert(qmo::kTablesPoisoned, "fuzz builds poison the tables' unused slots");

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::RequirePoisoning();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QMO_FUZZ_RUN(QMO_FUZZ_TARGET)(data, size);
    return 0;
}
