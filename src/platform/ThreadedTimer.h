#pragma once
// A timer whose worker thread sleeps for the interval, then runs the tick on the
// main thread and waits until it has run: at most one tick is ever pending.
// Suspended while disabled, with interval 0 or without a handler; each change of
// these takes effect at once.
#include <QObject>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace qmo {

enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

class TThreadedTimer : public QObject {
    Q_OBJECT
public:
    explicit TThreadedTimer(QObject* parent = nullptr);
    ~TThreadedTimer() override;  // stops and joins; never deadlocks

    bool Enabled() const;
    void SetEnabled(bool value);
    uint16_t Interval() const;
    void SetInterval(uint16_t ms);
    // Kept as a property; the worker only sleeps, so it is not applied to the thread.
    TThreadPriority ThreadPriority() const { return priority_; }
    void SetThreadPriority(TThreadPriority p) { priority_ = p; }
    void SetOnTimer(std::function<void()> handler);

    // Ends the worker. From inside a tick it only marks the end; the join follows
    // in the destructor.
    void Stop();

private:
    void Run();
    void Tick();
    bool RunnableLocked() const { return enabled_ && interval_ != 0 && hasHandler_; }
    void Changed();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool enabled_ = true;
    uint16_t interval_ = 1000;
    bool hasHandler_ = false;
    bool quit_ = false;
    uint64_t generation_ = 0;  // bumped by every change so a sleep starts over
    TThreadPriority priority_ = tpNormal;
    std::function<void()> onTimer_;  // main thread only
    bool inTick_ = false;            // main thread only
    std::atomic<bool> finished_ {false};
    std::thread worker_;
};

}  // namespace qmo
