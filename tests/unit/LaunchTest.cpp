// Portable or installed, and what an argument or a drop asks to open.
#include "TestUtil.h"
#include "app/Handoff.h"
#include "app/InstallMode.h"
#include "app/LaunchArgs.h"
#include "platform/IniFile.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

using namespace qmo;
using testutil::TempDir;

namespace {

using Env = testutil::ScopedEnv;

// Answers w for every directory's writability while the object lives, whatever the real
// permissions are, so both outcomes can be tried even as root. The answer is held outside the
// object, and the destructor sets nullptr, not an earlier answer, so two of these must not
// overlap.
struct Writable {
    explicit Writable(bool w) {
        SetDirectoryWritableForTesting([w](const std::string&) { return w; });
    }
    ~Writable() { SetDirectoryWritableForTesting(nullptr); }
};

// Changes the process's working directory for the object's lifetime. The initialiser of old runs
// before the constructor's body, so it records the directory from before the change. Declare it
// after the TempDir it enters: it is then destroyed first, and the process has left the directory
// by the time the TempDir goes.
struct InDir {
    std::string old = std::filesystem::current_path().string();
    explicit InDir(const std::string& dir) { std::filesystem::current_path(dir); }
    ~InDir() { std::filesystem::current_path(old); }
};

// Leaves a file of one zero byte, cutting an existing one. The temporary stream is closed at the
// end of the statement, so the file is complete for the next call.
void Touch(const std::string& path) { std::ofstream(path).put(0); }

// The path as the system spells it for the user: "\\" between the names on Windows.
std::string SystemSpelling(std::string path) {
#ifdef _WIN32
    std::replace(path.begin(), path.end(), '/', '\\');
#endif
    return path;
}

// What closes a directory written without a separator.
#ifdef _WIN32
const std::string kClosing = "\\";
#else
const std::string kClosing = "/";
#endif

}  // namespace

TEST(InstallMode, SettingsStayBesideTheProgramUnlessItsDirectoryRefusesAndHoldsNone) {
    TempDir prog, config;
#ifdef _WIN32
    Env appData("APPDATA", SystemSpelling(config.Path()));
    const std::string installedPath = SystemSpelling(config.Path()) + "\\qmoview\\vansels.ini";
#else
    Env xdg("XDG_CONFIG_HOME", config.Path());
    const std::string installedPath = config.Path() + "/qmoview/vansels.ini";
#endif
    const std::string dir = prog.Path() + "/";
    // Covers the four combinations. Only the last, neither writable nor holding a settings file,
    // counts as installed; in the third the existing file is enough to keep the settings beside
    // the program.
    struct Case {
        bool writable, hasIni, installed;
    } cases[] = {{true, false, false}, {true, true, false}, {false, true, false}, {false, false, true}};
    for (const Case& c : cases) {
        // The cases share one directory: the file made for the third would otherwise still be
        // there in the fourth, which expects none.
        std::filesystem::remove(dir + "vansels.ini");
        if (c.hasIni) Touch(dir + "vansels.ini");
        Writable w(c.writable);
        const StartPlace place = ChooseStartPlace(dir);
        EXPECT_EQ(place.installed, c.installed) << c.writable << c.hasIni;
        EXPECT_EQ(place.settingsPath, c.installed ? installedPath : dir + "vansels.ini")
            << c.writable << c.hasIni;
    }
}

TEST(InstallMode, TheXdgSettingsPathFallsBackToHomeForAnUnsetOrRelativeVariable) {
    QMO_SKIP_ON_WINDOWS("XDG_CONFIG_HOME and HOME (%APPDATA% is Win32Install's)");
    Env home("HOME", "/home/someone");
    {
        // The closing slash is not doubled: /cfg/ gives /cfg/qmoview, not /cfg//qmoview.
        Env xdg("XDG_CONFIG_HOME", "/cfg/");
        EXPECT_EQ(InstalledSettingsPath(), "/cfg/qmoview/vansels.ini");
    }
    // A relative base is passed over and the path is built on HOME instead, so the place of the
    // settings does not depend on the working directory.
    for (const char* value : {"", "relative/cfg"}) {
        Env xdg("XDG_CONFIG_HOME", value);
        EXPECT_EQ(InstalledSettingsPath(), "/home/someone/.config/qmoview/vansels.ini") << value;
    }
}

TEST(InstallMode, TheInstalledProgramsDirectoryIsNotWritableEvenForRoot) {
#ifdef _WIN32
    TempDir programFiles;  // which this process, as an administrator would, may write
    Env pf("ProgramFiles", programFiles.Path());
    std::filesystem::create_directory(programFiles.File("qmoview"));
    // The process can write here, so the refusal has to come from the directory's place under
    // ProgramFiles.
    EXPECT_FALSE(ProgramDirectoryWritable(programFiles.File("qmoview") + "/"));
#else
    EXPECT_FALSE(ProgramDirectoryWritable("/usr/bin/"));
#endif
    TempDir d;
    EXPECT_TRUE(ProgramDirectoryWritable(d.Path() + "/"));
    if (testutil::ModesStopWrites()) {  // root may write to a directory without write permission
        ::chmod(d.Path().c_str(), 0555);
        EXPECT_FALSE(ProgramDirectoryWritable(d.Path() + "/"));
    }
}

