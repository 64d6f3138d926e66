/*
 * Spreads steps over threads through one shared atomic counter, so a thread that finishes early
 * takes the next index. Each index has its own error entry, read only after the joins.
 */
#include "export/Parallel.h"

#include "platform/Process.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace qmo {

void ParallelFor(size_t count, int threads, const std::function<void(size_t)>& work) {
    if (threads <= 0) threads = UsableCores();
    std::vector<std::exception_ptr> errors(count);
    std::atomic<size_t> next {0};
    auto run = [&] {
        for (size_t i = next++; i < count; i = next++) {
            try {
                work(i);
            } catch (...) {
                // An exception leaving a pool thread's function would end the program.
                errors[i] = std::current_exception();
            }
        }
    };
    std::vector<std::thread> pool;
    // The caller counts as one thread: count 3 with threads 8 starts two more.
    for (size_t t = 1; t < std::min(count, size_t(threads)); ++t) {
        try {
            pool.emplace_back(run);
        } catch (const std::system_error&) {
            break;  // no more threads to be had: those running do the rest
        }
    }
    run();
    for (std::thread& t : pool) t.join();
    for (const std::exception_ptr& e : errors)
        if (e) std::rethrow_exception(e);
}

}  // namespace qmo
