#include "platform/Startup.h"

#include "platform/FpuMask.h"
#include "platform/HeapTuning.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace qmo {
namespace {

bool Set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// The display the window system plugin tries first.
std::string DisplayName() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const bool x = !platform || !*platform || std::strncmp(platform, "xcb", 3) == 0;
    if (x && Set("DISPLAY")) return std::getenv("DISPLAY");
    if (Set("WAYLAND_DISPLAY")) return std::getenv("WAYLAND_DISPLAY");
    return platform ? platform : "";
}

// While the application is created: a plugin that cannot start ends in qFatal and an
// abort. Its warnings are held back, so that failing prints our line alone; on success
// they go to the handler that was there before.
struct StartingUp {
    static inline const char* name = nullptr;
    static inline std::mutex lock;  // the plugin's event thread may write too
    static inline std::vector<std::pair<QtMsgType, QString>> held;

    static void Handler(QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtFatalMsg) {
            std::fprintf(stderr, "%s: cannot connect to the display %s; start it from a desktop session\n", name,
                         DisplayName().c_str());
            std::fflush(stderr);
            std::_Exit(1);
        }
        std::lock_guard<std::mutex> g(lock);
        held.emplace_back(type, text);
    }
};

int g_pipe[2] = {-1, -1};
const int kQuitSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void OnQuitSignal(int signo) {
    const int saved = errno;
    const unsigned char b = static_cast<unsigned char>(signo);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &b, 1);  // a full pipe drops it: one is enough
    errno = saved;
}

}  // namespace

std::unique_ptr<QApplication> StartApplication(int& argc, char** argv, const char* name) {
    MaskFpuExceptions();  // before any window or GL call
    KeepHeapTop();
    if (!Set("QT_QPA_PLATFORM")) {
        if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) {
            std::fprintf(stderr,
                         "%s: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); start it from a desktop session\n",
                         name);
            std::exit(1);
        }
        if (Set("WAYLAND_DISPLAY") && Set("DISPLAY")) ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    StartingUp::name = name;
    const QtMessageHandler previous = qInstallMessageHandler(StartingUp::Handler);
    auto app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previous);
    {
        std::lock_guard<std::mutex> g(StartingUp::lock);
        for (const auto& [type, text] : StartingUp::held) previous(type, QMessageLogContext(), text);
        StartingUp::held.clear();
    }
    std::setlocale(LC_NUMERIC, "C");
    return app;
}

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
