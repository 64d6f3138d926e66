#include "platform/Startup.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QMetaObject>

#include <windows.h>

namespace qmo {
namespace {

QObject* g_receiver = nullptr;
std::function<void()>* g_onSignal = nullptr;

// Ctrl+C, Ctrl+Break and the console's close: the main thread closes as the main
// window's close does; this thread waits so that the process is not ended under it.
BOOL WINAPI OnConsoleControl(DWORD) {
    if (!g_receiver) return FALSE;
    QMetaObject::invokeMethod(g_receiver, [] { if (g_onSignal) (*g_onSignal)(); }, Qt::QueuedConnection);
    return TRUE;
}

// The session's end reaches the top-level windows as messages.
class EndSessionFilter : public QAbstractNativeEventFilter {
public:
    explicit EndSessionFilter(std::function<void()>* onSignal) : onSignal_(onSignal) {}
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override {
        if (type != "windows_generic_MSG") return false;
        const MSG* msg = static_cast<const MSG*>(message);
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
    ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
    if (auto* app = QCoreApplication::instance()) {
        impl_->filter = std::make_unique<EndSessionFilter>(&impl_->onSignal);
        app->installNativeEventFilter(impl_->filter.get());
    }
}

QuitSignals::~QuitSignals() {
    ::SetConsoleCtrlHandler(OnConsoleControl, FALSE);
    if (impl_->filter)
        if (auto* app = QCoreApplication::instance()) app->removeNativeEventFilter(impl_->filter.get());
    g_receiver = nullptr;
    g_onSignal = nullptr;
}

}  // namespace qmo
