/*
 * Checks path translation and the file classes beneath the program. NativePath turns drive C paths
 * and backslashes into native ones and finds existing names in any case; FindFiles matches
 * patterns the same way. UntypedFile reads and writes bytes through a buffer, MemoryFile offers
 * the same reading interface over memory, and both are driven through one table of steps so that
 * they cannot drift apart. TextFile writes CR LF lines and holds its file against a second writer.
 * ErrorOf turns a raised exception into its message, which is what the failure cases compare.
 */
#include "TestUtil.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/SystemError.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

using namespace qmo;
using testutil::DriveC;
using testutil::TempDir;

using testutil::ErrorOf;
using fixtures::Bytes;

TEST(Paths, DriveCMapsToItsRootAndIsCreated) {
    QMO_SKIP_ON_WINDOWS("drive C is C:\\ itself on Windows");
    TempDir base;
    // Neither "deep" nor "drive" exists yet, so the directory check below shows that translating a
    // path creates the whole chain.
    qputenv("QMOVIEW_DRIVE_C", (base.Path() + "/deep/drive").c_str());
    EXPECT_EQ(NativePath("C:\\meshview.txt"), base.Path() + "/deep/drive/meshview.txt");
    EXPECT_TRUE(std::filesystem::is_directory(base.Path() + "/deep/drive"));
    // The drive letter may be lower case, and a trailing backslash survives as a slash.
    EXPECT_EQ(NativePath("c:\\games\\x\\"), base.Path() + "/deep/drive/games/x/");
    // Without a separator after the colon the name is taken from the root of the drive, not from a
    // current directory.
    EXPECT_EQ(NativePath("C:vert.wcp"), base.Path() + "/deep/drive/vert.wcp");
    // Environment variables belong to the whole process, so this one is removed before other tests
    // run.
    qunsetenv("QMOVIEW_DRIVE_C");
    EXPECT_EQ(ErrorOf([] { NativePath("D:\\x.qmo"); }), "Invalid filename");
}

TEST(Paths, DriveCDefaultsToTheXdgDataDirectory) {
    QMO_SKIP_ON_WINDOWS("drive C is C:\\ itself on Windows");
    TempDir xdg;
    // Cleared first so that XDG_DATA_HOME alone decides the root.
    qunsetenv("QMOVIEW_DRIVE_C");
    qputenv("XDG_DATA_HOME", xdg.Path().c_str());
    EXPECT_EQ(DriveCRoot(), xdg.Path() + "/qmoview/drive_c");
    qunsetenv("XDG_DATA_HOME");
}

TEST(Paths, LooksUpEachComponentIgnoringCase) {
    QMO_SKIP_ON_WINDOWS("names are looked up in another case by the file system itself on Windows");
    TempDir d;
    std::filesystem::create_directories(d.File("Mat"));
    fixtures::WriteFile(d.File("SHIP.QMO"), {1});
    fixtures::WriteFile(d.File("Mat/00022005.GCT"), {2});
    EXPECT_EQ(NativePath(d.Path() + "/ship.qmo"), d.File("SHIP.QMO"));
    // Both parts are corrected to the names on disk, "mat" to "Mat" and "gct" to "GCT", and the
    // backslash counts as a separator.
    EXPECT_EQ(NativePath(d.Path() + "/mat\\00022005.gct"), d.File("Mat/00022005.GCT"));
    EXPECT_TRUE(FileExists(d.Path() + "/mat/00022005.gct"));
    EXPECT_FALSE(FileExists(d.Path() + "/mat"));  // a directory is not a file
    EXPECT_FALSE(FileExists(d.Path() + "/none.qmo"));
    // A missing name keeps the rest as written.
    EXPECT_EQ(NativePath(d.Path() + "/MAT/new/x.txt"), d.File("Mat/new/x.txt"));
}

TEST(Paths, FindFilesMatchesEveryKindIgnoringCase) {
    TempDir d;
    fixtures::WriteFile(d.File("a.qmo"), {});
    fixtures::WriteFile(d.File("B.QMO"), {});
    fixtures::WriteFile(d.File(".hidden.qmo"), {});
    fixtures::WriteFile(d.File("c.qmox"), {});
    fixtures::WriteFile(d.File("game1.qmo"), {});
    std::filesystem::create_directories(d.File("dir.qmo"));
    auto names = FindFiles(d.Path() + "/*.qmo");
    // The listing order is not fixed. Sorting goes by byte value, which puts the dot first and "B"
    // before "a".
    std::sort(names.begin(), names.end());
    // Hidden files and directories match too. "c.qmox" does not, because the pattern has to cover
    // the whole name.
    EXPECT_EQ(names, (std::vector<std::string> {".hidden.qmo", "B.QMO", "a.qmo", "dir.qmo", "game1.qmo"}));
    // The pattern is used exactly as built: a path without its separator.
    EXPECT_EQ(FindFiles(d.Path() + "/game*.qmo"), std::vector<std::string> {"game1.qmo"});
    EXPECT_TRUE(FindFiles(d.Path() + "/missing/*.qmo").empty());
    // The byte 0xC4 is outside ASCII and stays as it is, so names in other encodings are not
    // altered.
    EXPECT_EQ(AsciiLower("SHIP\xC4.QMO"), "ship\xC4.qmo");
}

