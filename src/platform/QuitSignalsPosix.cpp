#include "platform/Startup.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace qmo {
namespace {

// The handler writes the signal into a pipe; the event loop reads it there.
int g_pipe[2] = {-1, -1};
const int kQuitSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void OnQuitSignal(int signo) {
    const int saved = errno;
    const unsigned char b = static_cast<unsigned char>(signo);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &b, 1);  // a full pipe drops it: one is enough
    errno = saved;
}

}  // namespace

struct QuitSignals::Impl {
    std::function<void()> onSignal;
    std::unique_ptr<QSocketNotifier> notifier;
};

QuitSignals::QuitSignals(std::function<void()> onSignal) : impl_(std::make_unique<Impl>()) {
    impl_->onSignal = std::move(onSignal);
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::perror("quit signals: pipe");
        return;  // the signals keep their default actions
    }
    impl_->notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    QObject::connect(impl_->notifier.get(), &QSocketNotifier::activated, [impl = impl_.get()] {
        unsigned char buf[16];
        while (::read(g_pipe[0], buf, sizeof buf) > 0) {
        }
        impl->onSignal();
    });
    struct sigaction sa {};
    sa.sa_handler = OnQuitSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART | SA_RESETHAND;  // a second one ends the process
    for (int s : kQuitSignals) ::sigaction(s, &sa, nullptr);
}

QuitSignals::~QuitSignals() {
    if (!impl_->notifier) return;
    for (int s : kQuitSignals) ::signal(s, SIG_DFL);
    impl_->notifier.reset();
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

}  // namespace qmo
