// qmoview: the program entry.
#include "app/LaunchArgs.h"
#include "app/SingleInstance.h"
#include "app/Unit1.h"
#include "platform/Process.h"
#include "platform/Startup.h"

#include <cstdio>
int main(int argc, char** argv) {
    qmo::AttachToParentConsole();
    if (const auto rc = qmo::PrintHelpOrVersion(argc, argv)) return *rc;
    const auto app = qmo::StartApplication(argc, argv, "qmoview");
    // A second start on the same drive C would find the log locked: the running one
    // takes its file over.
    if (const auto handedOver = qmo::HandOverToRunningInstance(qmo::TForm1::FirstArgument())) return *handedOver;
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
        const qmo::InstanceServer later([&form](const qmo::Handoff& h) {
            if (h.open) form.OpenAsDrop(*h.open);
            form.BringToFront();
        });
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
