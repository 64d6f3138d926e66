#pragma once
// The process's own calls, one implementation per system (ProcessPosix.cpp).
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace qmo {

// The arguments after the program's name as path strings: argv's bytes on POSIX; on
// Windows the command line's own words in UTF-8 (argv has them in the ANSI code page).
std::vector<std::string> ProgramArguments(int argc, char** argv);

int64_t ProcessId();
// True when no process has the id (one that exists but is another user's counts as alive).
bool ProcessGone(int64_t pid);
// The user the process runs as, to name what is one user's (the single-instance server).
uint32_t UserId();
// The processors this process may run on (its affinity, as `nproc` counts them), at
// least 1: "one per core" for the threads a job starts.
int UsableCores();
// The stream writes to a terminal.
bool IsTerminal(std::FILE* stream);
// Writes the text to standard error and ends the process at once with `code`: no
// destructors, no buffered output, safe from a thread while others run.
[[noreturn]] void WriteErrorAndExit(const std::string& text, int code);

// A program without a console of its own (Windows' GUI programs) writes its standard
// output and error to the console it was started from, and takes that console's
// Ctrl+C; streams already redirected stay so. Nothing to do elsewhere.
void AttachToParentConsole();

// SIGINT and SIGTERM (the system's interrupt and termination requests; unless
// ignored) run `cleanup` on a thread of their own, then end the process as the
// signal would. They are blocked in this thread and the threads it starts later:
// call it before starting threads, once.
void TakeTerminationSignals(void (*cleanup)());

}  // namespace qmo
