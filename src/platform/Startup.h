#pragma once
// The process start-up that the program, the GUI tests and the GL benchmarks share,
// and the end on a quit signal.
#include <QApplication>

#include <functional>
#include <memory>

namespace qmo {

// Masks the FPU exceptions before anything else, keeps the heap top (HeapTuning.h),
// chooses X under Wayland (window positions and stay-on-top need it), creates the
// application and sets LC_NUMERIC back to "C". Without a display, or with one that
// cannot be reached, prints one line starting with `name` to standard error and ends
// the process with status 1.
std::unique_ptr<QApplication> StartApplication(int& argc, char** argv, const char* name);

// While it lives, SIGINT, SIGTERM and SIGHUP run `onSignal` on the main thread from
// the event loop: the handler only writes the signal's number to a pipe that a socket
// notifier reads. A second signal of the same kind ends the process the default way.
// One at a time; the default actions come back at its end.
class QuitSignals {
public:
    explicit QuitSignals(std::function<void()> onSignal);
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace qmo
