// An upward include the check must refuse.
#include "view/Widget.h"
