#include "platform/OffscreenContext.h"

// Apart from the context itself: the help names the API without linking it.
namespace qmo {

const char* OffscreenContext::Api() { return "WGL"; }
const char* OffscreenContext::Origin() { return "the context of a window that is never shown"; }
const char* OffscreenContext::Unneeded() { return "no window appears"; }

}  // namespace qmo
