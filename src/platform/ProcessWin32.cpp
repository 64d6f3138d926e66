/*
 * Carries out the process calls through the Win32 API: the command line split again as UTF-8,
 * process identity and liveness, the processor count, console streams and termination. The calls
 * share no state except g_cleanup, which TakeTerminationSignals fills and OnConsoleControl reads
 * when a console event arrives on a system thread.
 */
#include "platform/Process.h"

#include <windows.h>
#include <shellapi.h>
#include <io.h>

#include <cstdio>
#include <algorithm>
#include <bit>
#include <cstdlib>
#include <thread>

namespace qmo {
namespace {
void (*g_cleanup)() = nullptr;

// ExitProcess does not return, so the status is chosen here: Ctrl+C gives STATUS_CONTROL_C_EXIT,
// another event 128 + 15 = 143.
BOOL WINAPI OnConsoleControl(DWORD type) {
    // Runs on a thread of the system's own, where the cleanup may wait for work under way.
    if (g_cleanup) g_cleanup();
    ::ExitProcess(type == CTRL_C_EVENT ? STATUS_CONTROL_C_EXIT : 128 + 15);
    return TRUE;
}
}  // namespace

std::vector<std::string> ProgramArguments(int, char**) {
    int n = 0;
    wchar_t** words = ::CommandLineToArgvW(::GetCommandLineW(), &n);
    std::vector<std::string> args;
    for (int i = 1; words && i < n; ++i) {
        // With length -1 the count includes the terminating zero: "ab" gives 3, and the resize
        // below leaves 2. A failed conversion (0) still gets one character, so size() - 1 cannot
        // wrap and the argument becomes empty.
        const int len = ::WideCharToMultiByte(CP_UTF8, 0, words[i], -1, nullptr, 0, nullptr, nullptr);
        std::string s(static_cast<size_t>(len > 0 ? len : 1), '\0');
        ::WideCharToMultiByte(CP_UTF8, 0, words[i], -1, s.data(), len, nullptr, nullptr);
        s.resize(s.size() - 1);  // the terminating zero
        args.push_back(s);
    }
    if (words) ::LocalFree(words);
    return args;
}

int64_t ProcessId() { return static_cast<int64_t>(::GetCurrentProcessId()); }

bool ProcessGone(int64_t pid) {
    const HANDLE p = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    // OpenProcess reports ERROR_INVALID_PARAMETER for an id no process has; another failure, such
    // as denied access, counts as alive.
    if (!p) return ::GetLastError() == ERROR_INVALID_PARAMETER;
    // An ended process can still be opened while someone holds a handle to it, so a wait of zero
    // tells whether it has ended.
    const bool ended = ::WaitForSingleObject(p, 0) == WAIT_OBJECT_0;
    ::CloseHandle(p);
    return ended;
}

uint32_t UserId() {
    // A hash of the user's name: only names what is one user's (the single-instance server).
    wchar_t name[257] = {};
    DWORD n = 257;
    if (!::GetUserNameW(name, &n)) return 0;
    uint32_t h = 2166136261u;
    for (const wchar_t* p = name; *p; ++p) h = (h ^ static_cast<uint32_t>(*p)) * 16777619u;
    return h;
}

int UsableCores() {
    DWORD_PTR process = 0, system = 0;
    if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) && process != 0)
        return std::popcount(static_cast<uint64_t>(process));
    // Reached when the mask is unavailable or 0, as for a process with threads in several
    // processor groups.
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

bool IsTerminal(std::FILE* stream) { return ::_isatty(::_fileno(stream)) != 0; }

void WriteErrorAndExit(const std::string& text, int code) {
    DWORD w = 0;
    ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), text.data(), static_cast<DWORD>(text.size()), &w, nullptr);
    ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(code));
    std::_Exit(code);
}

void TakeTerminationSignals(void (*cleanup)()) {
    // Stored before the handler is installed, since an event may arrive right after.
    g_cleanup = cleanup;
    ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

void AttachToParentConsole() {
    // A process that already has a console, or whose parent has none, keeps its streams as they
    // are.
    if (::GetConsoleWindow() || !::AttachConsole(ATTACH_PARENT_PROCESS)) return;
    // Only the streams that lead nowhere: a redirection given at the start wins.
    if (::GetFileType(::GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_UNKNOWN) std::freopen("CONOUT$", "w", stdout);
    if (::GetFileType(::GetStdHandle(STD_ERROR_HANDLE)) == FILE_TYPE_UNKNOWN) std::freopen("CONOUT$", "w", stderr);
}

}  // namespace qmo