TEST(InstallMode, StartDirectoryIsAGameDirectoryHereElseTheLastPathElseHere) {
    TempDir game, plain, last, config;
    // The model file is what makes this a game directory; plain and last stay empty.
    Touch(game.File("SHIP.QMO"));
    IniFile ini(config.File("vansels.ini"));
    EXPECT_EQ(InstalledStartDirectory(plain.Path(), ini), plain.Path() + kClosing);  // no last path yet
    ini.WriteString("vansel", "path", last.Path());
    const std::string gameDir = SystemSpelling(game.Path()) + kClosing;  // as CurrentDirectory() spells it
    // The stored path names an existing directory by now, yet the game directory wins.
    EXPECT_EQ(InstalledStartDirectory(gameDir, ini), gameDir);
    EXPECT_EQ(InstalledStartDirectory(plain.Path(), ini), last.Path() + kClosing);
    // A stored path that does not exist is passed over in favour of the current directory.
    ini.WriteString("vansel", "path", last.Path() + "/gone/");
    EXPECT_EQ(InstalledStartDirectory(plain.Path(), ini), plain.Path() + kClosing);
    // A stored path that already ends in a separator comes back unchanged, without a second one.
    ini.WriteString("vansel", "path", last.Path() + "/");
    EXPECT_EQ(InstalledStartDirectory(plain.Path() + "/", ini), last.Path() + "/");
}

TEST(LaunchArgs, AnExistingPathOpensItsGameDirectoryAndAnythingElseIsNoPath) {
    TempDir game;
    Touch(game.File("SHIP.QMO"));
    Touch(game.File("notes.txt"));
    std::filesystem::create_directories(game.File("sub"));
    // The arguments below are relative and resolve against the game directory; the requests still
    // have to name it by its full path.
    InDir here(game.Path());
    const std::string dir = SystemSpelling(game.Path()) + kClosing;
#ifdef _WIN32
    // The file system finds names in any case itself: they stay as typed.
    const std::string ship = "ship.qmo", SUB = dir + "SUB\\";
#else
    // Here ship.qmo has to come back as SHIP.QMO, the spelling on disk, and SUB as sub.
    const std::string ship = "SHIP.QMO", SUB = dir + "sub/";
#endif
    // The two expectations differ in one row: notes.txt exists but is no model, so the command
    // line takes it and a drop does not. Names that do not exist, such as missing.qmo, give no
    // request either way.
    struct Case {
        const char* arg;
        std::optional<OpenRequest> cmdline, drop;
    } cases[] = {
        {"SHIP.QMO", OpenRequest {dir, "SHIP.QMO"}, OpenRequest {dir, "SHIP.QMO"}},
        {"./sub/../SHIP.QMO", OpenRequest {dir, "SHIP.QMO"}, OpenRequest {dir, "SHIP.QMO"}},
        {"ship.qmo", OpenRequest {dir, ship}, OpenRequest {dir, ship}},  // case as for game files
        {"SUB", OpenRequest {SUB, ""}, OpenRequest {SUB, ""}},
        {"notes.txt", OpenRequest {dir, "notes.txt"}, std::nullopt},
        {"sub", OpenRequest {dir + "sub" + kClosing, ""}, OpenRequest {dir + "sub" + kClosing, ""}},
        {".", OpenRequest {dir, ""}, OpenRequest {dir, ""}},
        {"0", std::nullopt, std::nullopt},
        {"abc", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"missing.qmo", std::nullopt, std::nullopt},
    };
    // Presence is compared first, so b is dereferenced only when both hold a value; two empty
    // results count as equal.
    auto same = [](const std::optional<OpenRequest>& a, const std::optional<OpenRequest>& b) {
        return a.has_value() == b.has_value() && (!a || (a->gameDir == b->gameDir && a->modelName == b->modelName));
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(same(OpenRequestForPath(c.arg), c.cmdline)) << c.arg;
        EXPECT_TRUE(same(OpenRequestForDrop(c.arg), c.drop)) << c.arg;
    }
}

TEST(Launch, AnArgumentLooksLikeAPathByItsSeparatorOrItsModelExtension) {
    // Either separator is enough by itself, and so is the extension in upper or lower case. The
    // dot belongs to the extension: .qmo passes, qmo does not.
    struct Case {
        const char* arg;
        bool path;
    } cases[] = {{"/games/x/AIRSHP.QMO", true}, {"AIRSHP.QMO", true}, {"ship.qmo", true}, {"a\\b", true},
                 {"games/x", true},           {"0", false},         {"abc", false},     {"qmo", false},
                 {"", false},                 {".qmo", true}};
    for (const Case& c : cases) EXPECT_EQ(LooksLikePath(c.arg), c.path) << c.arg;
}

