#pragma once
// A fresh directory under /tmp for a benchmark's game files, removed when the process
// ends: at the end of its scope, or by exit() (benchmark's --help ends there) when the
// scope is never left.
#include <cstdlib>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>

namespace bench {

class ScratchDir {
public:
    explicit ScratchDir(const std::string& name) {
        std::string tmpl = (std::filesystem::temp_directory_path() / ("qmo_" + name + "_XXXXXX")).string();
        if (!::mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a directory like " + tmpl);
        path_ = tmpl + "/";
        static const bool registered = std::atexit(RemoveLeft) == 0;
        (void)registered;
        Left().insert(path_);
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
        Left().erase(path_);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    // Ends in '/'.
    const std::string& Path() const { return path_; }

private:
    static std::set<std::string>& Left() {
        static auto* dirs = new std::set<std::string>;  // outlives every static destructor
        return *dirs;
    }
    static void RemoveLeft() {
        std::error_code ignored;
        for (const std::string& d : Left()) std::filesystem::remove_all(d, ignored);
    }

    std::string path_;
};

}  // namespace bench
