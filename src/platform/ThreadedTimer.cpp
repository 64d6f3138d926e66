/*
 * Drives a timer from a worker: Run sleeps on wake_ until the interval ends, then queues Tick to
 * the object's thread and blocks until it has run. mutex_ guards the settings, quit_ and
 * generation_, and the setters report through Changed, which cuts the sleep short. Run releases
 * the mutex before the tick, so Tick and the handler can take it.
 */
#include "platform/ThreadedTimer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>

#include <chrono>

namespace qmo {

TThreadedTimer::TThreadedTimer(QObject* parent) : QObject(parent) {
    worker_ = std::thread([this] { Run(); });
}

TThreadedTimer::~TThreadedTimer() {
    Stop();
    // The worker may be waiting for the main thread to run a tick: deliver the
    // posted call (Tick sees quit and does nothing) until the thread has returned.
    while (!finished_.load()) {
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // Joined only after finished_ is set: an earlier join would block this thread while the worker
    // waits for it to run Tick.
    if (worker_.joinable()) worker_.join();
}

void TThreadedTimer::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
}

// Called with mutex_ held, so the worker cannot miss a change between its check and its sleep.
void TThreadedTimer::Changed() {
    ++generation_;
    wake_.notify_all();
}

bool TThreadedTimer::Enabled() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return enabled_;
}

void TThreadedTimer::SetEnabled(bool value) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (enabled_ == value) return;
    enabled_ = value;
    Changed();
}

uint16_t TThreadedTimer::Interval() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return interval_;
}

void TThreadedTimer::SetInterval(uint16_t ms) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (interval_ == ms) return;
    interval_ = ms;
    Changed();
}

void TThreadedTimer::SetOnTimer(std::function<void()> handler) {
    // Assigned outside the lock because the worker never touches onTimer_; it sees only
    // hasHandler_.
    onTimer_ = std::move(handler);
    std::lock_guard<std::mutex> lock(mutex_);
    hasHandler_ = static_cast<bool>(onTimer_);
    Changed();
}

void TThreadedTimer::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!quit_) {
        if (!RunnableLocked()) {
            const uint64_t seen = generation_;
            wake_.wait(lock, [&] { return quit_ || generation_ != seen; });
            continue;
        }
        const uint64_t seen = generation_;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(interval_);
        // True means a stop or a change, and the loop starts over: with an interval of 1000, a
        // change after 600 ms begins a whole new interval. False means the deadline passed
        // undisturbed, and the tick is due.
        if (wake_.wait_until(lock, deadline, [&] { return quit_ || generation_ != seen; })) continue;
        lock.unlock();
        QMetaObject::invokeMethod(this, [this] { Tick(); }, Qt::BlockingQueuedConnection);
        lock.lock();
    }
    lock.unlock();
    finished_.store(true);
}

void TThreadedTimer::Tick() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (quit_ || !RunnableLocked()) return;  // switched off while the tick was on its way
    }
    if (inTick_) return;
    inTick_ = true;
    try {
        onTimer_();
    } catch (...) {
        // Left set, the flag would make each later tick return without calling the handler.
        inTick_ = false;
        throw;
    }
    inTick_ = false;
}

}  // namespace qmo
