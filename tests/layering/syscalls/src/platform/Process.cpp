// The shared half of a platform unit: no system header.
#include <sys/stat.h>
