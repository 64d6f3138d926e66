#include "platform/OffscreenContext.h"

// Apart from the context itself: the help names the API without linking it.
namespace qmo {

const char* OffscreenContext::Api() { return "EGL"; }
const char* OffscreenContext::Origin() { return "a GPU device, else Mesa's surfaceless platform"; }
const char* OffscreenContext::Unneeded() { return "no X server or Wayland display needed"; }

}  // namespace qmo
