// qmoview: the program entry.
#include "app/Unit1.h"
#include "platform/Startup.h"

#include <cstdio>
#include <cstring>

namespace {
const char kHelp[] =
    "Usage: qmoview [INDEX]\n"
    "Views the model files (*.qmo) of a game directory and their textures.\n"
    "INDEX selects and loads that entry (from 0) of the sorted model list of the\n"
    "program's own directory at start-up.\n"
    "The diagnostic log and the dump files live in drive C: $QMOVIEW_DRIVE_C, else\n"
    "$XDG_DATA_HOME/qmoview/drive_c. Window placement is kept in vansels.ini beside\n"
    "the program. SIGINT, SIGTERM and SIGHUP end it as closing the main window does.\n";
}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    const auto app = qmo::StartApplication(argc, argv, "qmoview");
    // A quit signal ends every event loop (a box's too, and boxes shown after it return
    // at once), then the main window closes as if the user had closed it.
    bool quitSignalled = false;
    const qmo::QuitSignals onQuit([&] {
        quitSignalled = true;
        QCoreApplication::exit(0);
    });
    int rc = 0;
    {
        qmo::TForm1 form;  // a signal during its creation (a box open) ends the creation's box
        if (!quitSignalled) {
            form.show();
            rc = app->exec();
        }
        if (quitSignalled) {
            QCoreApplication::exit(0);  // exec() cleared it: closing must not wait on a box either
            form.close();
        }
    }
    return rc;
}
