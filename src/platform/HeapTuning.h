#pragma once
// How the process's heap behaves, set once at start-up.

namespace qmo {

// The GL driver frees and allocates large blocks many times a frame; glibc's defaults
// hand the heap top back to the system after each such free and fault it in again on
// the next allocation. This keeps up to 256 MiB free at the top and grows the heap by
// 16 MiB at a time (pages never touched cost no memory).
void KeepHeapTop();

// glibc's own figures (a 128 KiB trim threshold, no top pad), for measuring against.
void TrimHeapTopAsGlibcDoes();

}  // namespace qmo