TEST(Launch, WhatEnterListsGetsTheSeparatorAndSaysWhetherItIsADirectory) {
    TempDir d;
    std::filesystem::create_directories(d.File("Game"));
    std::ofstream(d.File("file.txt")) << "x";
    const std::string p = d.Path();
    // A directory's name gains a closing slash but keeps the typed case: GAME matches Game and
    // becomes GAME/. A closing separator that is already there stays, a backslash included, but
    // proves nothing by itself: none/ and file.txt/ come back as typed and are no directories.
    struct Case {
        std::string typed, text;
        bool directory;
    } cases[] = {
        {p + "/Game", p + "/Game/", true},         {p + "/GAME", p + "/GAME/", true},  // case ignored
        {p + "/Game/", p + "/Game/", true},        {p + "\\Game\\", p + "\\Game\\", true},
        {p + "/ga", p + "/ga", false},             // a name pattern, as typed
        {p + "/none/", p + "/none/", false},       {p + "/none/x", p + "/none/x", false},
        {p + "/file.txt/", p + "/file.txt/", false}, {p + "/file.txt", p + "/file.txt", false},
        {"", "", true},                            {"abc", "abc", false},
        {"D:\\games\\", "D:\\games\\", false},   // a drive the system refuses
    };
    for (const Case& c : cases) {
        const ListingPath l = PathToList(c.typed);
        EXPECT_EQ(l.text, c.text) << c.typed;
        EXPECT_EQ(l.directory, c.directory) << c.typed;
    }
}

TEST(Launch, TheSecondStartsMessageComesBackAsSentAndNothingElseIsTaken) {
    // Absolute directories as OpenRequestForPath spells them on this system.
#ifdef _WIN32
    const std::string root = "C:\\";
#else
    const std::string root = "/";
#endif
    // A message without a request, one with a model, and one with a directory only, whose name
    // holds a space.
    const Handoff cases[] = {{}, {OpenRequest {root + SystemSpelling("games/x/"), "Tank.qmo"}},
                             {OpenRequest {root + SystemSpelling("games/x y/"), ""}}};
    for (const Handoff& h : cases) {
        const std::optional<Handoff> back = DecodeHandoff(EncodeHandoff(h));
        // Fatal, because the lines after it dereference back.
        ASSERT_TRUE(back);
        ASSERT_EQ(back->open.has_value(), h.open.has_value());
        if (h.open) {
            EXPECT_EQ(back->open->gameDir, h.open->gameDir);
            EXPECT_EQ(back->open->modelName, h.open->modelName);
        }
    }
    const std::string good = EncodeHandoff({OpenRequest {root + "g" + kClosing, "a.qmo"}});
    // The prefix runs up to and including the first zero byte. Most of the hand-made messages
    // start with it, so that their fields are what is judged.
    const std::string magic = good.substr(0, good.find('\0') + 1);
    // Some literals hold zero bytes, so their lengths are given by hand; otherwise the string
    // would stop at the first zero. 13 is open (4), a zero, g/ (2), a zero and a.qmo (5). The last
    // message carries kMaxHandoffBytes letters besides its other bytes and so exceeds that size.
    const std::string refused[] = {
        "", "raise", good.substr(0, good.size() - 7),            // cut in the middle of the fields
        magic + "open", magic + "raise!", magic + std::string("open\0g/\0a.qmo", 13),  // a relative directory
        magic + std::string("open\0/g\0a.qmo", 13),                                // no closing slash
        magic + std::string("open\0/g/\0a/b.qmo", 16), good + std::string("\0x", 2),
        magic + std::string("open\0/", 6) + std::string(kMaxHandoffBytes, 'a') + std::string("/\0", 2),
    };
    for (const std::string& bytes : refused) EXPECT_FALSE(DecodeHandoff(bytes)) << bytes;
}

TEST(Launch, OneInstanceKeyPerUserAndDriveC) {
    TempDir d;
    // Both spellings name one directory and must share a key, or a second start that spells it
    // differently would not find the first.
    EXPECT_EQ(InstanceKey(d.Path(), 1000), InstanceKey(d.Path() + "/./", 1000));
    EXPECT_NE(InstanceKey(d.Path(), 1000), InstanceKey(d.Path(), 1001));
    EXPECT_NE(InstanceKey(d.Path(), 1000), InstanceKey(d.File("other"), 1000));
    // The largest 32-bit user id, ten digits long in decimal.
    EXPECT_LE(InstanceKey(d.Path(), 4294967295u).size(), 40u);  // far below a socket path's limit
}
