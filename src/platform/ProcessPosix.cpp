#include "platform/Process.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace qmo {

std::vector<std::string> ProgramArguments(int argc, char** argv) { return {argv + 1, argv + argc}; }

int64_t ProcessId() { return static_cast<int64_t>(::getpid()); }

bool ProcessGone(int64_t pid) { return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

uint32_t UserId() { return static_cast<uint32_t>(::getuid()); }

int UsableCores() {
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

bool IsTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) != 0; }

void WriteErrorAndExit(const std::string& text, int code) {
    [[maybe_unused]] const ssize_t w = ::write(2, text.data(), text.size());
    ::_exit(code);
}

void TakeTerminationSignals(void (*cleanup)()) {
    // Taken by sigwait, where the cleanup may wait for work under way; threads started
    // later inherit the mask.
    sigset_t set;
    sigemptyset(&set);
    for (const int sig : {SIGINT, SIGTERM}) {
        struct sigaction old {};
        ::sigaction(sig, nullptr, &old);
        if (old.sa_handler != SIG_IGN) sigaddset(&set, sig);  // ignored stays ignored
    }
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread([set, cleanup] {
        int sig = 0;
        while (::sigwait(&set, &sig) != 0) {
        }
        cleanup();
        ::signal(sig, SIG_DFL);
        sigset_t one;
        sigemptyset(&one);
        sigaddset(&one, sig);
        ::pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
        ::raise(sig);  // ends the process as the signal would have
        ::_exit(128 + sig);
    }).detach();
}

void AttachToParentConsole() {}  // a terminal's program has its streams already

}  // namespace qmo
