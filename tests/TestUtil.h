#pragma once
#include "Fixtures.h"
#include "platform/Exceptions.h"
#include "platform/LineSink.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testutil {

// A fresh directory, removed with its content at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Points drive C at a fresh directory for the test's lifetime. On Windows drive C is
// C:\ itself: what the test adds there is removed at its end.
class DriveC {
public:
    DriveC();
    ~DriveC();
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    const std::string& Path() const { return path_; }

private:
    TempDir dir_;
    std::string path_;
    std::string old_;
    bool had_ = false;
    std::vector<std::string> before_;  // Windows: the entries C:\ held at the start
};

// Sets an environment variable for its lifetime, then puts back what was there.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// The id of a process that has ended and been reaped.
int64_t GoneProcessId();

#ifdef _WIN32
inline constexpr const char* kExeSuffix = ".exe";
#else
inline constexpr const char* kExeSuffix = "";
#endif

// What opening a file that another handle holds locked raises: the lock's refusal
// through the platform's table (EWOULDBLOCK; ERROR_LOCK_VIOLATION on Windows).
#ifdef _WIN32
inline constexpr const char* kLockedOutText = "I/O error 33";
#else
inline constexpr const char* kLockedOutText = "File access denied";
#endif

// What opening a file in a folder that does not exist raises: ENOENT's "File not
// found"; on Windows ERROR_PATH_NOT_FOUND, the table's 3.
#ifdef _WIN32
inline constexpr const char* kNoFolderText = "Invalid filename";
#else
inline constexpr const char* kNoFolderText = "File not found";
#endif

// Whether file modes keep this process from writing (not for root; on Windows a
// directory's mode means nothing).
bool ModesStopWrites();

// A drive C with no room for the log: a 16 KiB tmpfs when the test may mount one
// (root), else "meshview.txt" is a link to /dev/full. Either way the log opens, and
// its first write that reaches the file fails with ENOSPC. POSIX only.
class FullDriveC {
public:
    FullDriveC();
    ~FullDriveC();
    std::string File(const std::string& name) const { return drive_.File(name); }
    bool OnTmpfs() const { return mounted_; }

private:
    DriveC drive_;
    bool mounted_ = false;
};

// A directory nobody may create entries in: a read-only tmpfs for root (whom file
// modes do not stop), else mode 0555. Works() is false when root cannot mount, and
// on Windows.
class ReadOnlyDir {
public:
    ReadOnlyDir();
    ~ReadOnlyDir();
    bool Works() const { return works_; }
    std::string File(const std::string& name) const { return dir_.File(name); }

private:
    TempDir dir_;
    bool mounted_ = false;
    bool works_ = false;
};

struct VectorSink : qmo::LineSink {
    std::vector<std::string> lines;
    void LogLine(const std::string& text) override { lines.push_back(text); }
};

std::string ReadText(const std::string& path);

// The message of the system error `f` raises, or "no error".
template <typename F>
std::string ErrorOf(F&& f) {
    try {
        f();
    } catch (const qmo::Exception& e) {
        return e.Message();
    }
    return "no error";
}
std::vector<std::string> SplitCrLf(const std::string& text);

struct ToolRun {
    int status;  // -1 when the program crashed or did not finish
    std::string out, err;
};

// std::system(command)'s exit status; -1 when a signal ended it, so that a crash never
// reads as the status 0 the wait status then holds.
int RunShell(const std::string& command);

// Runs a program as a file manager or a script would, with no X or Wayland display;
// extraEnv holds "NAME=value" entries.
ToolRun RunHeadless(const QString& program, const QStringList& args, const QStringList& extraEnv = {});

// Ends a test that needs what only POSIX systems have as skipped on Windows, saying why.
#ifdef _WIN32
#define QMO_SKIP_ON_WINDOWS(why) GTEST_SKIP() << "POSIX only: " << why
#else
#define QMO_SKIP_ON_WINDOWS(why) static_cast<void>(0)
#endif

// Runs qmotool as a script or a file manager would: with no X or Wayland display, the
// arguments passed as the bytes given (names that are not UTF-8 too), extraEnv's
// "NAME=value" entries set, standard output and errors through the files "out" and
// "err" in `scratch`, in `dir` when one is given. A run that a signal ends, or that is still running after
// `seconds` (then killed, with "did not finish" as its error), is a test failure and
// reads as status -1. Under LeakSanitizer, "render" and "thumbnail" runs are not
// checked for leaks (Mesa's driver is unloaded at exit).
ToolRun RunQmotool(const std::vector<std::string>& args, const std::string& scratch,
                   const std::vector<std::string>& extraEnv = {}, int seconds = 60, const std::string& dir = {});
// The same without a scratch directory of the caller's.
ToolRun RunQmotool(const QStringList& args, const QStringList& extraEnv = {});
// The same with the arguments as a line of shell words.
ToolRun RunQmotoolLine(const std::string& line, const std::string& scratch, const std::string& dir = {});

}  // namespace testutil
