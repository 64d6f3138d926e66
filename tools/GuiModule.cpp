// qmotool's side of the seams to its QtGui and GL modules (GuiModule.h).
#include "GuiModule.h"

#ifdef QMOTOOL_GUI_MODULE
#include "Version.h"

#include "platform/Exceptions.h"
#include "platform/FileSystem.h"

#include <dlfcn.h>

#include <filesystem>

namespace qmotool {

namespace {

// Beside the program (the build tree), else where the package installs it, relative
// to the program's directory. Null with the reason in `error` when neither loads.
// `open` calls the module's entry, which gives its table only to this version.
template <typename Table, typename Open>
const Table* Load(const char* name, const char* entryName, Open open, std::string& error) {
    const std::filesystem::path exe = qmo::ExecutablePath();
    if (!exe.is_absolute()) {  // never a module of the current directory's
        error = "the system does not say where qmotool is";
        return nullptr;
    }
    const std::filesystem::path dir = exe.parent_path();
    const std::filesystem::path places[] = {dir / name, (dir / QMOTOOL_GUI_MODULE_DIR / name).lexically_normal()};
    error = "neither " + places[0].string() + " nor " + places[1].string() + " exists";
    for (const std::filesystem::path& file : places) {
        std::error_code ec;
        if (!std::filesystem::exists(file, ec)) continue;
        void* module = ::dlopen(file.c_str(), RTLD_LAZY | RTLD_LOCAL);
        if (!module) {
            error = ::dlerror();
            return nullptr;
        }
        if (void* entry = ::dlsym(module, entryName))
            if (const Table* table = open(entry)) return table;
        error = file.string() + " is not the module of qmotool " + qmo::kProgramVersion;
        ::dlclose(module);
        return nullptr;
    }
    return nullptr;
}

}  // namespace

const GuiModule& Gui() {
    static std::string error;
    static const GuiModule* const table =  // once, also with pack --all's threads
        Load<GuiModule>(QMOTOOL_GUI_MODULE_NAME, "qmotool_gui_module", [](void* entry) {
            return reinterpret_cast<const GuiModule* (*)(const char*)>(entry)(qmo::kProgramVersion);
        }, error);
    if (!table) throw qmo::Exception("qmotool cannot load its QtGui module: " + error);
    return *table;
}

#ifdef QMOTOOL_PICTURES
const GlModule& Gl() {
    static std::string error;
    static const GlModule* const table =
        Load<GlModule>(QMOTOOL_GL_MODULE_NAME, "qmotool_gl_module", [](void* entry) {
            using Entry = const GlModule* (*)(const char*, BitmapReader);
            return reinterpret_cast<Entry>(entry)(qmo::kProgramVersion, &qmo::ReadBitmapRgb);
        }, error);
    if (!table) throw qmo::Exception("qmotool cannot load its GL module: " + error);
    return *table;
}
#endif

}  // namespace qmotool

#else

const qmotool::GuiModule& qmotool::Gui() { return LinkedGuiModule(); }
#ifdef QMOTOOL_PICTURES
const qmotool::GlModule& qmotool::Gl() { return LinkedGlModule(); }
#endif

#endif
