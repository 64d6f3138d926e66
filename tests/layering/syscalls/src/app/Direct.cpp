// Calls the system itself instead of through platform/.
#include <unistd.h>
int Pid() { return static_cast<int>(getpid()); }
