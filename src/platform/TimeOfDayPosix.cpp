#include "platform/Format.h"

#include <clocale>
#include <ctime>
#include <locale.h>

namespace qmo {

std::string TimeToStr() {
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    ::localtime_r(&now, &local);
    char buf[128] = {};
    // LC_TIME from the environment only, so the process-wide numeric locale stays "C".
    locale_t loc = ::newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
    if (!loc) loc = ::newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(nullptr));
    const size_t n = ::strftime_l(buf, sizeof buf, "%X", &local, loc);
    if (loc) ::freelocale(loc);
    return std::string(buf, n);
}

}  // namespace qmo
