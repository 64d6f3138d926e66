/*
 * Waits on a second thread until the destructor sets finished_ or the limit passes, and calls
 * expired only in the second case.
 */
#include "Watchdog.h"

namespace qmotool {

// thread_ is the last member, so the mutex, condition and flag exist before the thread uses them.
Watchdog::Watchdog(std::chrono::milliseconds limit, std::function<void()> expired)
    : thread_([this, limit, expired = std::move(expired)] {
          std::unique_lock lock(mutex_);
          if (!done_.wait_for(lock, limit, [this] { return finished_; })) expired();
      }) {}

Watchdog::~Watchdog() {
    {
        const std::lock_guard lock(mutex_);
        finished_ = true;
    }
    done_.notify_one();
    thread_.join();
}

}  // namespace qmotool
