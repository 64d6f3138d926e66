/*
 * Runs DiagLog against a test drive C and compares the file it leaves, line by line, with the
 * block expected. A run goes Open, LogLine, Close: opening and closing lines frame the logged
 * ones, and the changing times are blanked so that whole blocks can be compared. Lines gather in
 * memory until a flush, a full buffer or Close hands them to the file, so disk errors are looked
 * for at each of these points. After such an error the log is closed and later lines are dropped
 * without another one.
 */
#include "TestUtil.h"
#include "platform/DiagLog.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace qmo;
using testutil::DriveC;
using testutil::SplitCrLf;

namespace {
const std::string kStars(56, '*');

// The block of one run with the time texts blanked out.
std::vector<std::string> Blank(std::vector<std::string> lines) {
    for (auto& l : lines) {
        if (l.rfind("File opened: ", 0) == 0) l = "File opened: T";
        if (l.rfind("File closed: ", 0) == 0) l = "File closed: T";
    }
    return lines;
}
}  // namespace

TEST(DiagLog, RunWithoutLinesIsTheBareFrame) {
    DriveC c;
    DiagLog log;
    log.Open("C:\\meshview.txt", true);
    log.Close();
    // Two empty lines meet here: one ends the opening, the other begins the closing. With logged
    // lines they stand on either side of them.
    EXPECT_EQ(Blank(SplitCrLf(testutil::ReadText(c.File("meshview.txt")))),
              (std::vector<std::string> {"File opened: T", "", "", "File closed: T", kStars}));
}

TEST(DiagLog, AppendKeepsEarlierBlocksAndCreateReplacesThem) {
    DriveC c;
    fixtures::WriteFile(c.File("meshview.txt"), {'o', 'l', 'd', '\r', '\n'});
    DiagLog log;
    log.Open("C:\\meshview.txt", true);
    log.LogLine("first");
    log.LogLine("");
    // A bare LF passes through unchanged and is no line end for SplitCrLf, so this comes back as
    // one entry with the LF inside.
    log.LogLine("two\nlines");
    log.Close();
    log.LogLine("after close");
    log.Close();  // a second close writes nothing
    EXPECT_EQ(Blank(SplitCrLf(testutil::ReadText(c.File("meshview.txt")))),
              (std::vector<std::string> {"old", "File opened: T", "", "first", "", "two\nlines", "", "File closed: T",
                                         kStars}));
    // The same object can be opened again after Close. With false for append, "old" and the first
    // block are gone from the file.
    log.Open("C:\\meshview.txt", false);
    log.LogLine("only");
    log.Close();
    EXPECT_EQ(Blank(SplitCrLf(testutil::ReadText(c.File("meshview.txt")))),
              (std::vector<std::string> {"File opened: T", "", "only", "", "File closed: T", kStars}));
}

TEST(DiagLog, LinesBeforeOpenAreDroppedAndAFailedOpenStaysClosed) {
    DriveC c;
    DiagLog log;
    log.LogLine("dropped");
    log.Close();
    EXPECT_FALSE(log.IsOpen());
    // A directory where the file should be: the open fails and nothing is written.
    ASSERT_TRUE(std::filesystem::create_directory(c.File("meshview.txt")));
    try {
        log.Open("C:\\meshview.txt", true);
        // Reached only if Open returns normally, which would otherwise let the test pass without
        // an exception.
        ADD_FAILURE();
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), "File access denied");
    }
    EXPECT_FALSE(log.IsOpen());
    log.LogLine("still dropped");
}

TEST(DiagLog, TheFirstFailedWriteRaisesOnceAndClosesTheLogAsFailed) {
    QMO_SKIP_ON_WINDOWS("a full drive C is a small tmpfs or /dev/full");
    // Where the failure shows first: in a line that fills the buffer, or at closing.
    for (const int lines : {100, 20}) {  // 20 KB: past the room, within the buffer
        SCOPED_TRACE(lines);
        testutil::FullDriveC c;
        DiagLog log;
        log.Open("C:\\meshview.txt", true);
        std::vector<std::string> errors;
        const std::string line(1000, 'x');
        for (int i = 0; i < lines; ++i) {
            const std::string e = testutil::ErrorOf([&] { log.LogLine(line); });
            if (e != "no error") errors.push_back(e);
        }
        const std::string atClose = testutil::ErrorOf([&] { log.Close(); });
        if (atClose != "no error") errors.push_back(atClose);
        // Errors from all LogLine calls and from Close go into one list, so a single entry proves
        // both that the failure is reported and that it is not reported twice.
        EXPECT_EQ(errors, std::vector<std::string> {"Disk full"});
        EXPECT_FALSE(log.IsOpen());
        // Closed as failed: nothing tries the file again.
        EXPECT_EQ(testutil::ErrorOf([&] { log.LogLine(line); }), "no error");
        EXPECT_EQ(testutil::ErrorOf([&] { log.Close(); }), "no error");
    }
}