TEST(UntypedFile, ExactAndCountedReadsSeekAndWrite) {
    TempDir d;
    UntypedFile w;
    w.Create(d.File("f.bin"));
    const char text[] = "0123456789";
    // 10,000 writes of ten digits give 100,000 bytes in which the digit at offset n is n % 10. The
    // later reads rely on this to tell where they landed.
    for (int i = 0; i < 10000; ++i) w.Write(text, 10);
    EXPECT_EQ(w.Position(), 100000u);
    w.Close();

    UntypedFile r;
    r.OpenRead(d.File("f.bin"));
    EXPECT_EQ(r.Size(), 100000u);
    char buf[16] = {};
    r.Seek(99995);
    // ReadCounted may come back short: 5 bytes are left from 99995. Read, used below, raises an
    // error when it cannot deliver all it was asked for.
    EXPECT_EQ(r.ReadCounted(buf, 16), 5u);
    EXPECT_EQ(std::string(buf, 5), "56789");
    r.Seek(3);
    r.Read(buf, 4);
    EXPECT_EQ(std::string(buf, 4), "3456");
    r.Seek(99999);
    EXPECT_EQ(ErrorOf([&] { r.Read(buf, 2); }), "Read beyond end of file");
    std::vector<char> big(200000);
    r.Seek(0);
    EXPECT_EQ(r.ReadCounted(big.data(), big.size()), 100000u);
    r.Close();

    // A seek after a read larger than the buffer lands on the file's own bytes.
    w.Create(d.File("g.bin"));
    for (int i = 0; i < 30000; ++i) w.Write(text, 10);
    w.Close();
    r.OpenRead(d.File("g.bin"));
    std::vector<char> huge(300000);
    r.Read(huge.data(), 1);      // fills the read-ahead
    // 1 + 65535 is 65536 bytes, exactly the 64 KiB of read-ahead, so the next read starts with
    // nothing buffered.
    r.Read(huge.data(), 65535);  // uses it up
    r.Read(huge.data(), 70003);  // past the buffer, straight into the caller's memory
    // The offset is 135534, so the next digits are "456". A position still reckoned from the old
    // buffer would give others.
    r.Seek(1 + 65535 + 70003 - 5);
    r.Read(buf, 3);
    EXPECT_EQ(std::string(buf, 3), "456");
    r.Close();
}

namespace {

// One step on an input and what it gives: the bytes or count read, the position or
// size, or the error's message.
// The table's text of a system error: "I/O error N" with the system's own N.
std::string IoErrorText(SystemErrorKind kind) { return "I/O error " + std::to_string(SystemErrorNumber(kind)); }

// For reads arg is the number of bytes, for a seek the target offset; the other operations ignore
// it.
struct Step {
    char op;  // r: Read, c: ReadCounted, s: Seek, p: Position, z: Size, x: Close
    uint64_t arg;
    std::string result;
};

// Turns the outcome of a step into text, errors included, so that a single comparison covers
// results and failures alike.
std::string RunStep(InputFile& f, const Step& s) {
    try {
        // Sized for reads only: a seek's arg can be as large as 2^63 and must not become an
        // allocation.
        std::string buf(s.op == 'r' || s.op == 'c' ? s.arg : 0, '\0');
        switch (s.op) {
        // Long reads are reduced to "read", and counts above 8 omit the bytes, which keeps the
        // table short.
        case 'r': f.Read(buf.data(), buf.size()); return buf.size() > 8 ? "read" : buf;
        case 'c': {
            const size_t n = f.ReadCounted(buf.data(), buf.size());
            return std::to_string(n) + (n <= 8 ? ":" + buf.substr(0, n) : "");
        }
        case 's': f.Seek(s.arg); return "ok";
        case 'p': return std::to_string(f.Position());
        case 'z': return std::to_string(f.Size());
        case 'x': f.Close(); return "ok";
        }
    } catch (const Exception& e) {
        return e.Message();
    }
    return "bad step";
}

}  // namespace

