#pragma once
// The last line of defence of a command that must end: when it has not finished in
// time, `expired` runs on the watchdog's own thread (it is expected to end the process).
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace qmotool {

class Watchdog {
public:
    Watchdog(std::chrono::milliseconds limit, std::function<void()> expired);
    ~Watchdog();  // the work finished: `expired` never runs
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::thread thread_;
};

}  // namespace qmotool
