// qmotool: the viewer's readers on the command line, for modders' scripts.
#include "Command.h"
#include "TerminalText.h"
#include "UsageError.h"
#include "Version.h"

#include "platform/Exceptions.h"
#include "platform/FilesReplaced.h"
#include "platform/Format.h"
#include "platform/Process.h"

#include <iostream>
#include <string>
#include <vector>

namespace {

// Standard output is flushed first, so that an account printed up to the failure comes before the
// error message.
int Fail(const std::exception& e) {
    std::cout.flush();
    std::cerr << qmotool::ForTerminal(qmo::MessageOf(e), stderr) << '\n';
    return 1;
}

// Status 2 tells scripts that the command line was wrong; 1 means that the work failed.
int Usage(const std::string& problem) {
    std::cout.flush();
    std::cerr << "qmotool: " << problem << '\n' << qmotool::UsageText();
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args = qmo::ProgramArguments(argc, argv);
    if (args.empty()) return Usage("no command given");
    if (args[0] == "--help" || args[0] == "-h") {
        std::cout << qmotool::UsageText();
        return 0;
    }
    if (args[0] == "--version") {
        std::cout << "qmotool " << qmo::kProgramVersion << " (Mesh Viewer version "
                  << qmo::FormatFloat("0.00", qmo::kMeshViewVersionNumber) << ")\n";
        return 0;
    }
    const qmotool::Command* command = qmotool::FindCommand(args[0]);
    if (!command) return Usage("unknown command '" + args[0] + "'");
    // The command's name goes, so that ParseArguments does not take it for a file.
    args.erase(args.begin());
    // Set up before the command runs, so a signal during its work finds the handlers in place.
    qmo::RemoveStagedFilesOnSignals();
    try {
        return command->run(qmotool::ParseArguments(command->options, args));
    } catch (const qmotool::UsageError& e) {
        return Usage(e.what());
    } catch (const std::exception& e) {
        return Fail(e);
    }
}
