/*
 * Checks the two functions that make text fit to print. Escaped turns control bytes and bytes that
 * are not valid UTF-8 into \xNN and keeps the rest, while ForTerminal does so only if the stream
 * it is given is a terminal, and otherwise returns the text as it was.
 */
#include "TerminalText.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#endif

#include <cstdio>

using qmotool::Escaped;
using qmotool::ForTerminal;

TEST(TerminalText, ControlsAndBytesThatAreNotUtf8AreEscapedTheRestKept) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain name.qmo", "plain name.qmo"},
        {"\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m"},
        {"a\rb\nc\td\x7f", "a\\x0db\\x0ac\\x09d\\x7f"},
        {"tex\xff.gct", "tex\\xff.gct"},
        {"Schiff \xc3\xbc \xe2\x82\xac \xf0\x9f\x9a\x80", "Schiff \xc3\xbc \xe2\x82\xac \xf0\x9f\x9a\x80"},
        {"\xc2\x9b" "2J", "\\xc2\\x9b2J"},     // C1's CSI in UTF-8
        {"\xc0\xaf \xed\xa0\x80", "\\xc0\\xaf \\xed\\xa0\\x80"},  // overlong, surrogate
        {"cut \xe2\x82", "cut \\xe2\\x82"},
        {std::string("nul\0x", 5), "nul\\x00x"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(Escaped(in), out) << in;
}

TEST(TerminalText, OnlyATerminalGetsTheEscapes) {
    QMO_SKIP_ON_WINDOWS("a pseudo-terminal");
#ifndef _WIN32
    // O_NOCTTY keeps the pseudo-terminal from becoming the test process's controlling terminal.
    // The other end can be opened by name only after grantpt and unlockpt.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    std::FILE* tty = std::fopen(::ptsname(master), "w");
    ASSERT_NE(tty, nullptr);
    std::FILE* file = std::tmpfile();
    EXPECT_EQ(ForTerminal("a\x1b]0;title\x07", tty), "a\\x1b]0;title\\x07");
    EXPECT_EQ(ForTerminal("a\x1b]0;title\x07", file), "a\x1b]0;title\x07");
    std::fclose(tty);
    std::fclose(file);
    ::close(master);
#endif
}
