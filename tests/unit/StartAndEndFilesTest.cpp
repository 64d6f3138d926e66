/*
 * Checks what a caller sees when the log or the dump files cannot be opened. The first test points
 * QMOVIEW_DRIVE_C below a read-only directory, so the root itself cannot be made. The second puts
 * in a lock hook that fails with whatever errno the global holds, so the global is set before the
 * hook is.
 */
#include "TestUtil.h"
#include "mesh/MeshDump.h"
#include "platform/DiagLog.h"
#include "platform/Files.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>

using namespace qmo;
using testutil::ErrorOf;

namespace {
// Points drive C at a path for the test's lifetime.
struct DriveCAt {
    explicit DriveCAt(const std::string& root) { qputenv("QMOVIEW_DRIVE_C", root.c_str()); }
    ~DriveCAt() { qunsetenv("QMOVIEW_DRIVE_C"); }
};

int g_lockErrno = 0;
int FailingLock(int, int) {
    errno = g_lockErrno;
    return -1;
}
}  // namespace

TEST(DriveCRoot, ARootThatCannotBeCreatedIsAccessDeniedForTheLogAndTheDumps) {
    testutil::ReadOnlyDir parent;
    if (!parent.Works()) GTEST_SKIP() << "running as root without the right to mount a read-only tmpfs";
    DriveCAt c(parent.File("drive_c"));
    DiagLog log;
    EXPECT_EQ(ErrorOf([&] { log.Open("C:\\meshview.txt", true); }), "File access denied");
    EXPECT_FALSE(log.IsOpen());
    MeshStore store;
    EXPECT_EQ(ErrorOf([&] { SaveDumpFiles(store); }), "File access denied");
    EXPECT_EQ(ErrorOf([&] { LoadDumpFiles(store); }), "File access denied");
}

TEST(TextFile, ALockRefusedOnlyForWantOfLocksStillOpensTheLog) {
    QMO_SKIP_ON_WINDOWS("the lock hook stands in for flock(2) and its errno");
    struct Case {
        int err;
        std::string error;
    };
    for (const Case& k : {Case {ENOLCK, "no error"}, Case {EWOULDBLOCK, "File access denied"}, Case {EIO, "I/O error 5"}}) {
        SCOPED_TRACE(k.err);
        testutil::DriveC c;
        g_lockErrno = k.err;
        SetLockFunctionForTesting(FailingLock);
        DiagLog log;
        EXPECT_EQ(ErrorOf([&] { log.Open("C:\\meshview.txt", false); }), k.error);
        // Taken out before the first ASSERT below, which returns from the test when it fails and
        // would leave the hook in for later tests.
        SetLockFunctionForTesting(nullptr);
        // Two of the three cases leave the log closed, and LogLine and Close still run on it.
        EXPECT_EQ(log.IsOpen(), k.err == ENOLCK);
        log.LogLine("written unlocked");
        log.Close();
        if (k.err == ENOLCK) {
            const auto lines = testutil::SplitCrLf(testutil::ReadText(c.File("meshview.txt")));
            // Fatal, because lines[2] would be out of range in a shorter file.
            ASSERT_EQ(lines.size(), 6u);
            EXPECT_EQ(lines[2], "written unlocked");
        }
    }
}
