#include "TestUtilSystem.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace testutil {

std::string MakeTempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "qmotest.XXXXXX").string();
    // mkdtemp writes the unique name over the six X, so tmpl itself holds the created path
    // afterwards.
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    return tmpl;
}

DriveC::DriveC() : path_(dir_.Path()) {
    // had_ keeps an unset variable apart from one set to an empty string, so that the destructor
    // can restore either state.
    if (const char* v = std::getenv("QMOVIEW_DRIVE_C")) {
        had_ = true;
        old_ = v;
    }
    ::setenv("QMOVIEW_DRIVE_C", dir_.Path().c_str(), 1);
}

DriveC::~DriveC() {
    if (had_)
        ::setenv("QMOVIEW_DRIVE_C", old_.c_str(), 1);
    else
        ::unsetenv("QMOVIEW_DRIVE_C");
}

int64_t GoneProcessId() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    // waitpid has reaped the child by now, so the id does not even name a zombie.
    return pid;
}

bool ModesStopWrites() { return ::geteuid() != 0; }

FullDriveC::FullDriveC() {
    // Root gets a real 16 KB file system that fills up. Without root, or if the mount fails,
    // writes to meshview.txt go to /dev/full, which fails them with "no space left".
    if (::geteuid() == 0 && ::mount("tmpfs", drive_.Path().c_str(), "tmpfs", 0, "size=16k") == 0) {
        mounted_ = true;
        return;
    }
    if (::symlink("/dev/full", drive_.File("meshview.txt").c_str()) != 0)
        throw std::runtime_error("cannot link meshview.txt to /dev/full");
}

FullDriveC::~FullDriveC() {
    if (mounted_) ::umount2(drive_.Path().c_str(), MNT_DETACH);
}

ReadOnlyDir::ReadOnlyDir() {
    // Mode bits do not hold root back, so root needs a read-only mount where chmod is enough for
    // other users.
    if (::geteuid() != 0) {
        works_ = ::chmod(dir_.Path().c_str(), 0555) == 0;
        return;
    }
    mounted_ = ::mount("tmpfs", dir_.Path().c_str(), "tmpfs", MS_RDONLY, "size=16k") == 0;
    works_ = mounted_;
}

ReadOnlyDir::~ReadOnlyDir() {
    if (mounted_) ::umount2(dir_.Path().c_str(), MNT_DETACH);
}

// The argument after the -c script becomes $0: the line "info 'a b'" runs QMOTOOL_PATH with the
// two arguments info and a b.
std::vector<std::string> LineArgv(const std::string& line) {
    // exec: the shell becomes qmotool, so that qmotool's own end is what is seen.
    return {"/bin/sh", "-c", "exec \"$0\" " + line, QMOTOOL_PATH};
}

ToolRun Spawn(const std::vector<std::string>& argv, bool draws, const std::string& scratch,
              const std::vector<std::string>& extraEnv, const std::string& dir, int seconds) {
    const std::string out = scratch + "/out", err = scratch + "/err";
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(o, 1);
        ::dup2(e, 2);
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        for (const std::string& kv : extraEnv) {
            // The first '=' splits, so "A=b=c" sets A to "b=c"; an entry without '=' sets an empty
            // value.
            const size_t eq = kv.find('=');
            ::setenv(kv.substr(0, eq).c_str(), eq == std::string::npos ? "" : kv.substr(eq + 1).c_str(), 1);
        }
        // Read after extraEnv is applied, so options given there are extended, not lost.
        if (const char* asan = std::getenv("ASAN_OPTIONS"); asan && draws)
            ::setenv("ASAN_OPTIONS", (std::string(asan) + ":detect_leaks=0").c_str(), 1);
        if (!dir.empty() && ::chdir(dir.c_str()) != 0) ::_exit(127);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    // The limit counts sleeps of 10 ms, 500 of them for 5 seconds, so the real time is somewhat
    // longer.
    for (int waited = 0;; waited += 10) {
        if (::waitpid(pid, &status, WNOHANG) == pid) break;
        if (waited >= seconds * 1000) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            ADD_FAILURE() << "qmotool did not finish in " << seconds << " s";
            return {-1, ReadText(out), "did not finish"};
        }
        ::usleep(10000);
    }
    if (WIFSIGNALED(status)) ADD_FAILURE() << "qmotool ended by signal " << WTERMSIG(status) << ": " << ReadText(err);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(out), ReadText(err)};
}

int RunShell(const std::string& command) {
    const int rc = std::system(command.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

}  // namespace testutil
