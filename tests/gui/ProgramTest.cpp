// The executable itself: no display, help, a copy running on its own, quit signals.
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

using testutil::TempDir;

namespace {

// Starts the program copied alone into dir, with its drive C in driveC.
pid_t StartCopy(const TempDir& dir, const TempDir& driveC, const char* arg) {
    std::filesystem::copy_file(QMOVIEW_PATH, dir.File("qmoview"), std::filesystem::copy_options::overwrite_existing);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("QMOVIEW_DRIVE_C", driveC.Path().c_str(), 1);
        ::execl(dir.File("qmoview").c_str(), "qmoview", arg, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

// Start-up has reached the log once the file exists (a first run may build font caches).
bool WaitForFile(const std::string& file) {
    for (int i = 0; i < 400 && !std::filesystem::exists(file); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    return std::filesystem::exists(file);
}

// Whether the program shows a window whose title matches the regular expression `name`
// within about twenty seconds; false at once when it has exited. Other tests' windows may
// carry the same title, so the program's own are asked for.
bool WaitForWindow(pid_t pid, const std::string& name) {
    const std::string search = "xdotool search --onlyvisible --pid " + std::to_string(pid) + " --name '" + name +
                               "' >/dev/null 2>&1";
    for (int i = 0; i < 100; ++i) {
        // xdotool gives up on a window that vanishes while it searches: ask again.
        if (std::system(search.c_str()) == 0) return true;
        siginfo_t info {};
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
}

// The exit status, or -1 when the process has not ended within about ten seconds.
int WaitForExit(pid_t pid) {
    int status = 0;
    for (int i = 0; i < 400; ++i) {
        if (::waitpid(pid, &status, WNOHANG) == pid) return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
}

}  // namespace

TEST(Program, WithoutADisplayItSaysSoInOneLine) {
    TempDir d;
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + std::string(QMOVIEW_PATH) +
                            " 0 >" + d.File("out") + " 2>" + d.File("err");
    EXPECT_EQ(testutil::RunShell(cmd), 1);
    EXPECT_EQ(testutil::ReadText(d.File("err")),
              "qmoview: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); start it from a desktop session\n");
}

TEST(Program, ACopyAloneInAnotherDirectoryStartsAndKeepsRunning) {
    TempDir d, driveC;
    std::filesystem::copy_file(QMOVIEW_PATH, d.File("qmoview"));
    const std::string help = d.File("qmoview") + " --help >" + d.File("help") + " 2>&1";
    EXPECT_EQ(testutil::RunShell(help), 0);
    EXPECT_NE(testutil::ReadText(d.File("help")).find("Usage: qmoview [INDEX]"), std::string::npos);

    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::setenv("QMOVIEW_DRIVE_C", driveC.Path().c_str(), 1);
        ::execl(d.File("qmoview").c_str(), "qmoview", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    EXPECT_TRUE(WaitForWindow(pid, "^QMO View")) << "the main window was never shown";
    EXPECT_TRUE(WaitForWindow(pid, "^Model Viewer$")) << "the model view was never shown";
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "the copy exited early";
    ::kill(pid, SIGTERM);
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(std::filesystem::exists(driveC.File("meshview.txt")));
}

TEST(Program, ADisplayThatCannotBeReachedIsOneLineAndStatusOne) {
    TempDir d;
    int n = 1999;
    while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n))) ++n;
    const std::string display = ":" + std::to_string(n);
    for (const char* platform : {"", "xcb"}) {  // chosen by Qt, or named
        const std::string cmd = "env -u WAYLAND_DISPLAY DISPLAY=" + display + " QT_QPA_PLATFORM=" + platform + " " +
                                QMOVIEW_PATH + " 0 >" + d.File("out") + " 2>" + d.File("err");
        EXPECT_EQ(testutil::RunShell(cmd), 1) << platform;
        EXPECT_EQ(testutil::ReadText(d.File("err")),
                  "qmoview: cannot connect to the display " + display + "; start it from a desktop session\n")
            << platform;
    }
}

TEST(Program, QuitSignalsEndItAsClosingTheMainWindowDoes) {
    struct Case {
        int signal;
        const char* what;
        bool brokenFirstModel;  // `qmoview 0` then waits in an error box
        bool settingsRefused;   // closing shows an error box, which must not hold the end
    } cases[] = {
        {SIGINT, "SIGINT", false, false},
        {SIGTERM, "SIGTERM in the error box of a broken first model", true, false},
        {SIGHUP, "SIGHUP", false, false},
        {SIGTERM, "SIGTERM with a settings file that cannot be written", false, true},
    };
    for (const Case& c : cases) {
        TempDir d, driveC;
        if (c.brokenFirstModel) fixtures::WriteFile(d.File("a.qmo"), {'b', 'a', 'd'});
        if (c.settingsRefused) std::filesystem::create_directory(d.File("vansels.ini"));
        const pid_t pid = StartCopy(d, driveC, "0");
        ASSERT_GE(pid, 0);
        const std::string log = driveC.File("meshview.txt");
        EXPECT_TRUE(WaitForFile(log)) << c.what;
        EXPECT_TRUE(WaitForWindow(pid, c.brokenFirstModel ? "^qmoview$" : "^QMO View")) << c.what << ": not up";
        ::kill(pid, c.signal);
        const int status = WaitForExit(pid);
        ASSERT_NE(status, -1) << c.what << ": still running";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.what << ": status " << status;
        const auto lines = testutil::SplitCrLf(testutil::ReadText(log));
        ASSERT_GE(lines.size(), 2u) << c.what;
        EXPECT_EQ(lines[lines.size() - 2].rfind("File closed: ", 0), 0u) << c.what;
        EXPECT_EQ(lines.back(), std::string(56, '*')) << c.what;
        if (c.settingsRefused) continue;
        const std::string ini = testutil::ReadText(d.File("vansels.ini"));
        for (const std::string& line : std::vector<std::string> {"[Form1]", "Left=60", "[frmMeshView]", "Left=540", "Top=100",
                                        "[vansel]", "path=" + d.Path() + "/"})
            EXPECT_NE(ini.find(line + "\r\n"), std::string::npos) << c.what << ": no " << line;
    }
}

TEST(Program, AModelOrGameDirectoryNamedOnTheCommandLineIsOpened) {
    TempDir game;
    fixtures::Model m;
    m.publicMaterials = {"x"};
    m.objects = {fixtures::CubeObject("cube", 1, 2)};
    fixtures::WriteFile(game.File("TANK.QMO"), fixtures::WriteModel(m));
    struct Case {
        std::string arg;
        bool loads;
    } cases[] = {{game.File("TANK.QMO"), true}, {game.Path(), false}};
    for (const Case& c : cases) {
        TempDir d, driveC;
        const pid_t pid = StartCopy(d, driveC, c.arg.c_str());
        ASSERT_GE(pid, 0);
        const std::string log = driveC.File("meshview.txt");
        EXPECT_TRUE(WaitForFile(log)) << c.arg;
        // The main window is shown once its creation is complete.
        EXPECT_TRUE(WaitForWindow(pid, "^QMO View")) << c.arg << ": the main window was never shown";
        ::kill(pid, SIGTERM);
        ASSERT_NE(WaitForExit(pid), -1) << c.arg;
        const std::string text = testutil::ReadText(log);
        EXPECT_EQ(text.find("Loading mesh " + game.Path() + "/tank.qmo...") != std::string::npos, c.loads) << c.arg;
        // The path field held the game directory at the end.
        EXPECT_NE(testutil::ReadText(d.File("vansels.ini")).find("path=" + game.Path() + "/\r\n"), std::string::npos)
            << c.arg;
    }
    TempDir d;
    const std::string cmd = std::string(QMOVIEW_PATH) + " --version >" + d.File("out");
    EXPECT_EQ(testutil::RunShell(cmd), 0);
    EXPECT_EQ(testutil::ReadText(d.File("out")), "qmoview 1.0.2 (Mesh Viewer version 2.38)\n");
}
