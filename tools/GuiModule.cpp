// qmotool's side of the seam to its QtGui and GL part (GuiModule.h).
#include "GuiModule.h"

#ifdef QMOTOOL_GUI_MODULE
#include "Version.h"

#include "platform/Exceptions.h"
#include "platform/FileSystem.h"

#include <dlfcn.h>

#include <filesystem>

namespace qmotool {

namespace {

using Entry = const GuiModule* (*)(const char* version);

// Beside the program (the build tree), else where the package installs it, relative
// to the program's directory. Null with the reason in `error` when neither loads.
const GuiModule* Load(std::string& error) {
    const std::filesystem::path exe = qmo::ExecutablePath();
    if (!exe.is_absolute()) {  // never a module of the current directory's
        error = "the system does not say where qmotool is";
        return nullptr;
    }
    const std::filesystem::path dir = exe.parent_path();
    const std::filesystem::path places[] = {dir / QMOTOOL_GUI_MODULE_NAME,
                                            (dir / QMOTOOL_GUI_MODULE_DIR / QMOTOOL_GUI_MODULE_NAME).lexically_normal()};
    error = "neither " + places[0].string() + " nor " + places[1].string() + " exists";
    for (const std::filesystem::path& file : places) {
        std::error_code ec;
        if (!std::filesystem::exists(file, ec)) continue;
        void* module = ::dlopen(file.c_str(), RTLD_LAZY | RTLD_LOCAL);
        if (!module) {
            error = ::dlerror();
            return nullptr;
        }
        const auto entry = reinterpret_cast<Entry>(::dlsym(module, "qmotool_gui_module"));
        if (const GuiModule* table = entry ? entry(qmo::kProgramVersion) : nullptr) return table;
        error = file.string() + " is not the module of qmotool " + qmo::kProgramVersion;
        ::dlclose(module);
        return nullptr;
    }
    return nullptr;
}

}  // namespace

const GuiModule& Gui() {
    static std::string error;
    static const GuiModule* const table = Load(error);  // once, also with pack --all's threads
    if (!table) throw qmo::Exception("qmotool cannot load its QtGui module: " + error);
    return *table;
}

}  // namespace qmotool

#else

const qmotool::GuiModule& qmotool::Gui() { return LinkedGuiModule(); }

#endif
