#pragma once
// The process's own calls, one implementation per system (ProcessPosix.cpp).
#include <cstdint>
#include <cstdio>
#include <string>

namespace qmo {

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

// SIGINT and SIGTERM (the system's interrupt and termination requests; unless
// ignored) run `cleanup` on a thread of their own, then end the process as the
// signal would. They are blocked in this thread and the threads it starts later:
// call it before starting threads, once.
void TakeTerminationSignals(void (*cleanup)());

}  // namespace qmo
