// The Windows side of the platform layer against the real system calls.
#include "platform/Exceptions.h"
#include "platform/FileSystem.h"
#include "platform/Files.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/SystemError.h"

#include <gtest/gtest.h>

#include <windows.h>
#undef RemoveDirectory  // the header's macro would rename qmo::RemoveDirectory

#include <algorithm>
#include <string>
#include <vector>

namespace qmo {
namespace {

// Gives each test an empty directory of its own below the current one. TearDown deletes the files
// it lists and then the directory, which Windows removes only when it is empty, so a test that
// makes a subfolder has to remove it itself.
class Win32Files : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(CreateUniqueDirectory(CurrentDirectoryPath() + "/win32test-", dir_)); }
    void TearDown() override {
        std::vector<std::string> names;
        ListDirectory(dir_, names);
        for (const auto& n : names) RemoveFile(dir_ + "/" + n);
        RemoveDirectory(dir_);
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = dir_ + "/" + name;
        UntypedFile f;
        f.Create(path);
        f.Write(bytes.data(), bytes.size());
        f.Close();
        return path;
    }
    // Turns the exception into its message, with "opened" for success, so that tests can compare
    // outcomes as plain strings.
    static std::string OpenError(const std::string& path) {
        try {
            UntypedFile f;
            f.OpenRead(path);
        } catch (const EInOutError& e) {
            return e.what();
        }
        return "opened";
    }
    std::string dir_;
};

TEST_F(Win32Files, OpenFailuresGiveTheSystemsCodeInTheTable) {
    Write("present", "x");
    MakeDirectory(dir_ + "/folder");
    struct Case {
        std::string path;
        std::string message;
    };
    // A missing file and a missing folder are separate system codes and must keep separate
    // messages; opening a folder as a file is refused as access denied.
    const Case cases[] = {
        {dir_ + "/missing", "File not found"},            // ERROR_FILE_NOT_FOUND
        {dir_ + "/no-folder/missing", "Invalid filename"}, // ERROR_PATH_NOT_FOUND, code 3
        {dir_ + "/folder", "File access denied"},
    };
    for (const auto& c : cases) EXPECT_EQ(OpenError(c.path), c.message) << c.path;
    RemoveDirectory(dir_ + "/folder");
}

TEST_F(Win32Files, AFileHeldWithoutSharingIsIoError32) {
    const std::string path = Write("held", "x");
    std::wstring wide(path.begin(), path.end());
    // Share mode 0 makes the later open fail with the system's sharing violation, code 32. The
    // message carries the bare number, and once the handle is closed the same path opens.
    const HANDLE held = ::CreateFileW(wide.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(OpenError(path), "I/O error 32");
    ::CloseHandle(held);
    EXPECT_EQ(OpenError(path), "opened");
}

TEST_F(Win32Files, BytesStayAsWrittenAndUtf8NamesRoundTrip) {
    // The length is given because the text contains a NUL; without it the string would end after
    // six bytes.
    const std::string bytes("a\r\nb\n\x1a\0z", 8);  // line ends, Ctrl+Z and a NUL as they are
    const std::string name = "mod\xc3\xa8le \xe2\x82\xac.bin";  // "modèle €.bin"
    const std::string path = Write(name, bytes);
    UntypedFile f;
    f.OpenRead(path);
    ASSERT_EQ(f.Size(), bytes.size());
    std::string back(bytes.size(), '\0');
    f.Read(back.data(), back.size());
    EXPECT_EQ(back, bytes);
    std::vector<std::string> names;
    ASSERT_TRUE(ListDirectory(dir_, names));
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end());
}

// Both handles open without trouble, as only the lock is exclusive. The second lock is refused
// even though the same process holds the first.
TEST_F(Win32Files, TheExclusiveLockRefusesASecondHolder) {
    const std::string path = Write("log", "");
    const FileHandle first = OpenFile(path, FileAccess::WriteAppend);
    const FileHandle second = OpenFile(path, FileAccess::WriteAppend);
    ASSERT_NE(first, kNoFile);
    ASSERT_NE(second, kNoFile);
    EXPECT_TRUE(LockFileExclusive(first));
    EXPECT_FALSE(LockFileExclusive(second));
    // Asked right after the refused lock, before another system call can replace the error. Code
    // 33 is the system's lock violation, not the sharing violation of a refused open.
    EXPECT_EQ(EInOutError::MessageFor(IoCodeOfSystemError(LastSystemError())), "I/O error 33");
    // Closing the handle gives up its lock, which lets the second handle take it without being
    // opened again.
    CloseFile(first);
    EXPECT_TRUE(LockFileExclusive(second));
    CloseFile(second);
}

TEST_F(Win32Files, DrivePathsAreTheSystemsOwnAndListAsWritten) {
    Write("Airship.qmo", "");
    Write("notes.txt", "");
    std::string back = dir_;
    for (char& c : back)
        if (c == '/') c = '\\';
    // Fatal, because the checks below are about paths that begin with a drive letter.
    ASSERT_EQ(dir_[1], ':');
    EXPECT_EQ(NativePath(back + "\\x.qmo"), dir_ + "/x.qmo");
    // The pattern works with either slash and in either case. Results are bare names spelled as on
    // disk, and notes.txt is filtered out.
    EXPECT_EQ(FindFiles(back + "\\*.qmo"), std::vector<std::string> {"Airship.qmo"});
    EXPECT_EQ(FindFiles(dir_ + "/*.QMO"), std::vector<std::string> {"Airship.qmo"});
    EXPECT_EQ(DriveCRoot(), "C:");
}

TEST(Win32Process, ExecutablePathIsTheProgramWithForwardSlashes) {
    const std::string exe = ExecutablePath();
    // Holds only while the test program is built under this name.
    EXPECT_NE(exe.find("windows_tests.exe"), std::string::npos) << exe;
    EXPECT_EQ(exe.find('\\'), std::string::npos) << exe;
    EXPECT_EQ(exe[1], ':') << exe;
    EXPECT_EQ(KindOf(exe), FileKind::Regular);
}

TEST(Win32Format, TimeOfDayIsTheSystemsLongTimeFormat) {
    const std::string t = TimeToStr();
    // The long time format follows the user's settings, so only the shortest length is checked, as
    // in 1:02:03, and a colon.
    EXPECT_GE(t.size(), 7u) << t;  // at least h:mm:ss
    EXPECT_NE(t.find(':'), std::string::npos) << t;
}

}  // namespace
}  // namespace qmo
