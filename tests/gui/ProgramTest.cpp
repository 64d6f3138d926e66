// The executable itself: no display, help, a copy running on its own, quit signals.
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>
#include <thread>

using testutil::TempDir;

namespace {

// Starts the program copied alone into dir, with its drive C in driveC.
pid_t StartCopy(const TempDir& dir, const TempDir& driveC, const char* arg) {
    // An earlier copy is overwritten, so a test can start the program several times from one
    // directory and keep the settings file that lies beside it.
    std::filesystem::copy_file(QMOVIEW_PATH, dir.File("qmoview"), std::filesystem::copy_options::overwrite_existing);
    // The child leaves only through execl or _exit(127), so it never runs on into test code or
    // flushes the parent's buffered output a second time. The parent gets the pid, or -1 when fork
    // failed, which the callers check.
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
    // At most 400 sleeps of 25 ms, about ten seconds. The check after the loop covers a file that
    // appeared during the last sleep.
    for (int i = 0; i < 400 && !std::filesystem::exists(file); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    return std::filesystem::exists(file);
}

// Whether the program shows a window whose title matches the regular expression `name`
// within about twenty seconds; false at once when it has exited. Other tests' windows may
// carry the same title, so the program's own are asked for.
bool WaitForWindow(pid_t pid, const std::string& name) {
    // The pattern stands between single quotes for the shell, so it must not contain one itself.
    const std::string search = "xdotool search --onlyvisible --pid " + std::to_string(pid) + " --name '" + name +
                               "' >/dev/null 2>&1";
    for (int i = 0; i < 100; ++i) {
        // xdotool gives up on a window that vanishes while it searches: ask again.
        if (std::system(search.c_str()) == 0) return true;
        // WNOWAIT leaves an ended child uncollected, so a later waitpid or WaitForExit still gets
        // its status. waitid also returns 0 when the child is still running; si_pid then stays 0,
        // which is why it is compared as well.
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
        // This is the raw wait status: callers decode it with WIFEXITED and WEXITSTATUS. A child
        // that died of a signal is returned here too, not as -1.
        if (::waitpid(pid, &status, WNOHANG) == pid) return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    // By now the process has been killed and collected, so a hung program does not outlive its
    // test.
    return -1;
}

}  // namespace

TEST(Program, WithoutADisplayItSaysSoInOneLine) {
    TempDir d;
    // The variables are removed for this one command only; the display of the test itself stays
    // set. QT_QPA_PLATFORM goes too, because it could name a platform that needs no display.
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + std::string(QMOVIEW_PATH) +
                            " 0 >" + d.File("out") + " 2>" + d.File("err");
    EXPECT_EQ(testutil::RunShell(cmd), 1);
    // The whole of standard error is compared, so one extra warning line would fail the test as
    // well.
    EXPECT_EQ(testutil::ReadText(d.File("err")),
              "qmoview: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); start it from a desktop session\n");
}

TEST(Program, ACopyAloneInAnotherDirectoryStartsAndKeepsRunning) {
    TempDir d, driveC;
    std::filesystem::copy_file(QMOVIEW_PATH, d.File("qmoview"));
    const std::string help = d.File("qmoview") + " --help >" + d.File("help") + " 2>&1";
    EXPECT_EQ(testutil::RunShell(help), 0);
    EXPECT_NE(testutil::ReadText(d.File("help")).find("Usage: qmoview [INDEX]"), std::string::npos);

    // The program is started here with no argument at all, unlike in StartCopy, which passes one
    // on.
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
    // With WNOHANG, waitpid gives 0 while the child still runs; its pid would mean that it had
    // already ended.
    EXPECT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "the copy exited early";
    ::kill(pid, SIGTERM);
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(std::filesystem::exists(driveC.File("meshview.txt")));
}

TEST(Program, ADisplayThatCannotBeReachedIsOneLineAndStatusOne) {
    TempDir d;
    // Looks for a display number without an X socket, from 1999 up: if X1999 exists, n becomes
    // 2000 and the display tried is ":2000".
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

// Each case gets fresh directories and goes the same way: start, wait for the log and the window,
// send the signal, collect the status. The log and the settings are read only after the process
// has ended, as their last lines are written on closing.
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
        // Three bytes are too few for a model. It is the only model file in the new directory, so
        // it is the first one that argument 0 can pick.
        if (c.brokenFirstModel) fixtures::WriteFile(d.File("a.qmo"), {'b', 'a', 'd'});
        // A directory in the place of the settings file makes opening it for writing fail for
        // every user, even root, which file permissions would not.
        if (c.settingsRefused) std::filesystem::create_directory(d.File("vansels.ini"));
        const pid_t pid = StartCopy(d, driveC, "0");
        ASSERT_GE(pid, 0);
        const std::string log = driveC.File("meshview.txt");
        EXPECT_TRUE(WaitForFile(log)) << c.what;
        // The signal must not come before the program is up, so the window expected in this case
        // is awaited first: the error box for a broken model, else the main window.
        EXPECT_TRUE(WaitForWindow(pid, c.brokenFirstModel ? "^qmoview$" : "^QMO View")) << c.what << ": not up";
        ::kill(pid, c.signal);
        const int status = WaitForExit(pid);
        ASSERT_NE(status, -1) << c.what << ": still running";
        // Death by the signal's default action would fail here, since WIFEXITED is true only for a
        // normal exit.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.what << ": status " << status;
        const auto lines = testutil::SplitCrLf(testutil::ReadText(log));
        // Guards the index size() - 2 below, which would wrap round for a log of fewer than two
        // lines.
        ASSERT_GE(lines.size(), 2u) << c.what;
        // rfind with position 0 can match only at the start, so this is a prefix test; what
        // follows the prefix is left open.
        EXPECT_EQ(lines[lines.size() - 2].rfind("File closed: ", 0), 0u) << c.what;
        EXPECT_EQ(lines.back(), std::string(56, '*')) << c.what;
        // Here vansels.ini is a directory, so there is no text to check.
        if (c.settingsRefused) continue;
        const std::string ini = testutil::ReadText(d.File("vansels.ini"));
        // Each line is sought together with its line end, so "Left=60" is not satisfied by
        // "Left=600". The search covers the whole file and does not tie a key to its section.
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
        // Both outcomes are checked: the line must be there for the file and must be absent for
        // the directory. The log gives the name in lower case, so TANK.QMO is sought as tank.qmo.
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

namespace {
// The process whose window is active; -1 where no window manager says (plain Xvfb).
int ActiveWindowPid() {
    TempDir d;
    // The pid comes back through a file, because RunShell hands on only the exit status.
    if (testutil::RunShell("xdotool getactivewindow getwindowpid >" + d.File("pid") + " 2>/dev/null") != 0) return -1;
    return std::atoi(testutil::ReadText(d.File("pid")).c_str());
}

bool WaitUntil(const std::function<bool()>& done) {
    // The condition is tried at once and then every 50 ms, up to 200 times: about ten seconds plus
    // the time the condition itself takes.
    for (int i = 0; i < 200; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}
}  // namespace

TEST(Program, ASecondStartHandsItsFileToTheRunningOneAndEnds) {
    TempDir d, driveC, parent;
    std::filesystem::create_directory(parent.File("game"));
    fixtures::Model m;
    m.publicMaterials = {"x"};
    m.objects = {fixtures::CubeObject("cube", 1, 2)};
    fixtures::WriteFile(parent.File("game/Tank.qmo"), fixtures::WriteModel(m));
    const pid_t first = StartCopy(d, driveC, "");
    ASSERT_GE(first, 0);
    const std::string log = driveC.File("meshview.txt");
    ASSERT_TRUE(WaitForFile(log));
    // Up to 100 tries 0.2 s apart, about twenty seconds, run by the shell in a single command.
    const std::string shown = "for i in $(seq 100); do xdotool search --onlyvisible --pid " + std::to_string(first) +
                              " --name '^QMO View' >/dev/null 2>&1 && exit 0; sleep 0.2; done; exit 1";
    ASSERT_EQ(testutil::RunShell(shown), 0) << "the main window was never shown";
    // The cd holds only within that shell, so a relative path is resolved against parent, while
    // the first viewer runs in another directory. Both use the same copy and the same drive C.
    const std::string second = "cd " + parent.Path() + " && QMOVIEW_DRIVE_C=" + driveC.Path() + " " + d.File("qmoview");
    const std::string out = " >" + d.File("out") + " 2>" + d.File("err");

    // A file named relative to the second start's own directory.
    EXPECT_EQ(testutil::RunShell(second + " game/Tank.qmo" + out), 0);
    // The second start may end before the running viewer has loaded the file, so the log is
    // polled. The absolute path in it shows that the relative name was resolved for the right
    // directory.
    EXPECT_TRUE(WaitUntil([&] {
        return testutil::ReadText(log).find("Loading mesh " + parent.Path() + "/game/tank.qmo...") != std::string::npos;
    })) << "the running viewer did not open the file";

    // A bare start brings the running one to the front (where a window manager tells).
    if (ActiveWindowPid() != -1) {
        const pid_t other = ::fork();
        if (other == 0) {
            ::execl(DRAG_SOURCE_PATH, "drag_source", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Unless another window is in front first, the check after the bare start would pass
        // without anything having been raised.
        EXPECT_TRUE(WaitUntil([&] { return ActiveWindowPid() == other; })) << "another window never came to the front";
        EXPECT_EQ(testutil::RunShell(second + out), 0);
        EXPECT_TRUE(WaitUntil([&] { return ActiveWindowPid() == first; })) << "the running viewer stayed behind";
        ::kill(other, SIGTERM);
        WaitForExit(other);
    } else {
        EXPECT_EQ(testutil::RunShell(second + out), 0);
    }

    // A path that names nothing is said where it was typed.
    EXPECT_EQ(testutil::RunShell(second + " x/AIRSHP.QMO" + out), 1);
    const std::string err = testutil::ReadText(d.File("err"));  // Qt may warn before it
    EXPECT_NE(err.find("qmoview: File not found: x/AIRSHP.QMO\n"), std::string::npos) << err;

    int status = 0;
    EXPECT_EQ(::waitpid(first, &status, WNOHANG), 0) << "the running viewer ended";
    ::kill(first, SIGTERM);
    status = WaitForExit(first);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string text = testutil::ReadText(log);
    size_t opened = 0;
    for (size_t at = text.find("File opened: "); at != std::string::npos; at = text.find("File opened: ", at + 1)) ++opened;
    EXPECT_EQ(opened, 1u);  // the second starts never opened the log
}


namespace {
// The model view's place and size on the X screen (screen pixels), by xdotool.
std::string ViewGeometry(pid_t pid) {
    TempDir d;
    // With --all a window must match both the process and the title. The loop ends at the first
    // success, so the file then holds that try's output.
    const std::string cmd = "for i in $(seq 100); do xdotool search --all --onlyvisible --pid " + std::to_string(pid) +
                            " --name '^Model Viewer' getwindowgeometry >" + d.File("g") +
                            " 2>/dev/null && exit 0; sleep 0.2; done; exit 1";
    if (testutil::RunShell(cmd) != 0) return "not shown";
    const std::string text = testutil::ReadText(d.File("g"));
    const size_t at = text.find("Position: ");
    // Cutting at "Position: " drops the line with the window id, which differs from run to run, so
    // that results can be compared as strings.
    return at == std::string::npos ? text : text.substr(at);
}
}  // namespace

TEST(Program, PlacementIsKeptInScreenPixelsWhateverTheScaleAndAWindowOffScreenComesBack) {
    TempDir d, driveC;
    const std::string placed = "[frmMeshView]\r\nLeft=600\r\nTop=120\r\nWidth=308\r\nHeight=267\r\n";
    std::string atScaleOne;
    // The first run gives the reference, the second must match it at double scale, and the third
    // shows that going back to scale 1 changes nothing.
    for (const char* scale : {"1", "2", "1"}) {
        // Written anew for each run, so that every one starts from the same placement and not from
        // what the last one saved.
        fixtures::WriteFile(d.File("vansels.ini"), std::vector<uint8_t>(placed.begin(), placed.end()));
        ::setenv("QT_SCALE_FACTOR", scale, 1);
        // The child inherits QT_SCALE_FACTOR at the fork, so it can be unset right afterwards
        // without touching later starts.
        const pid_t pid = StartCopy(d, driveC, "");
        ::unsetenv("QT_SCALE_FACTOR");
        ASSERT_GE(pid, 0);
        const std::string where = ViewGeometry(pid);
        if (atScaleOne.empty()) atScaleOne = where;
        EXPECT_EQ(where, atScaleOne) << "scale " << scale;  // the same place and size on screen
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::kill(pid, SIGTERM);
        ASSERT_NE(WaitForExit(pid), -1);
        const std::string ini = testutil::ReadText(d.File("vansels.ini"));
        for (const char* line : {"Left=600\r\n", "Top=120\r\n", "Width=308\r\n", "Height=267\r\n"})
            EXPECT_NE(ini.find(line), std::string::npos) << "scale " << scale << ": no " << line << " in\n" << ini;
    }
    // A stored size of 308 x 267 shows as 300 x 240 on screen. This also catches a reference of
    // "not shown", which equal results alone would let through.
    EXPECT_NE(atScaleOne.find("Geometry: 300x240"), std::string::npos) << atScaleOne;

    // Placed beyond the screen (1280 x 1024 here): brought back onto it.
    const std::string away = "[frmMeshView]\r\nLeft=5000\r\nTop=-900\r\n[Form1]\r\nLeft=-3000\r\nTop=4000\r\n";
    fixtures::WriteFile(d.File("vansels.ini"), std::vector<uint8_t>(away.begin(), away.end()));
    const pid_t pid = StartCopy(d, driveC, "");
    ASSERT_GE(pid, 0);
    const std::string where = ViewGeometry(pid);
    int x = -1, y = -1;
    // Text without a position, such as "not shown", yields fewer than two numbers and stops the
    // test with that text.
    ASSERT_EQ(std::sscanf(where.c_str(), "Position: %d,%d", &x, &y), 2) << where;
    // At least 40 x 27 pixels from the view's top left corner must be on screen, so x may be at
    // most 1240 and y at most 997.
    EXPECT_TRUE(x >= 0 && x + 40 <= 1280 && y >= 0 && y + 27 <= 1024) << where;
    ::kill(pid, SIGTERM);
    ASSERT_NE(WaitForExit(pid), -1);
    const std::string ini = testutil::ReadText(d.File("vansels.ini"));
    // The search for Left begins at [Form1], so the model view's own Left, if it comes earlier, is
    // not taken by mistake. A missing section gives npos and fails the next check.
    const size_t left = ini.find("\r\nLeft=", ini.find("[Form1]"));
    ASSERT_NE(left, std::string::npos) << ini;
    const int formLeft = std::atoi(ini.c_str() + left + std::strlen("\r\nLeft="));
    EXPECT_TRUE(formLeft >= 0 && formLeft < 1280) << ini;
}
