#include "platform/Startup.h"

#include "platform/FpuMask.h"
#include "platform/HeapTuning.h"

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
        if (Set("WAYLAND_DISPLAY") && Set("DISPLAY")) qputenv("QT_QPA_PLATFORM", "xcb");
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

}  // namespace qmo
