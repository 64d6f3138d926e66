/*
 * Checks that exported files appear complete or not at all. StagedFiles holds new contents aside
 * until Commit puts them under their final names, ReplaceFile does one file in a single call, and
 * StagingDir gives a writer a temporary folder. Staged names carry the id of their process, so a
 * later write can clear what a dead process left and spare a live one's. The tests list the
 * directory afterwards, which exposes leftovers as well as wrong contents. Error texts and the
 * refusal of unsuitable bitmap inputs are covered at the end.
 */
#include "TestUtil.h"
#include "platform/FilesReplaced.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <filesystem>
#include <thread>

using namespace qmo;
using fixtures::Bytes;
using fixtures::ReadFile;
using fixtures::WriteFile;
using testutil::ErrorOf;
using testutil::TempDir;

namespace fs = std::filesystem;

namespace {

// Sorted because directory_iterator promises no order. Names starting with a dot are included, so
// a forgotten staged file cannot hide.
std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}


}  // namespace

TEST(StagedFiles, AllAppearAtCommitOrNoneWhenOneFails) {
    TempDir d;
    WriteFile(d.File("a.obj"), {'o', 'l', 'd'});
    {
        StagedFiles files;
        files.Add(d.File("a.mtl"), "mtl", 3);
        files.Add(d.File("a.obj"), "obj", 3);
        // Until Commit the old content stays readable under its name and the new file does not
        // exist yet.
        EXPECT_EQ(ReadFile(d.File("a.obj")), (Bytes {'o', 'l', 'd'}));
        EXPECT_FALSE(fs::exists(d.File("a.mtl")));
        files.Commit();
    }
    EXPECT_EQ(ReadFile(d.File("a.obj")), (Bytes {'o', 'b', 'j'}));
    EXPECT_EQ(ReadFile(d.File("a.mtl")), (Bytes {'m', 't', 'l'}));
    {
        StagedFiles files;
        files.Add(d.File("a.mtl"), "new", 3);
        // The failing Add also discards "a.mtl", staged just before it. The Commit below therefore
        // changes nothing and the file keeps "mtl" from the first block.
        EXPECT_EQ(ErrorOf([&] { files.Add(d.File("nodir/a.obj"), "x", 1); }),
                  "Cannot write " + d.File("nodir/a.obj") + ": " + testutil::kNoFolderText);
        EXPECT_NO_THROW(files.Commit());  // nothing is left to commit
    }
    EXPECT_EQ(ReadFile(d.File("a.mtl")), (Bytes {'m', 't', 'l'}));
    {
        StagedFiles files;
        // Leaving the scope without Commit removes the staged copy; the listing below would show
        // it otherwise.
        files.Add(d.File("a.mtl"), "new", 3);
    }  // never committed
    EXPECT_EQ(Names(d.Path()), (std::vector<std::string> {"a.mtl", "a.obj"}));
}

TEST(StagedFiles, AReplacedFileKeepsItsModeAndANewOneFollowsTheUmask) {
    QMO_SKIP_ON_WINDOWS("file modes and the umask");
#ifndef _WIN32
    TempDir d;
    WriteFile(d.File("x"), {1});
    ::chmod(d.File("x").c_str(), 0640);
    ReplaceFile(d.File("x"), "2", 1);
    ReplaceFile(d.File("y"), "3", 1);
    // The umask can be read only by setting it, so it is set to 0 and put back at once. With a
    // mask of 022, for example, the new file must have 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(fs::status(d.File("x")).permissions(), fs::perms(0640));
    EXPECT_EQ(fs::status(d.File("y")).permissions(), fs::perms(0666 & ~mask));
#endif
}

TEST(StagedFiles, ASignalRemovesWhatWasStagedAndTheNextExportWhatDeadProcessesLeft) {
    QMO_SKIP_ON_WINDOWS("signals and fork");
#ifndef _WIN32
    TempDir d;
    const pid_t child = ::fork();
    if (child == 0) {
        // Must come before anything is staged for the signal to find its handling in place. The
        // child never returns to the test runner: the signal ends it.
        RemoveStagedFilesOnSignals();
        StagedFiles files;
        files.Add(d.File("a.bin"), "1234", 4);
        {
            // This folder is removed with its content at the end of the scope, so the signal meets
            // one folder already gone and one still in use.
            StagingDir dir(d.Path());
            WriteFile(dir.File("inside.gltf"), {1});
        }
        StagingDir dir(d.Path());
        WriteFile(dir.File("inside.gltf"), {1});
        // Sent from a second thread, which is joined before the main thread starts to pause.
        std::thread([] { ::kill(::getpid(), SIGTERM); }).join();
        // The directory is still held, as by a writer stuck in the file system: the
        // removal waits 2 s for it, then goes on; the signal then ends the process.
        for (;;) ::pause();
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // The cleanup must not turn the signal into a normal exit: the parent still sees a child ended
    // by SIGTERM.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_EQ(Names(d.Path()), std::vector<std::string> {});

    // What SIGKILL leaves: a file and a folder of a process that is gone; a live
    // process's are left alone.
    const std::string dead = std::string(kStagedPrefix) + std::to_string(testutil::GoneProcessId()) + "-";
    // The parent of the test process serves as the live owner.
    const std::string live = std::string(kStagedPrefix) + std::to_string(::getppid()) + "-abc";
    WriteFile(d.File(dead + "abc"), {1});
    fs::create_directory(d.File(dead + "dir"));
    WriteFile(d.File(dead + "dir/x.gltf"), {1});
    WriteFile(d.File(live), {1});
    // An ordinary write is what triggers the sweep, and it removes the dead process's folder
    // together with the file inside it.
    ReplaceFile(d.File("new.glb"), "g", 1);
    EXPECT_EQ(Names(d.Path()), (std::vector<std::string> {live, "new.glb"}));
#endif
}

TEST(ErrnoText, TheTableFirstThenTheSystemsText) {
#ifdef _WIN32
    // Every GetLastError() code is the table's: file not found, access denied, disk full.
    EXPECT_EQ(ErrnoText(2), "File not found");
    EXPECT_EQ(ErrnoText(5), "File access denied");
    EXPECT_EQ(ErrnoText(112), "I/O error 112");
#else
    // A full disk and an exhausted quota share one text. EIO is not in the table here, so the
    // system's own description is used.
    EXPECT_EQ(ErrnoText(ENOSPC), "Disk full");
    EXPECT_EQ(ErrnoText(EDQUOT), "Disk full");
    EXPECT_EQ(ErrnoText(EACCES), "File access denied");
    EXPECT_EQ(ErrnoText(ENOENT), "File not found");
    EXPECT_EQ(ErrnoText(EIO), std::strerror(EIO));
#endif
}

#include "platform/Bitmap.h"

TEST(Bitmap, APipeOrADeviceIsNoBitmapAndNothingBlocks) {
    QMO_SKIP_ON_WINDOWS("named pipes and /dev/zero");
#ifndef _WIN32
    TempDir d;
    ASSERT_EQ(::mkfifo(d.File("pipe.bmp").c_str(), 0600), 0);
    // The link gives the device a bitmap's name inside the test directory. /dev/zero never ends,
    // so reading it to the end would not return, and opening a pipe without a writer could wait
    // forever.
    fs::create_symlink("/dev/zero", d.File("zero.bmp"));
    for (const std::string name : {"pipe.bmp", "zero.bmp", "missing.bmp"}) {
        Bitmap b;
        EXPECT_EQ(ErrorOf([&] { b.LoadFromFile(d.File(name)); }), "Bitmap image is not valid: " + d.File(name));
    }
#endif
}
