#include "ImportCommand.h"

#include "UsageError.h"
#include "import/Import.h"
#include "platform/Format.h"

#include <iostream>

namespace qmo {

int ImportCommand(const std::vector<std::string>& args) {
    using qmotool::UsageError;
    ImportOptions options;
    std::vector<std::string> files;
    bool flags = true;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (!flags || a == "-" || a.empty() || a[0] != '-') {
            files.push_back(a);
        } else if (a == "--") {
            flags = false;
        } else if (a == "--template") {
            options.templatePath = qmotool::OptionValue(args, i, a, "a model file");
        } else if (a.rfind("--template=", 0) == 0) {
            options.templatePath = a.substr(11);
        } else if (a == "--starting-mat") {
            options.startingMat = StrToInt(qmotool::OptionValue(args, i, a, "a number"));
        } else if (a.rfind("--starting-mat=", 0) == 0) {
            options.startingMat = StrToInt(a.substr(15));
        } else {
            throw UsageError("unknown option " + a);
        }
    }
    if (files.size() != 2) throw UsageError("import needs IN.glb, IN.gltf or IN.obj and OUT.qmo");
    struct Out : LineSink {
        void LogLine(const std::string& text) override { std::cout << text << '\n'; }
    } out;
    ImportModel(files[0], files[1], options, out);
    return 0;
}

}  // namespace qmo
