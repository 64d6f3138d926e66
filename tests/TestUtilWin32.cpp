/*
 * Implements the same helpers for Windows on QProcess and the file system library. DriveC works on
 * the real C: and cleans up by comparing the root's entries before and after, while the full drive
 * is refused with an exception. With no shell at hand, LineArgv splits the words itself, and its
 * result has the form Spawn starts: the program first, then its arguments. Spawn collects the
 * output through two files in the scratch directory and turns CR LF into LF, so that expected
 * texts can be written with LF.
 */
#include "TestUtilSystem.h"

#include "platform/FileSystem.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace testutil {

namespace fs = std::filesystem;

std::string MakeTempDir() {
    std::string path;
    if (!qmo::CreateUniqueDirectory((fs::temp_directory_path() / "qmotest.").generic_string(), path))
        throw std::runtime_error("no temporary directory");
    return path;
}

namespace {
std::vector<std::string> DriveCEntries() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator("C:/")) names.push_back(e.path().filename().string());
    return names;
}
}  // namespace

DriveC::DriveC() : path_("C:"), before_(DriveCEntries()) {}

// Deletes the root entries that were not there at construction. Entries that existed before stay,
// with whatever was changed inside them. Errors of remove_all go to ec, so an entry that cannot be
// deleted does not throw out of the destructor.
DriveC::~DriveC() {
    std::error_code ec;
    for (const std::string& name : DriveCEntries())
        if (std::find(before_.begin(), before_.end(), name) == before_.end()) fs::remove_all("C:/" + name, ec);
}

int64_t GoneProcessId() {
    QProcess p;
    p.start(QStringLiteral(QMOTOOL_PATH), {QStringLiteral("--version")});
    if (!p.waitForStarted()) throw std::runtime_error("cannot start qmotool");
    // The id has to be taken before waitForFinished, since QProcess reports 0 once the process has
    // ended.
    const int64_t pid = p.processId();
    p.waitForFinished();
    return pid;
}

bool ModesStopWrites() { return false; }

FullDriveC::FullDriveC() { throw std::runtime_error("no full drive C on Windows"); }
FullDriveC::~FullDriveC() = default;

ReadOnlyDir::ReadOnlyDir() = default;
ReadOnlyDir::~ReadOnlyDir() = default;

// The shell's words as the tests write them: blanks between, '...' and "..." quote
// (no shell to do it here).
std::vector<std::string> LineArgv(const std::string& line) {
    std::vector<std::string> argv {QMOTOOL_PATH};
    std::string word;
    bool inWord = false;
    char quote = 0;
    for (const char c : line) {
        if (quote) {
            // Inside quotes the other quote character and blanks are plain text: "it's" gives
            // it's.
            if (c == quote) quote = 0;
            else word += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
            // An opening quote starts a word even if nothing follows inside it, so '' yields an
            // empty argument. A quote in mid-word just continues it: a'b c' is the one word "ab
            // c".
            inWord = true;
        } else if (c == ' ' || c == '\t') {
            // A run of blanks pushes one word at most, because inWord is already false at the
            // second blank.
            if (inWord) argv.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) argv.push_back(word);
    return argv;
}

namespace {
// qmotool's standard streams are text streams: CR LF there is a line end.
std::string TextOf(std::string s) {
    // Only the CR goes, and at then stands on the LF, so the search moves on; a CR without LF
    // stays.
    for (size_t at = 0; (at = s.find("\r\n", at)) != std::string::npos;) s.erase(at, 1);
    return s;
}
}  // namespace

ToolRun Spawn(const std::vector<std::string>& argv, bool, const std::string& scratch,
              const std::vector<std::string>& extraEnv, const std::string& dir, int seconds) {
    const std::string out = scratch + "/out", err = scratch + "/err";
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const std::string& kv : extraEnv) {
        const size_t eq = kv.find('=');
        env.insert(QString::fromStdString(kv.substr(0, eq)),
                   eq == std::string::npos ? QString() : QString::fromStdString(kv.substr(eq + 1)));
    }
    p.setProcessEnvironment(env);
    p.setStandardOutputFile(QString::fromStdString(out));
    p.setStandardErrorFile(QString::fromStdString(err));
    if (!dir.empty()) p.setWorkingDirectory(QString::fromStdString(dir));
    QStringList args;
    // QProcess takes the program apart from its arguments, hence the start at 1.
    for (size_t i = 1; i < argv.size(); ++i) args << QString::fromStdString(argv[i]);
    p.start(QString::fromStdString(argv[0]), args);
    if (!p.waitForStarted()) return {127, "", ""};  // as the POSIX child's failed exec
    if (!p.waitForFinished(seconds * 1000)) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << "qmotool did not finish in " << seconds << " s";
        return {-1, TextOf(ReadText(out)), "did not finish"};
    }
    if (p.exitStatus() != QProcess::NormalExit)
        ADD_FAILURE() << "qmotool crashed with code " << std::hex << static_cast<unsigned>(p.exitCode()) << ": "
                      << ReadText(err);
    // A crash gives -1 as the status, whatever code the system reported, in line with the POSIX
    // version's result for a signal.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, TextOf(ReadText(out)), TextOf(ReadText(err))};
}

// Here system() returns the command's exit code itself, with no wait status to decode.
int RunShell(const std::string& command) { return std::system(command.c_str()); }

}  // namespace testutil
