/* Runs a Windows program and reports its whole exit code. A Unix status keeps only the
   low 8 bits, so a program ending with 256 would look like success; this launcher
   prints the 32-bit code to stderr when it is not 0 and exits 1 when its low byte is 0.
   Usage: wine-exitcode.exe PROGRAM [ARGUMENTS...] */
#include <stdio.h>
#include <wchar.h>
#include <windows.h>

/* The command line after our own program name, quoting left as it came. */
static wchar_t *SkipFirstArgument(wchar_t *line) {
  int quoted = 0;
  for (; *line; ++line) {
    if (*line == L'"') quoted = !quoted;
    else if (!quoted && (*line == L' ' || *line == L'\t')) break;
  }
  while (*line == L' ' || *line == L'\t') ++line;
  return line;
}

int main(void) {
  wchar_t *rest = SkipFirstArgument(GetCommandLineW());
  if (!*rest) {
    fputs("wine-exitcode: no program to run\n", stderr);
    return 2;
  }
  STARTUPINFOW si;
  ZeroMemory(&si, sizeof si);
  si.cb = sizeof si;
  PROCESS_INFORMATION pi;
  if (!CreateProcessW(NULL, rest, NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi)) {
    fprintf(stderr, "wine-exitcode: cannot start %ls (error %lu)\n", rest, GetLastError());
    return 2;
  }
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  if (code == 0) return 0;
  fprintf(stderr, "wine-exitcode: exit code 0x%08lX\n", code);
  return (code & 0xFF) ? (int)(code & 0xFF) : 1;
}
