#pragma once
// Independent steps of one export (decoding textures, encoding images) on several
// threads at once.
#include <cstddef>
#include <functional>

namespace qmo {

// Runs work(i) for every i in [0, count) on up to `threads` threads (0: one per core),
// this one among them. When steps throw, the one of the lowest index is rethrown after
// every step has ended.
void ParallelFor(size_t count, int threads, const std::function<void(size_t)>& work);

}  // namespace qmo
