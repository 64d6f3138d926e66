#pragma once
// How the process's heap behaves, set once at start-up.

namespace qmo {

// The GL driver frees and allocates large blocks many times a frame; glibc's defaults
// hand the heap top back to the system after each such free and fault it in again on
// the next allocation. This keeps up to 256 MiB free at the top and grows the heap by
// 1 MiB more than asked; a larger pad costs resident memory where the kernel backs the
// heap with huge pages (16 MiB added 6.5 MB at start-up).
void KeepHeapTop();

// glibc's own figures (a 128 KiB trim threshold, no top pad), for measuring against.
void TrimHeapTopAsGlibcDoes();

}  // namespace qmo