TEST(DiagLog, ARunStopsAtItsCapSaysSoAndStillCloses) {
    DriveC c;
    DiagLog log;
    log.SetRunCapForTesting(2000);
    const std::string line(98, 'a');  // 100 bytes with CR LF
    for (int run = 0; run < 2; ++run) {  // the cap is per run: the second block is capped the same way
        log.Open("C:\\meshview.txt", true);
        // 40 lines of 100 bytes make 4000, twice the cap, so both runs must leave lines out.
        for (int i = 0; i < 40; ++i) log.LogLine(line);
        log.Close();
    }
    const std::string text = testutil::ReadText(c.File("meshview.txt"));
    const auto lines = Blank(SplitCrLf(text));
    ASSERT_EQ(lines.size() % 2, 0u);
    // The file holds two appended blocks. If they are equal, each is exactly half of the lines,
    // and checking the first half covers both.
    const std::vector<std::string> first(lines.begin(), lines.begin() + lines.size() / 2);
    EXPECT_EQ(first, std::vector<std::string>(lines.begin() + lines.size() / 2, lines.end()));
    // The opening lines, then whole lines up to the room below the cap kept for the end.
    const size_t kept = std::count(first.begin(), first.end(), line);
    EXPECT_GT(kept, 10u);
    std::vector<std::string> expected {"File opened: T", ""};
    expected.insert(expected.end(), kept, line);
    const std::vector<std::string> tail {
        "The log has reached 2000 bytes for this run: further lines are left out.",
        "Lines left out: " + std::to_string(40 - kept), "", "File closed: T", kStars};
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(first, expected);
    EXPECT_LE(text.size(), 2u * 2000u);
    // Holds for the second run alone: a count carried over from the first would be twice as large.
    EXPECT_EQ(log.LinesLeftOut(), 40 - kept);
}

TEST(DiagLog, BelowTheCapNothingIsLeftOut) {
    DriveC c;
    DiagLog log;
    log.Open("C:\\meshview.txt", false);
    for (int i = 0; i < 1000; ++i) log.LogLine("22001, 22000");
    log.Close();
    EXPECT_EQ(log.LinesLeftOut(), 0u);
    const auto lines = SplitCrLf(testutil::ReadText(c.File("meshview.txt")));
    // 1000 logged lines, two that open the block and three that close it. At 14 bytes a line they
    // stay far below the 16 MiB cap.
    EXPECT_EQ(lines.size(), 1005u);
    EXPECT_EQ(DiagLog::kRunCap, 16u * 1024 * 1024);
}

TEST(DiagLog, FlushPutsTheLinesSoFarInTheFileAndSaysWhenNewOnesWait) {
    DriveC c;
    DiagLog log;
    int told = 0;
    log.SetOnUnflushed([&] { ++told; });
    log.Open("C:\\meshview.txt", true);
    EXPECT_EQ(told, 1);  // the opening lines
    log.LogLine("one");
    log.LogLine("two");
    EXPECT_EQ(told, 1);  // once until the next flush
    EXPECT_TRUE(log.Unflushed());
    // The opening lines and both logged ones are still in memory, so the file is empty although
    // the callback has already run.
    EXPECT_EQ(testutil::ReadText(c.File("meshview.txt")), "");
    log.Flush();
    EXPECT_FALSE(log.Unflushed());
    EXPECT_EQ(Blank(SplitCrLf(testutil::ReadText(c.File("meshview.txt")))),
              (std::vector<std::string> {"File opened: T", "", "one", "two"}));
    log.Flush();  // nothing new: nothing written
    log.LogLine("three");
    // The flush armed the callback again and "three" is the first line to wait since; the empty
    // flush in between did not call it.
    EXPECT_EQ(told, 2);
    log.Close();
    EXPECT_FALSE(log.Unflushed());
    log.Flush();  // closed: nothing
    EXPECT_EQ(Blank(SplitCrLf(testutil::ReadText(c.File("meshview.txt")))),
              (std::vector<std::string> {"File opened: T", "", "one", "two", "three", "", "File closed: T", kStars}));
}

TEST(DiagLog, AFailedFlushRaisesOnceAndClosesTheLogAsFailed) {
    QMO_SKIP_ON_WINDOWS("a full drive C is a small tmpfs or /dev/full");
    testutil::FullDriveC c;
    DiagLog log;
    log.Open("C:\\meshview.txt", true);
    // Called outside ErrorOf, so an exception here would fail the test: the line has to fit the
    // buffer and leave the error to Flush.
    log.LogLine(std::string(20000, 'x'));  // more than the full drive takes
    EXPECT_EQ(testutil::ErrorOf([&] { log.Flush(); }), "Disk full");
    EXPECT_FALSE(log.IsOpen());
    EXPECT_EQ(testutil::ErrorOf([&] { log.LogLine("later"); }), "no error");
    EXPECT_EQ(testutil::ErrorOf([&] { log.Flush(); }), "no error");
    EXPECT_EQ(testutil::ErrorOf([&] { log.Close(); }), "no error");
}
