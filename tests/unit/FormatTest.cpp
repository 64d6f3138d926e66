/*
 * Pins the exact text that number formatting, integer parsing and error reporting produce, since a
 * single changed character counts as a failure. The tests call the functions directly, most of
 * them through small tables whose input is streamed into the failure message. They share no
 * fixture, but the locale test changes process-wide state and has to put it back before the next
 * test runs.
 */
#include "platform/Exceptions.h"
#include "platform/Format.h"

#include <gtest/gtest.h>

#include <clocale>

using namespace qmo;

TEST(FormatFloat, RoundsHalvesAwayFromZeroWithPointSeparator) {
    // 0.125 is exact in binary, so it is a true tie: it must give 0.13, where rounding to even
    // would give 0.12. 9.999 carries into a new digit, -0.001 rounds to zero and loses its sign,
    // and 1e20 is beyond a 64-bit integer.
    struct Case {
        const char* pattern;
        double value;
        const char* text;
    } cases[] = {
        {"0.00", -0.5, "-0.50"},    {"0.00", 1.0, "1.00"},     {"0.00", 1234.567f, "1234.57"},
        {"0.00", 0.0, "0.00"},      {"0.00", 0.125, "0.13"},   {"0.00", -0.125, "-0.13"},
        {"0.00", 9.999, "10.00"},   {"0.00", -0.001, "0.00"},  {"0.00", 2.38, "2.38"},
        {"0.0", 0.0, "0.0"},        {"0.0", 49.95, "50.0"},    {"0.0", 33.333, "33.3"},
        {"0.00", 1e20, "100000000000000000000.00"},            {"0.00", -0.0, "0.00"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatFloat(c.pattern, c.value), c.text) << c.value;
}

TEST(FormatFloat, NonFiniteValuesHaveWords) {
    EXPECT_EQ(FormatFloat("0.00", std::numeric_limits<double>::quiet_NaN()), "NAN");
    EXPECT_EQ(FormatFloat("0.00", -std::numeric_limits<double>::infinity()), "-INF");
}

TEST(FormatFloat, IgnoresACommaLocale) {
    // A null result means the locale is missing and nothing was changed, so skipping here needs no
    // reset.
    const char* set = std::setlocale(LC_ALL, "de_DE.UTF-8");
    if (!set) GTEST_SKIP() << "de_DE.UTF-8 locale not installed";
    EXPECT_EQ(FormatFloat("0.00", 2.38), "2.38");
    EXPECT_EQ(FormatFloat("0.0", -1.25), "-1.3");
    // The checks above are EXPECTs, so this reset is reached even when one of them fails.
    std::setlocale(LC_ALL, "C");
}

TEST(StrToInt, ParsesDecimalAndRejectsTheRest) {
    EXPECT_EQ(StrToInt("22000"), 22000);
    EXPECT_EQ(StrToInt("-5"), -5);
    EXPECT_EQ(StrToInt("+7"), 7);
    EXPECT_EQ(StrToInt("  12"), 12);
    EXPECT_EQ(StrToInt("-2147483648"), INT32_MIN);
    // Leading blanks pass but a trailing one does not, and 2147483648 is one past INT32_MAX.
    for (const char* bad : {"abc", "", "12a", "2147483648", "1 ", "-"}) {
        try {
            StrToInt(bad);
            ADD_FAILURE() << bad;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), std::string("'") + bad + "' is not a valid integer value");
        }
    }
    EXPECT_EQ(StrToIntDef("letters", 0), 0);
    EXPECT_EQ(StrToIntDef("", 7), 7);
    EXPECT_EQ(StrToIntDef("99", 7), 99);
}

TEST(TimeToStr, GivesATimeOfDayWithoutDate) {
    const std::string t = TimeToStr();
    // The clock's value varies, so only the shape is checked: "12:34" is the shortest text
    // accepted.
    EXPECT_GE(t.size(), 5u);
    EXPECT_NE(t.find(':'), std::string::npos);
}

TEST(ErrorText, FullStopOnlyAfterCharactersSortingAfterThePoint) {
    EXPECT_EQ(WithFullStop("File not found"), "File not found.");
    EXPECT_EQ(WithFullStop("Model Viewer..."), "Model Viewer...");
    // '!' is 0x21 and ')' 0x29, both below the point's 0x2E, so nothing is added; letters lie
    // above it.
    EXPECT_EQ(WithFullStop("done!"), "done!");
    EXPECT_EQ(WithFullStop("'abc' is not a valid integer value"), "'abc' is not a valid integer value.");
    EXPECT_EQ(WithFullStop("(504B)"), "(504B)");
    EXPECT_EQ(WithFullStop(""), "");
}

TEST(ErrorText, IoCodesAndErrnoMapping) {
    struct Case {
        int err;
        const char* text;
    } cases[] = {
#ifdef _WIN32
        // GetLastError()'s codes are the table's own: file and path not found, too many
        // open files, access denied, sharing and lock violations, disk full.
        {2, "File not found"},    {3, "Invalid filename"}, {4, "Too many open files"}, {5, "File access denied"},
        {32, "I/O error 32"},     {33, "I/O error 33"},    {112, "I/O error 112"},
#else
        {ENOENT, "File not found"},      {ENOTDIR, "Invalid filename"},    {ENAMETOOLONG, "Invalid filename"},
        {EMFILE, "Too many open files"}, {EACCES, "File access denied"},  {EROFS, "File access denied"},
        {EISDIR, "File access denied"},  {EWOULDBLOCK, "File access denied"}, {ENOSPC, "Disk full"},
        {EDQUOT, "Disk full"},           {EIO, "I/O error 5"},           {EFBIG, "I/O error 27"},
#endif
    };
    for (const Case& c : cases) EXPECT_EQ(EInOutError::FromErrno(c.err).Message(), c.text) << c.err;
    EXPECT_EQ(EInOutError(100).Message(), "Read beyond end of file");
    EXPECT_EQ(EInOutError(106).Message(), "Invalid numeric input");
    EXPECT_EQ(MessageOf(std::bad_alloc()), "Out of memory");
}
