// Behind the seam: allowed.
#include <sys/types.h>
#include <unistd.h>
int Pid() { return static_cast<int>(getpid()); }
