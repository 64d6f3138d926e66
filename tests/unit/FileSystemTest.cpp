// The POSIX side of the platform seam, as the shared files rely on it.
#include "TestUtil.h"
#include "platform/Exceptions.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "platform/SystemError.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

using namespace qmo;
using fixtures::WriteFile;
using testutil::TempDir;

// The cases run from one table, and the path is printed on a mismatch. The link appears twice:
// followed it reports its target's kind, not followed its own.
TEST(FileSystem, KindOfNamesEachKindAndFollowsLinksOnlyWhenAsked) {
    const TempDir dir;
    WriteFile(dir.File("file"), {1, 2, 3});
#ifndef _WIN32  // named pipes, devices and links are POSIX's here
    ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0600), 0);
    // The target is a relative name, which the system resolves from the link's own directory, not
    // from the working directory.
    ASSERT_EQ(::symlink("file", dir.File("link").c_str()), 0);
#endif
    const struct {
        std::string path;
        bool follow;
        FileKind kind;
    } cases[] = {
        {dir.File("file"), true, FileKind::Regular},  {dir.Path(), true, FileKind::Directory},
#ifndef _WIN32
        {dir.File("pipe"), true, FileKind::Pipe},     {"/dev/null", true, FileKind::Device},
        {dir.File("link"), true, FileKind::Regular},  {dir.File("link"), false, FileKind::Link},
#endif
        {dir.File("none"), true, FileKind::None},
    };
    for (const auto& c : cases) EXPECT_EQ(KindOf(c.path, c.follow), c.kind) << c.path;
    // KindOf is called apart from the EXPECT lines because their own work could change the
    // system's last error. A missing name must give None and leave NotFound behind.
    const FileKind none = KindOf(dir.File("none"));
    const int err = LastSystemError();  // read before anything else can set it
    EXPECT_EQ(none, FileKind::None);
    EXPECT_EQ(err, SystemErrorNumber(SystemErrorKind::NotFound));
}

// The two refusals differ: the pipe's error maps to the access denied code, while the directory
// keeps the system's own error number, so a caller can tell them apart.
TEST(FileSystem, ReadingRefusesAPipeAtOnceAndADirectoryAsOne) {
    QMO_SKIP_ON_WINDOWS("named pipes in a directory");
#ifndef _WIN32
    const TempDir dir;
    ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0600), 0);  // no writer: a blocking open would hang
    const FileHandle pipe = OpenFile(dir.File("pipe"), FileAccess::Read);
    // Saved before the next open, which would overwrite it.
    const int pipeErr = LastSystemError();
    const FileHandle directory = OpenFile(dir.Path(), FileAccess::Read);
    const int directoryErr = LastSystemError();
    EXPECT_EQ(pipe, kNoFile);
    EXPECT_EQ(IoCodeOfSystemError(pipeErr), kIoAccessDenied);
    EXPECT_EQ(directory, kNoFile);
    EXPECT_EQ(directoryErr, SystemErrorNumber(SystemErrorKind::IsDirectory));
#endif
}

TEST(FileSystem, OffsetsBeyondFourGigabytesReachTheFile) {
    EXPECT_GE(MaxFileOffset(), uint64_t(1) << 62);
    const TempDir dir;
    const FileHandle h = OpenFile(dir.File("sparse"), FileAccess::WriteTruncate);
    ASSERT_NE(h, kNoFile);
    // 4294967303, just past what 32 bits hold. An offset cut to 32 bits would become 7 and the
    // size 8 instead of 4294967304. Nothing is written before it, so a file system with sparse
    // files stores hardly any data.
    const uint64_t far = (uint64_t(1) << 32) + 7;
    ASSERT_TRUE(WriteFileAllAt(h, far, "x", 1));
    uint64_t size = 0;
    ASSERT_TRUE(FileSizeOf(h, size));
    EXPECT_EQ(size, far + 1);
    ASSERT_TRUE(CloseFile(h));
    const FileHandle r = OpenFile(dir.File("sparse"), FileAccess::Read);
    char c = 0;
    size_t got = 0;
    ASSERT_TRUE(ReadFileAt(r, far, &c, 2, got));
    EXPECT_EQ(got, 1u);
    EXPECT_EQ(c, 'x');
    CloseFile(r);
}

// Identity is what counts, not content: a hard link and a path with "/./" lead to the same file,
// while "a" and "b" hold the same byte and are still two files.
TEST(FileSystem, SameFileSeesOneFileUnderTwoNamesAndNotTwoEqualFiles) {
    const TempDir dir;
    WriteFile(dir.File("a"), {1});
    WriteFile(dir.File("b"), {1});
    std::filesystem::create_hard_link(dir.File("a"), dir.File("hard"));
    EXPECT_TRUE(SameFile(dir.File("a"), dir.File("hard")));
    EXPECT_TRUE(SameFile(dir.File("a"), dir.Path() + "/./a"));
    EXPECT_FALSE(SameFile(dir.File("a"), dir.File("b")));
    // A name that does not exist is not the same file even as itself, so true also implies that
    // the file is there.
    EXPECT_FALSE(SameFile(dir.File("none"), dir.File("none")));
}

TEST(FileSystem, ListingLeavesOutTheDotEntriesAndUniqueNamesKeepTheirPrefix) {
    const TempDir dir;
    std::string file, sub;
    // The prefix is a full path ending in the start of a name; the completed path comes back in
    // the second argument.
    const FileHandle h = CreateUniqueFile(dir.File(".stage-"), file);
    ASSERT_NE(h, kNoFile);
    CloseFile(h);
    ASSERT_TRUE(CreateUniqueDirectory(dir.File(".stage-"), sub));
    EXPECT_NE(file, sub);
    std::vector<std::string> names;
    ASSERT_TRUE(ListDirectory(dir.Path(), names));
    std::sort(names.begin(), names.end());
    // Exactly two entries, the file and the directory. This shows that "." and ".." are left out
    // but that other names starting with a dot are listed.
    ASSERT_EQ(names.size(), 2u);
    for (const std::string& n : names) EXPECT_EQ(n.rfind(".stage-", 0), 0u) << n;
    EXPECT_EQ(KindOf(sub), FileKind::Directory);
    std::vector<std::string> none;
    // A directory that cannot be read is reported by the result, so it is not mistaken for an
    // empty one.
    EXPECT_FALSE(ListDirectory(dir.File("missing"), none));
}

TEST(Process, AGoneProcessIsGoneAndThisOneAndTheProgramPathAreKnown) {
    EXPECT_TRUE(ProcessGone(testutil::GoneProcessId()));
    EXPECT_FALSE(ProcessGone(ProcessId()));
    EXPECT_EQ(ProcessId(), static_cast<int64_t>(::getpid()));
    const std::string exe = ExecutablePath();
    // Takes what follows the last slash. The test depends on the name of the test program:
    // renaming that target means changing the text here.
    EXPECT_EQ(exe.substr(exe.rfind('/') + 1), std::string("unit_tests") + testutil::kExeSuffix);
    const TempDir dir;
    std::FILE* f = std::fopen(dir.File("out").c_str(), "wb");
    ASSERT_TRUE(f);
    // A regular file stands in for redirected output.
    EXPECT_FALSE(IsTerminal(f));
    std::fclose(f);
}
