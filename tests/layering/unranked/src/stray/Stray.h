#pragma once
// A folder the layer list does not name.
#include "mesh/Fine.h"
