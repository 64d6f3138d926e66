// qmoview: the program entry.
#include "app/Unit1.h"
#include "platform/FpuMask.h"

#include <QApplication>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
bool Set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

const char kHelp[] =
    "Usage: qmoview [INDEX]\n"
    "Views the model files (*.qmo) of a game directory and their textures.\n"
    "INDEX selects and loads that entry (from 0) of the sorted model list of the\n"
    "program's own directory at start-up.\n"
    "The diagnostic log and the dump files live in drive C: $QMOVIEW_DRIVE_C, else\n"
    "$XDG_DATA_HOME/qmoview/drive_c. Window placement is kept in vansels.ini beside\n"
    "the program.\n";
}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    qmo::MaskFpuExceptions();  // before any window or GL call
    if (!Set("QT_QPA_PLATFORM")) {
        if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) {
            std::fputs("qmoview: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); start it from a desktop session\n",
                       stderr);
            return 1;
        }
        // Window positions and stay-on-top need X: use XWayland under Wayland.
        if (Set("WAYLAND_DISPLAY") && Set("DISPLAY")) ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    int rc = 0;
    {
        qmo::TForm1 form;
        form.show();
        rc = app.exec();
    }
    return rc;
}
