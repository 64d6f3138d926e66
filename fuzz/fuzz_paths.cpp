// Path translation over a small tree on drive C: NativePath only maps the drive and
// the separators and changes ASCII case (an entry named in any case is found),
// another drive letter is "Invalid filename", FileExists agrees with the file
// system, and FindFiles lists exactly the entries its wildcard matches.
#include "FuzzHarness.h"
#include "FuzzUtil.h"
#include "platform/Exceptions.h"
#include "platform/Paths.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

namespace fuzz {
namespace {

namespace fs = std::filesystem;

// Distinct names in every directory even ignoring case, so a lookup has one answer.
const char* const kTreeFiles[] = {"Game/Ship.QMO", "Game/ship2.qmo", "Game/MAT/00022005.GCT", "Game/MAT/x.bmp",
                                  "Game/Sub.qmo/inner.qmo", "a?b", "x*y", "README"};

const std::string& Tree() {
    static const std::string root = [] {
        const std::string r = ScratchDir() + "/tree";
        for (const char* f : kTreeFiles) {
            const fs::path p = fs::path(r) / f;
            fs::create_directories(p.parent_path());
            WriteFile(p.string(), nullptr, 0);
        }
        return r;
    }();
    return root;
}

// Every entry of the tree by its lower-case relative path.
const std::vector<std::pair<std::string, std::string>>& TreeEntries() {
    static const auto entries = [] {
        std::vector<std::pair<std::string, std::string>> v;
        for (const auto& e : fs::recursive_directory_iterator(Tree())) {
            const std::string rel = fs::relative(e.path(), Tree()).string();
            v.emplace_back(qmo::AsciiLower(rel), rel);
        }
        return v;
    }();
    return entries;
}

// "*" any run, "?" one byte, ASCII case ignored: the textbook table, not the scan
// the program uses.
bool WildcardOracle(const std::string& mask, const std::string& name) {
    std::vector<char> row(name.size() + 1, 0), next(name.size() + 1);
    row[0] = 1;
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (char m : mask) {
        next[0] = m == '*' && row[0];
        for (size_t j = 1; j <= name.size(); ++j)
            next[j] = m == '*' ? (row[j] || next[j - 1]) : (row[j - 1] && (m == '?' || fold(m) == fold(name[j - 1])));
        row.swap(next);
    }
    return row[name.size()];
}

std::vector<std::string> Split(const std::string& s) {
    std::vector<std::string> parts;
    size_t pos = 0;
    for (;;) {
        const size_t end = s.find('/', pos);
        parts.push_back(s.substr(pos, end - pos));
        if (end == std::string::npos) return parts;
        pos = end + 1;
    }
}

bool Exists(const std::string& p, bool* isDir = nullptr) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return false;
    if (isDir) *isDir = S_ISDIR(st.st_mode);
    return true;
}

}  // namespace

std::string Run_paths(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\0'));  // the system's paths are C strings
    const bool drive = text.size() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0]));
    const std::string path = drive ? text : "C:\\" + text;
    const bool driveC = path[0] == 'C' || path[0] == 'c';
    DriveCAt at(Tree());

    std::string slashed = path;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    std::string rest = slashed.substr(2);
    rest.erase(0, rest.find_first_not_of('/') == std::string::npos ? rest.size() : rest.find_first_not_of('/'));

    std::string error, native;
    try {
        native = qmo::NativePath(path);
    } catch (const qmo::EInOutError& e) {
        error = e.Message();
    }
    if (!driveC) {
        Check(error == "Invalid filename", "another drive than C is not \"Invalid filename\"");
        Check(!qmo::FileExists(path) && qmo::FindFiles(path).empty(), "a file found on another drive");
        return error;
    }
    Check(error.empty(), "a path on drive C refused");
    Check(qmo::AsciiLower(native) == qmo::AsciiLower(Tree() + "/" + rest),
          "the native path differs from the path by more than ASCII case");

    // A path of plain components that names a tree entry in any case is found.
    const std::vector<std::string> parts = Split(rest);
    const bool plain = std::none_of(parts.begin(), parts.end(), [](const std::string& c) {
        return c.empty() || c == "." || c == "..";
    });
    if (plain)
        for (const auto& [lower, exact] : TreeEntries())
            if (lower == qmo::AsciiLower(rest)) Check(native == Tree() + "/" + exact, "an entry in other case not found");

    bool isDir = false;
    const bool exists = Exists(native, &isDir);
    Check(qmo::FileExists(path) == (exists && !isDir), "FileExists disagrees with the file system");

    // FindFiles: the last component is the mask, matched in the directory before it.
    const std::vector<std::string> found = qmo::FindFiles(path);
    const size_t cut = slashed.rfind('/');
    const std::string dirPart = cut == std::string::npos ? slashed.substr(0, 2) : slashed.substr(0, cut + 1);
    const std::string mask = cut == std::string::npos ? slashed.substr(2) : slashed.substr(cut + 1);
    for (const std::string& name : found) Check(WildcardOracle(mask, name), "FindFiles listed a name its mask does not match");
    const std::string nativeDir = qmo::NativePath(dirPart);
    std::error_code ec;
    const fs::path canonical = fs::canonical(nativeDir, ec);
    const std::string tree = fs::canonical(Tree()).string();
    if (!ec && fs::is_directory(canonical) && (canonical.string() + "/").rfind(tree + "/", 0) == 0) {
        std::vector<std::string> expected;
        for (const auto& e : fs::directory_iterator(canonical))
            if (WildcardOracle(mask, e.path().filename().string())) expected.push_back(e.path().filename().string());
        std::vector<std::string> got = found;
        std::sort(expected.begin(), expected.end());
        std::sort(got.begin(), got.end());
        Check(got == expected, "FindFiles missed or added an entry its mask matches");
    }
    return "";
}

}  // namespace fuzz
