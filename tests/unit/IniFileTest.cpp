// The settings file behaves like the platform's profile access: values in place, names
// without regard to case, values as given, the rest of the file untouched.
#include "TestUtil.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace qmo;
using testutil::TempDir;

namespace {

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    return names;
}

#ifdef _WIN32
// The profile functions rewrite the file as the system sees fit: its line ends and
// blank lines are theirs, the other lines and their order are the test's.
std::vector<std::string> NonBlankLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
        at = end + 1;
    }
    return lines;
}
#endif

ino_t Inode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

}  // namespace

TEST(IniParse, LinesKeepTheirPlacesWhateverTheLineEnds) {
    const std::string text = "\xEF\xBB\xBF[Form1]\r\n  Left = 300 \n; note=1\n[ a ]b] \r\nno equals\n=x\r\nk=v=w";
    const std::vector<IniLine> lines = ParseIni(text);
    struct Want {
        IniLine::Kind kind;
        const char* name;
        const char* value;
        size_t begin, end, next;
    };
    const Want want[] = {
        {IniLine::Kind::Section, "Form1", "", 0, 10, 12},
        {IniLine::Kind::Entry, "Left", "300", 12, 25, 26},
        {IniLine::Kind::Other, "", "", 26, 34, 35},
        {IniLine::Kind::Section, "a ]b", "", 35, 43, 45},  // up to the last "]"
        {IniLine::Kind::Other, "", "", 45, 54, 55},
        {IniLine::Kind::Other, "", "", 55, 57, 59},        // no key
        {IniLine::Kind::Entry, "k", "v=w", 59, 64, 64},    // split at the first "=", no line end
    };
    ASSERT_EQ(lines.size(), std::size(want));
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].kind, want[i].kind) << i;
        EXPECT_EQ(lines[i].name, want[i].name) << i;
        EXPECT_EQ(lines[i].value, want[i].value) << i;
        EXPECT_EQ(lines[i].begin, want[i].begin) << i;
        EXPECT_EQ(lines[i].end, want[i].end) << i;
        EXPECT_EQ(lines[i].next, want[i].next) << i;
    }
    EXPECT_TRUE(ParseIni("").empty());
    EXPECT_EQ(FindIniValue("left=1\n[x]\n", "", "left"), std::nullopt);  // before any section: in none
}

TEST(IniFile, HandEditedNamesInAnyCaseAreReadAndWrittenInPlace) {
    TempDir d;
    const std::string path = d.File("vansels.ini");
    WriteText(path, "[form1]\nleft=300\n[FRMMESHVIEW]\nTOP = 7\n");
    IniFile ini(path);
    EXPECT_EQ(ini.ReadInteger("Form1", "Left", 60), 300);
    EXPECT_EQ(ini.ReadInteger("frmMeshView", "Top", 100), 7);
    ini.WriteInteger("Form1", "Left", 301);
    ini.WriteInteger("frmMeshView", "Top", 8);
#ifdef _WIN32
    EXPECT_EQ(NonBlankLines(testutil::ReadText(path)),
              (std::vector<std::string> {"[form1]", "left=301", "[FRMMESHVIEW]", "TOP=8"}));
#else
    EXPECT_EQ(testutil::ReadText(path), "[form1]\nleft=301\r\n[FRMMESHVIEW]\nTOP=8\r\n");
#endif
}

TEST(IniFile, ValuesAreStoredExactlyAsGiven) {
    TempDir d;
    IniFile ini(d.File("vansels.ini"));
    for (const char* value : {"D:\\games\\", "a,b;c", "\"quoted\"", "x=y", ""}) {
        ini.WriteString("vansel", "path", value);
        EXPECT_EQ(testutil::ReadText(ini.Path()), std::string("[vansel]\r\npath=") + value + "\r\n") << value;
    }
}

