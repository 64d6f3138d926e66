// The settings through the system's profile functions on files edited by hand, the
// installed rule, and paths from UTF-8 above the platform layer, on Windows itself.
#include "app/Handoff.h"
#include "app/InstallMode.h"
#include "app/LaunchArgs.h"
#include "platform/Bitmap.h"
#include "platform/Exceptions.h"
#include "platform/FileSystem.h"
#include "platform/Files.h"
#include "platform/IniFile.h"

#include "Fixtures.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>

#include <windows.h>
#undef RemoveDirectory  // the header's macro would rename qmo::RemoveDirectory

#include <filesystem>
#include <string>
#include <vector>

namespace qmo {
namespace {

// Bytes as a user's editor left them; read back raw.
class Win32Dir : public ::testing::Test {
protected:
    // Each test gets a directory of its own, so files left by one cannot change another. A fatal
    // failure here keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(CreateUniqueDirectory(CurrentDirectoryPath() + "/win32app-", dir_)); }
    void TearDown() override {
        std::error_code ec;
        // The u8string makes the path read dir_ as UTF-8 instead of the ANSI code page, and the
        // error code keeps a failed removal from throwing out of TearDown.
        std::filesystem::remove_all(std::filesystem::path(std::u8string(dir_.begin(), dir_.end())), ec);
    }
    // The name may include a folder, which must exist already. The file is closed before the path
    // is returned, so the code under test can open it at once.
    std::string Put(const std::string& name, const std::string& bytes) {
        const std::string path = dir_ + "/" + name;
        UntypedFile f;  // the name is UTF-8, which a std::ofstream would read as ANSI
        f.Create(path);
        f.Write(bytes.data(), bytes.size());
        f.Close();
        return path;
    }
    static std::string Get(const std::string& path) {
        UntypedFile f;
        f.OpenRead(path);
        // The buffer gets its full size first, because Read fills existing bytes and does not grow
        // the string.
        std::string bytes(static_cast<size_t>(f.Size()), '\0');
        f.Read(bytes.data(), bytes.size());
        return bytes;
    }
    // UTF-8 without a closing separator, so users add "/" themselves.
    std::string dir_;
};

using Win32Profile = Win32Dir;

// Differs on purpose from what the program asks for: section and key names in another case, blanks
// around "=", a value that is no number, and an empty one. The comment line and [other] are there
// to show what a write leaves alone.
const char kHandEdited[] =
    "; placement, edited by hand\r\n"
    "[form1]\r\n"
    "LEFT = 12\r\n"
    "Top=abc\r\n"
    "Width=-7\r\n"
    "\r\n"
    "[frmMeshView]\r\n"
    "WindowState=2\r\n"
    "[vansel]\r\n"
    "path=\r\n"
    "[other]\r\n"
    "kept=as it was\r\n";

TEST_F(Win32Profile, ReadsAHandEditedFileAsTheSystemDoes) {
    const IniFile ini(Put("vansels.ini", kHandEdited));
    struct Case {
        const char* section;
        const char* key;
        int32_t expected;
    };
    const Case cases[] = {
        {"Form1", "Left", 12},              // names without regard to case, blanks around "="
        {"Form1", "Top", 60},               // not an integer: the default
        {"Form1", "Width", -7},
        {"Form1", "Height", 60},            // missing key
        {"frmMeshView", "WindowState", 2},
        {"Nowhere", "Left", 60},            // missing section
    };
    // The default 60 appears nowhere in the file, so a result of 60 can only be the default.
    for (const Case& c : cases) EXPECT_EQ(ini.ReadInteger(c.section, c.key, 60), c.expected) << c.section << "." << c.key;
    EXPECT_EQ(ini.ReadString("vansel", "path", "fallback"), "");  // empty, not missing
    EXPECT_EQ(ini.ReadString("vansel", "gone", "fallback"), "fallback");
    EXPECT_EQ(ini.ReadString("other", "kept", ""), "as it was");
    // A missing file reads like a missing key and raises nothing.
    EXPECT_EQ(IniFile(dir_ + "/missing.ini").ReadInteger("Form1", "Left", 60), 60);
}

TEST_F(Win32Profile, WritesReachTheFileAtOnceAndLeaveTheRestInItsOrder) {
    const std::string path = Put("vansels.ini", kHandEdited);
    IniFile ini(path);
    ini.WriteInteger("Form1", "Left", 300);
    ini.WriteInteger("Form1", "Height", 294);
    ini.WriteString("vansel", "path", "C:\\Spiele\\M\xC3\xBCller\\");  // UTF-8 in, UTF-8 back
    ini.WriteString("New", "key", "v");
    // Read while ini is still alive, so its destructor cannot be what wrote the text.
    const std::string text = Get(path);  // nothing closed or flushed by the test
    for (const char* line : {"; placement, edited by hand\r\n", "kept=as it was\r\n", "WindowState=2\r\n", "[New]\r\nkey=v\r\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    // The sections that were there keep their order, and the new one goes behind them.
    EXPECT_LT(text.find("[form1]"), text.find("[frmMeshView]"));
    EXPECT_LT(text.find("[vansel]"), text.find("[other]"));
    EXPECT_LT(text.find("[other]"), text.find("[New]"));
    // A bare LF before an empty line would show up as two LFs in a row; the blank line after Width
    // is CR LF CR LF and does not match.
    EXPECT_EQ(text.find("\n\n"), std::string::npos) << "lines end in CR LF";
    EXPECT_EQ(ini.ReadInteger("Form1", "Left", 0), 300);
    // Height was missing and was written under "Form1". Finding it as form1/HEIGHT shows that
    // names match without regard to case for added keys too.
    EXPECT_EQ(ini.ReadInteger("form1", "HEIGHT", 0), 294);
    EXPECT_EQ(ini.ReadInteger("Form1", "Width", 0), -7);
    EXPECT_EQ(ini.ReadString("vansel", "path", ""), "C:\\Spiele\\M\xC3\xBCller\\");
}

TEST_F(Win32Profile, TheFirstWriteCreatesTheFile) {
    // No Put comes before this, so the file does not exist until the write.
    IniFile ini(dir_ + "/vansels.ini");
    ini.WriteInteger("Form1", "WindowState", 0);
    EXPECT_NE(Get(dir_ + "/vansels.ini").find("[Form1]\r\nWindowState=0\r\n"), std::string::npos);
}

TEST_F(Win32Profile, ARefusedWriteSaysWhichFile) {
    // Held by another program without sharing (a read-only attribute would not stop
    // an administrator's run, nor root's under Wine).
    const std::string held = Put("held.ini", "[Form1]\r\nLeft=1\r\n");
    // The share mode 0 refuses any other open of the file until the handle is closed.
    const HANDLE h = ::CreateFileW(std::filesystem::path(std::u8string(held.begin(), held.end())).c_str(),
                                   GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The two paths fail for different reasons, one held and one in a folder that does not exist,
    // and both must give the same message with the path as it was passed in.
    for (const std::string& path : {held, dir_ + "/no-folder/vansels.ini"}) {
        IniFile ini(path);
        try {
            ini.WriteInteger("Form1", "Left", 2);
            // Reached only when the write did not throw. It records a failure and lets the loop go
            // on, so the handle is still closed.
            ADD_FAILURE() << "written: " << path;
        } catch (const EIniFileError& e) {
            EXPECT_EQ(std::string(e.what()), "Unable to write to " + path);
        }
    }
    ::CloseHandle(h);
    // Comes after CloseHandle, since the exclusive handle would block this read too. The old value
    // 1 shows that the refused write changed nothing.
    EXPECT_EQ(IniFile(held).ReadInteger("Form1", "Left", 0), 1);
}

// The environment as Qt and the C runtime read it, restored afterwards.
class ScopedEnv {
public:
    // The old state is taken before the body overwrites it. had_ is kept apart from old_ because
    // qgetenv gives an empty array both for an unset variable and for an empty one. Only the
    // pointer to the name is stored, so the name must outlive the object, as the literals used
    // here do.
    ScopedEnv(const char* name, const std::string& value) : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        qputenv(name, QByteArray::fromStdString(value));
    }
    ~ScopedEnv() {
        if (had_) qputenv(name_, old_);
        else qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

using Win32Install = Win32Dir;

// A folder counts as installed below either variable's directory, whatever the case or the kind of
// slash. "C:/Program Files Extra/" begins with the same letters but is another folder, so the
// match has to end at a separator.
TEST_F(Win32Install, UnderProgramFilesIsInstalled) {
    const ScopedEnv pf("ProgramFiles", "C:\\Program Files");
    const ScopedEnv x86("ProgramFiles(x86)", "C:\\Program Files (x86)");
    struct Case {
        const char* dir;
        bool under;
    };
    const Case cases[] = {
        {"C:/Program Files/qmoview/", true},
        {"c:\\PROGRAM FILES\\qmoview\\", true},
        {"C:/Program Files (x86)/qmoview/", true},
        {"C:/Program Files Extra/qmoview/", false},
        {"D:/Program Files/qmoview/", false},
        {"C:/Games/qmoview/", false},
    };
    for (const Case& c : cases) EXPECT_EQ(UnderProgramFiles(c.dir), c.under) << c.dir;
}

TEST_F(Win32Install, SettingsGoToAppDataWhenInstalledAndStayBesideACopyInAGame) {
    MakeDirectory(dir_ + "/Program Files");
    MakeDirectory(dir_ + "/Program Files/qmoview");
    MakeDirectory(dir_ + "/game");
    // Not created here, so ChooseStartPlace has to make Roaming as well as the qmoview folder in
    // it.
    std::string appData = dir_ + "/Roaming";
    for (char& c : appData)
        if (c == '/') c = '\\';
    const ScopedEnv pf("ProgramFiles", dir_ + "/Program Files");
    const ScopedEnv roaming("APPDATA", appData);

    const StartPlace installed = ChooseStartPlace(dir_ + "/Program Files/qmoview/");
    EXPECT_TRUE(installed.installed);
    EXPECT_EQ(installed.settingsPath, appData + "\\qmoview\\vansels.ini");
    EXPECT_EQ(KindOf(dir_ + "/Roaming/qmoview"), FileKind::Directory);  // made for the first write

    // Both variables are still set, so the directory alone makes the difference between the two
    // results.
    const StartPlace copy = ChooseStartPlace(dir_ + "/game/");
    EXPECT_FALSE(copy.installed);
    EXPECT_EQ(copy.settingsPath, dir_ + "/game/vansels.ini");
}

using Win32Paths = Win32Dir;

TEST_F(Win32Paths, AModelFileNamedInUtf8OpensWithItsDirectory) {
    // The escapes are UTF-8 bytes: one Latin letter with an umlaut and two Chinese characters.
    const std::string game = dir_ + "/M\xC3\xBCller \xE6\xB8\xB8\xE6\x88\x8F";  // not in any one ANSI code page
    ASSERT_TRUE(MakeDirectory(game));
    Put("M\xC3\xBCller \xE6\xB8\xB8\xE6\x88\x8F/Schiff.qmo", "x");
    const std::optional<OpenRequest> r = OpenRequestForPath(game + "/Schiff.qmo");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->modelName, "Schiff.qmo");
    // The directory is expected with backslashes and a closing one, although the path went in with
    // forward slashes.
    std::string expected = game + "\\";
    for (char& c : expected)
        if (c == '/') c = '\\';
    EXPECT_EQ(r->gameDir, expected);
    EXPECT_TRUE(PathToList(game).directory);
}

// Sends each request through encoding and decoding. The directory must start at a drive or a
// server and end in a separator, and the name must hold no folder. An empty name passes.
TEST(Win32Handoff, DriveAndServerDirectoriesPassAndRelativeOnesDoNot) {
    struct Case {
        const char* dir;
        const char* name;
        bool passes;
    };
    const Case cases[] = {
        {"C:\\game\\", "ship.qmo", true},
        {"Z:/tmp/game/", "", true},
        {"\\\\server\\share\\game\\", "ship.qmo", true},
        {"game\\", "ship.qmo", false},
        {"C:\\game", "ship.qmo", false},
        {"C:\\game\\", "mat\\ship.qmo", false},
    };
    for (const Case& c : cases) {
        const std::optional<Handoff> h = DecodeHandoff(EncodeHandoff(Handoff {OpenRequest {c.dir, c.name}}));
        EXPECT_EQ(h.has_value(), c.passes) << c.dir << " " << c.name;
        // Tests h as well, so that a case which wrongly fails to decode is reported above and not
        // dereferenced here.
        if (h && c.passes) {
            EXPECT_EQ(h->open->gameDir, c.dir);
        }
    }
}

TEST_F(Win32Paths, ABitmapReadsThroughTheRuntimesDescriptor) {
    const fixtures::Bytes bmp = fixtures::Bmp24(2, 2, {0x000000FF, 0x0000FF00, 0x00FF0000, 0x00102030});
    const std::string path = Put("00022007.bmp", std::string(bmp.begin(), bmp.end()));
    // Still alive when the file is removed at the end, so LoadFromFile itself must have let go of
    // the file.
    Bitmap b;
    b.LoadFromFile(path);
    ASSERT_EQ(b.Width(), 2);
    // The first and last colours listed come back at (0, 0) and (1, 1); with the rows swapped, (1,
    // 1) would read 0x0000FF00. A column past the width gives -1.
    EXPECT_EQ(b.Pixel(0, 0), 0x000000FF);
    EXPECT_EQ(b.Pixel(1, 1), 0x00102030);
    EXPECT_EQ(b.Pixel(2, 0), -1);
    // The descriptor owned the file and closed it: nothing holds it now.
    EXPECT_TRUE(RemoveFile(path));
}

}  // namespace
}  // namespace qmo
