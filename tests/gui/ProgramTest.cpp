// The executable itself: no display, help, and a copy running on its own.
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

using testutil::TempDir;

TEST(Program, WithoutADisplayItSaysSoInOneLine) {
    TempDir d;
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + std::string(QMOVIEW_PATH) +
                            " 0 >" + d.File("out") + " 2>" + d.File("err");
    const int rc = std::system(cmd.c_str());
    EXPECT_EQ(WEXITSTATUS(rc), 1);
    EXPECT_EQ(testutil::ReadText(d.File("err")),
              "qmoview: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); start it from a desktop session\n");
}

TEST(Program, ACopyAloneInAnotherDirectoryStartsAndKeepsRunning) {
    TempDir d, driveC;
    std::filesystem::copy_file(QMOVIEW_PATH, d.File("qmoview"));
    const std::string help = d.File("qmoview") + " --help >" + d.File("help") + " 2>&1";
    EXPECT_EQ(WEXITSTATUS(std::system(help.c_str())), 0);
    EXPECT_NE(testutil::ReadText(d.File("help")).find("Usage: qmoview [INDEX]"), std::string::npos);

    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::setenv("QMOVIEW_DRIVE_C", driveC.Path().c_str(), 1);
        ::execl(d.File("qmoview").c_str(), "qmoview", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Start-up has reached the log once the file exists (a first run may build font caches).
    for (int i = 0; i < 200 && !std::filesystem::exists(driveC.File("meshview.txt")); ++i) ::usleep(50000);
    ::usleep(500000);
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "the copy exited early";
    ::kill(pid, SIGTERM);
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(std::filesystem::exists(driveC.File("meshview.txt")));
}
