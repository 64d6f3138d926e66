// Loaded with LD_PRELOAD into a program that bench_startup starts: at the end of the
// program's first buffer swap it writes the time (CLOCK_MONOTONIC, ns), the peak
// resident set (kB), the minor page faults and the CPU time of all the process's
// threads (ns) so far to the file descriptor named by
// QMO_PROBE_FD, and ends the process at once. With QMO_PROBE_SMAPS set it first copies
// /proc/self/smaps to that file, to see where the resident memory lies.
#include <GL/glx.h>
#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

long PeakResidentKb() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::strtol(line + 6, nullptr, 10);
    std::fclose(f);
    return kb;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void glXSwapBuffers(Display* display, GLXDrawable drawable) {
    using Swap = void (*)(Display*, GLXDrawable);
    static const auto real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
    if (real) real(display, drawable);
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    if (const char* to = std::getenv("QMO_PROBE_SMAPS")) {
        std::FILE* in = std::fopen("/proc/self/smaps", "r");
        std::FILE* out = std::fopen(to, "w");
        char buf[4096];
        size_t n = 0;
        while (in && out && (n = std::fread(buf, 1, sizeof buf, in)) > 0) std::fwrite(buf, 1, n, out);
        if (in) std::fclose(in);
        if (out) std::fclose(out);
    }
    const char* fd = std::getenv("QMO_PROBE_FD");
    if (fd)
        dprintf(std::atoi(fd), "%lld %ld %ld %lld\n", static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec,
                PeakResidentKb(), u.ru_minflt,
                (static_cast<long long>(u.ru_utime.tv_sec) + u.ru_stime.tv_sec) * 1000000000LL +
                    (static_cast<long long>(u.ru_utime.tv_usec) + u.ru_stime.tv_usec) * 1000LL);
    _exit(0);
}
