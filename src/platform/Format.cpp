/*
 * Turns numbers into text and text into integers digit by digit, so the locale has no say.
 * StrToInt and StrToIntDef share ParseInt and differ in what a failed parse does: one throws, the
 * other returns the fallback. FormatFloat takes its count of decimals from the pattern and rounds
 * the printed digits itself.
 */
#include "platform/Format.h"

#include "platform/Exceptions.h"

#include <charconv>
#include <clocale>
#include <cmath>

namespace qmo {
namespace {

// Leading blanks and one sign are accepted, trailing blanks are not; `out` is written only on
// success.
bool ParseInt(const std::string& text, int32_t& out) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size()) return false;
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
        // Stops `v` from overflowing on long digit strings. 2147483648 itself passes because
        // INT32_MIN needs it; without a minus sign the range check below refuses it.
        if (v > 2147483648LL) return false;
    }
    if (negative) v = -v;
    if (v > INT32_MAX || v < INT32_MIN) return false;
    out = static_cast<int32_t>(v);
    return true;
}

}  // namespace

std::string FormatFloat(const std::string& pattern, double value) {
    const size_t point = pattern.find('.');
    const int decimals = point == std::string::npos ? 0 : static_cast<int>(pattern.size() - point - 1);
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";

    // The exact decimal expansion (to far more places than needed), rounded by hand
    // so that halves go away from zero rather than to even.
    char buf[512];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed, decimals + 20);
    std::string digits(buf, res.ptr);
    const size_t dot = digits.find('.');
    std::string whole = digits.substr(0, dot);
    std::string frac = digits.substr(dot + 1);
    // The 20 extra places mean this digit exists even for pattern "0". 0.125 with "0.00" keeps
    // "012", finds '5' here and becomes "013", so 0.13.
    const bool roundUp = frac[static_cast<size_t>(decimals)] >= '5';
    std::string kept = whole + frac.substr(0, static_cast<size_t>(decimals));
    if (roundUp) {
        size_t k = kept.size();
        while (k > 0) {
            --k;
            // A 9 becomes 0 and carries left; past the first digit a 1 goes in front, so 99.5 with
            // "0" turns "99" into "100".
            if (kept[k] == '9') {
                kept[k] = '0';
            } else {
                ++kept[k];
                break;
            }
            if (k == 0) kept.insert(kept.begin(), '1');
        }
    }
    std::string intPart = kept.substr(0, kept.size() - static_cast<size_t>(decimals));
    const std::string fracPart = kept.substr(kept.size() - static_cast<size_t>(decimals));
    if (intPart.empty()) intPart = "0";
    // Tested after rounding: -0.004 with "0.00" gives 0.00.
    const bool zero = intPart.find_first_not_of('0') == std::string::npos &&
                      fracPart.find_first_not_of('0') == std::string::npos;
    std::string out = (value < 0 && !zero) ? "-" : "";
    out += intPart;
    if (decimals > 0) out += "." + fracPart;
    return out;
}

int32_t StrToInt(const std::string& text) {
    int32_t v = 0;
    if (!ParseInt(text, v)) throw EConvertError("'" + text + "' is not a valid integer value");
    return v;
}

int32_t StrToIntDef(const std::string& text, int32_t fallback) {
    int32_t v = 0;
    return ParseInt(text, v) ? v : fallback;
}

}  // namespace qmo
