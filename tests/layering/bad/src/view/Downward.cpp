// A downward include the check accepts.
#include "mesh/Store.h"
