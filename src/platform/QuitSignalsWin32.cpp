#include "platform/Startup.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QMetaObject>

#include <windows.h>

namespace qmo {
namespace {

QObject* g_receiver = nullptr;
std::function<void()>* g_onSignal = nullptr;
HANDLE g_closed = nullptr;  // set once the main thread has closed, when QuitSignals goes

// How long a console's close, log-off or shut-down waits for the main window's close:
// the system ends the process when this routine returns (and after about 5 s anyway).
constexpr DWORD kCloseWaitMs = 4500;

// Ctrl+C, Ctrl+Break and the console's close: the main thread closes as the main
// window's close does.
BOOL WINAPI OnConsoleControl(DWORD event) {
    if (!g_receiver) return FALSE;
    QMetaObject::invokeMethod(g_receiver, [] { if (g_onSignal) (*g_onSignal)(); }, Qt::QueuedConnection);
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        ::WaitForSingleObject(g_closed, kCloseWaitMs);
    return TRUE;
}

// The session's end reaches the top-level windows as messages. The close starts at the
// query, when the loops can still unwind (a box may be open): once WM_ENDSESSION has
// been answered the system may end the process at any time.
class EndSessionFilter : public QAbstractNativeEventFilter {
public:
    explicit EndSessionFilter(std::function<void()>* onSignal) : onSignal_(onSignal) {}
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override {
        if (type != "windows_generic_MSG") return false;
        const MSG* msg = static_cast<const MSG*>(message);
        if (msg->message == WM_QUERYENDSESSION) {
            (*onSignal_)();
            if (result) *result = TRUE;  // nothing is unsaved: the session may end
            return true;
        }
        if (msg->message == WM_ENDSESSION && msg->wParam) {
            (*onSignal_)();
            if (result) *result = 0;
            return true;
        }
        return false;
    }

private:
    std::function<void()>* onSignal_;
};

}  // namespace

struct QuitSignals::Impl {
    std::function<void()> onSignal;
    QObject receiver;
    std::unique_ptr<EndSessionFilter> filter;
};

QuitSignals::QuitSignals(std::function<void()> onSignal) : impl_(std::make_unique<Impl>()) {
    impl_->onSignal = std::move(onSignal);
    g_receiver = &impl_->receiver;
    g_onSignal = &impl_->onSignal;
    g_closed = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
    if (auto* app = QCoreApplication::instance()) {
        impl_->filter = std::make_unique<EndSessionFilter>(&impl_->onSignal);
        app->installNativeEventFilter(impl_->filter.get());
    }
}

QuitSignals::~QuitSignals() {
    if (impl_->filter)
        if (auto* app = QCoreApplication::instance()) app->removeNativeEventFilter(impl_->filter.get());
    g_receiver = nullptr;
    g_onSignal = nullptr;
    // A console close waiting in OnConsoleControl may let the process end now. The
    // handler stays installed (and the event open): removing it under a waiting call
    // would hand the event to the default handler, which ends the process at once.
    if (g_closed) ::SetEvent(g_closed);
}

}  // namespace qmo