TEST(IniFile, CommentsOtherKeysAndTheirOrderAreKept) {
    TempDir d;
    const std::string path = d.File("vansels.ini");
    const std::string before =
        "; written by hand\n"
        "[vansel]\n"
        "path=C:\\old\\\n"
        "\n"
        "[Form1]\n"
        "Zeta=1 ; not a comment here\n"
        "# kept\n"
        "Alpha=2\n"
        "\n"
        "; the end\n";
    WriteText(path, before);
    IniFile ini(path);
    ini.WriteString("VANSEL", "Path", "C:\\new\\");  // existing key, another spelling
    ini.WriteInteger("Form1", "Left", 5);            // new key: after the section's last entry
    ini.WriteInteger("frmMeshView", "Top", 9);       // new section: at the end
#ifdef _WIN32
    // The new key goes into its section; whether before or after a comment ending it
    // is the system's choice (Wine's is after).
    std::vector<std::string> lines = NonBlankLines(testutil::ReadText(path));
    const auto at = [&](const char* line) { return std::find(lines.begin(), lines.end(), line) - lines.begin(); };
    const auto left = at("Left=5");
    ASSERT_LT(left, static_cast<std::ptrdiff_t>(lines.size()));
    EXPECT_LT(at("Alpha=2"), left);
    EXPECT_GT(at("[frmMeshView]"), left);
    lines.erase(lines.begin() + left);
    EXPECT_EQ(lines, (std::vector<std::string> {"; written by hand", "[vansel]", "path=C:\\new\\", "[Form1]",
                                                "Zeta=1 ; not a comment here", "# kept", "Alpha=2", "; the end",
                                                "[frmMeshView]", "Top=9"}));
#else
    EXPECT_EQ(testutil::ReadText(path),
              "; written by hand\n"
              "[vansel]\n"
              "path=C:\\new\\\r\n"
              "\n"
              "[Form1]\n"
              "Zeta=1 ; not a comment here\n"
              "# kept\n"
              "Alpha=2\n"
              "Left=5\r\n"
              "\n"
              "; the end\n"
              "[frmMeshView]\r\n"
              "Top=9\r\n");
#endif
    EXPECT_EQ(ini.ReadInteger("Form1", "Zeta", -1), -1);  // the value runs to the line's end: no integer
}

TEST(IniFile, NewFilesAndLinesEndInCrLf) {
    TempDir d;
    const std::string path = d.File("vansels.ini");
    IniFile ini(path);
    ini.WriteInteger("Form1", "WindowState", 0);
    ini.WriteInteger("Form1", "Left", -4);
    ini.WriteString("vansel", "path", "/games/");
    EXPECT_EQ(testutil::ReadText(path), "[Form1]\r\nWindowState=0\r\nLeft=-4\r\n[vansel]\r\npath=/games/\r\n");
    for (const char* cut : {"", "\r"}) {  // the last line without its line end, or half of it
        WriteText(path, std::string("[Form1]\r\nLeft=1") + cut);
        ini.WriteInteger("Form1", "Top", 2);
        ini.WriteInteger("Other", "A", 3);
        EXPECT_EQ(testutil::ReadText(path), "[Form1]\r\nLeft=1\r\nTop=2\r\n[Other]\r\nA=3\r\n") << "cut " << cut;
        WriteText(path, std::string("[Form1]\r\nLeft=1") + cut);
        ini.WriteInteger("Other", "A", 3);
        EXPECT_EQ(ini.ReadInteger("Form1", "Left", 0), 1) << "cut " << cut;
    }
    ini.WriteString("Form1", "Left", "");  // a shorter file is cut to its new length
    EXPECT_EQ(testutil::ReadText(path), "[Form1]\r\nLeft=\r\n[Other]\r\nA=3\r\n");
}

TEST(IniFile, AWritableFileInAReadOnlyDirectoryIsWrittenInPlace) {
    TempDir d;
    const std::string dir = d.File("game");
    const std::string path = dir + "/vansels.ini";
    ASSERT_TRUE(std::filesystem::create_directory(dir));
    WriteText(path, "[Form1]\r\nLeft=1\r\n");
    const ino_t inode = Inode(path);
    ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);
    IniFile ini(path);
    ini.WriteInteger("Form1", "Left", 2);
    ini.WriteString("vansel", "path", "x");
    // Root may write in the directory all the same: nothing else may appear there,
    // and the file is the same file, not a replacement renamed over it.
    EXPECT_EQ(Entries(dir), std::vector<std::string> {"vansels.ini"});
    EXPECT_EQ(Inode(path), inode);
    EXPECT_EQ(testutil::ReadText(path), "[Form1]\r\nLeft=2\r\n[vansel]\r\npath=x\r\n");
    EXPECT_EQ(ini.ReadInteger("form1", "left", 0), 2);
    ::chmod(dir.c_str(), 0755);
}

TEST(IniFile, AFileThatCannotBeWrittenNamesItsFullPath) {
    TempDir d;
    ASSERT_TRUE(std::filesystem::create_directory(d.File("dir.ini")));
    WriteText(d.File("readonly.ini"), "[a]\r\nb=1\r\n");
    ::chmod(d.File("readonly.ini").c_str(), 0444);
    std::vector<std::string> paths = {d.File("dir.ini"), d.File("missing/vansels.ini")};
    if (testutil::ModesStopWrites()) paths.push_back(d.File("readonly.ini"));  // root writes it all the same
    for (const std::string& path : paths) {
        IniFile ini(path);
        EXPECT_EQ(testutil::ErrorOf([&] { ini.WriteInteger("Form1", "Left", 1); }), "Unable to write to " + path);
        EXPECT_EQ(ini.ReadInteger("Form1", "Left", 42), 42);
    }
    EXPECT_EQ(testutil::ReadText(d.File("readonly.ini")), "[a]\r\nb=1\r\n");
}
