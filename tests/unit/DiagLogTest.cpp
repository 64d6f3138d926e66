#include "TestUtil.h"
#include "platform/DiagLog.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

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
    log.LogLine("two\nlines");
    log.Close();
    log.LogLine("after close");
    log.Close();  // a second close writes nothing
    EXPECT_EQ(Blank(SplitCrLf(testutil::ReadText(c.File("meshview.txt")))),
              (std::vector<std::string> {"old", "File opened: T", "", "first", "", "two\nlines", "", "File closed: T",
                                         kStars}));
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
    ASSERT_EQ(::mkdir(c.File("meshview.txt").c_str(), 0700), 0);
    try {
        log.Open("C:\\meshview.txt", true);
        ADD_FAILURE();
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), "File access denied");
    }
    EXPECT_FALSE(log.IsOpen());
    log.LogLine("still dropped");
}
