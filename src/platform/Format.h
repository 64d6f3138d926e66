#pragma once
// Number and time text, always with "." as the decimal separator whatever the locale.
#include <cstdint>
#include <string>

namespace qmo {

// Patterns "0", "0.0", "0.00", ...: at least one digit before the point, exactly as
// many after it as the pattern has, halves rounded away from zero, a minus sign
// only before a value that is still negative after rounding.
std::string FormatFloat(const std::string& pattern, double value);

// Decimal integer text; throws EConvertError "'<text>' is not a valid integer value".
int32_t StrToInt(const std::string& text);
int32_t StrToIntDef(const std::string& text, int32_t fallback);

// The time of day in the long time format of LC_TIME from the environment.
std::string TimeToStr();

}  // namespace qmo