TEST(MemoryFile, FollowsTheFileRulesForEndOfFileShortReadsSeeksAndClose) {
    // Longer than the file's 64 KiB read-ahead, so the file's buffer is crossed too.
    Bytes bytes(100000);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>('0' + i % 10);
    // The steps share one position, so their order matters and a new one in the middle shifts what
    // follows. The read of 70000, for example, starts at 7 and ends at 70007, past the 65536 bytes
    // of read-ahead. After Close the position can still be asked and a second Close is accepted,
    // but reads, seeks and Size fail.
    const std::vector<Step> steps {
        {'z', 0, "100000"},
        {'r', 4, "0123"},
        {'c', 3, "3:456"},
        {'p', 0, "7"},
        {'r', 70000, "read"},  // across the read-ahead
        {'p', 0, "70007"},
        {'s', 99995, "ok"},
        {'c', 16, "5:56789"},  // short only at the end
        {'c', 16, "0:"},
        {'s', 99998, "ok"},
        {'r', 4, "Read beyond end of file"},
        {'p', 0, "100000"},  // what was there is consumed
        {'s', 3, "ok"},
        {'r', 2, "34"},
        {'s', 250000, "ok"},  // past the end: no error until a read
        {'p', 0, "250000"},
        {'c', 1, "0:"},
        {'r', 1, "Read beyond end of file"},
        {'s', uint64_t {1} << 63, IoErrorText(SystemErrorKind::InvalidArgument)},  // beyond what an offset holds
        {'p', 0, "250000"},
        {'s', 0, "ok"},
        {'c', 200000, "100000"},
        {'x', 0, "ok"},
        {'r', 1, "File access denied"},
        {'c', 1, "File access denied"},
        {'s', 0, "File access denied"},
        {'z', 0, IoErrorText(SystemErrorKind::BadHandle)},
        {'p', 0, "100000"},
        {'x', 0, "ok"},
    };
    TempDir d;
    fixtures::WriteFile(d.File("f.bin"), bytes);
    UntypedFile file;
    file.OpenRead(d.File("f.bin"));
    MemoryFile mem(bytes.data(), bytes.size());
    for (size_t i = 0; i < steps.size(); ++i) {
        // Both inputs take each step before the next one, and the trace names the input that
        // departs from the table.
        EXPECT_EQ(RunStep(file, steps[i]), steps[i].result) << "file, step " << i;
        EXPECT_EQ(RunStep(mem, steps[i]), steps[i].result) << "memory, step " << i;
    }
    // A null pointer is allowed when the size is 0: the input is simply at its end from the start.
    MemoryFile empty(nullptr, 0);
    EXPECT_EQ(RunStep(empty, {'c', 4, ""}), "0:");
    EXPECT_EQ(RunStep(empty, {'r', 1, ""}), "Read beyond end of file");
}

TEST(UntypedFile, OpenFailuresRaiseTheirIoErrors) {
    TempDir d;
    // One object goes through all the failures, so a failed open must leave it ready for another
    // try.
    UntypedFile f;
    EXPECT_EQ(ErrorOf([&] { f.OpenRead(d.File("missing.qmo")); }), "File not found");
    EXPECT_EQ(ErrorOf([&] { f.OpenRead(d.Path()); }), "File access denied");
    EXPECT_EQ(ErrorOf([&] { f.OpenRead(d.File("nodir/x")); }), testutil::kNoFolderText);
    fixtures::WriteFile(d.File("plain"), {1});
    // "plain" is a file used as a directory, which gives a different message from a missing
    // folder.
    EXPECT_EQ(ErrorOf([&] { f.OpenRead(d.File("plain/x")); }), "Invalid filename");
    // Modes do not hold back a privileged user, so this part runs only where they do. The
    // directory's mode is put back afterwards so that it can be written and cleaned up again.
    if (testutil::ModesStopWrites()) {
        ::chmod(d.Path().c_str(), 0500);
        EXPECT_EQ(ErrorOf([&] { f.Create(d.File("new")); }), "File access denied");
        ::chmod(d.Path().c_str(), 0700);
    }
    EXPECT_FALSE(f.IsOpen());
}

TEST(TextFile, WritesCrLfLinesAndLocksOutASecondWriter) {
    TempDir d;
    TextFile t;
    t.Open(d.File("log.txt"), false);
    t.WriteLine("one");
    t.WriteLine("");
    TextFile second;
    // The first writer still holds the file. The refused open leaves its lines untouched, as the
    // text read after Close shows.
    EXPECT_EQ(ErrorOf([&] { second.Open(d.File("log.txt"), true); }), testutil::kLockedOutText);
    t.Close();
    EXPECT_EQ(testutil::ReadText(d.File("log.txt")), "one\r\n\r\n");
    t.Open(d.File("log.txt"), true);
    t.WriteLine("two");
    t.Close();
    EXPECT_EQ(testutil::ReadText(d.File("log.txt")), "one\r\n\r\ntwo\r\n");
    // Opening without append empties the file even if no line follows.
    t.Open(d.File("log.txt"), false);
    t.Close();
    EXPECT_EQ(testutil::ReadText(d.File("log.txt")), "");
}

TEST(TextFile, DiskFullSurfacesAtClose) {
    // Writes to /dev/full fail as on a full disk. Systems without that device skip the test.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP();
    TextFile t;
    t.Open("/dev/full", true);
    // The line only reaches the buffer, so no error is expected yet; a caller that skips Close
    // would not learn of the loss.
    t.WriteLine("x");
    EXPECT_EQ(ErrorOf([&] { t.Close(); }), "Disk full");
}
