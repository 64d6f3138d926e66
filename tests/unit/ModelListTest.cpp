// The model list's entries: legible text for any bytes, the bytes kept for the open,
// and the order people read in the user's locale.
#include "app/ModelList.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace qmo;

namespace {
// Sets the locale QCollator takes as the user's for one test.
struct UserLocale {
    QLocale old;
    explicit UserLocale(const char* name) { QLocale::setDefault(QLocale(name)); }
    ~UserLocale() { QLocale::setDefault(old); }
};

std::vector<std::string> Texts(const std::vector<ModelListEntry>& list) {
    std::vector<std::string> out;
    for (const ModelListEntry& e : list) out.push_back(e.text.toStdString());
    return out;
}
}  // namespace

TEST(ModelList, EveryNameIsLegibleAndKeepsItsBytes) {
    const struct {
        const char* bytes;
        const char* shown;  // UTF-8
        bool notUtf8;
    } cases[] = {
        {"caf\xc3\xa9.qmo", "caf\xc3\xa9.qmo", false},  // valid UTF-8 is read as such
        {"m\xc3\xbcller \xe6\xb8\xb8\xe6\x88\x8f.qmo", "m\xc3\xbcller \xe6\xb8\xb8\xe6\x88\x8f.qmo", false},  // in no one code page
        {"caf\xe9.qmo", "caf\xc3\xa9.qmo", true},  // a Windows-1252 byte, not a replacement character
        {"\x80uro.qmo", "\xe2\x82\xacuro.qmo", true},
        {"a\xff\xfe.qmo", "a\xc3\xbf\xc3\xbe.qmo", true},
    };
    for (const auto& c : cases) {
#ifdef _WIN32
        // Names there come from UTF-16 as UTF-8: bytes that are not UTF-8 never occur.
        if (c.notUtf8) continue;
#endif
        EXPECT_EQ(LegibleName(c.bytes).toStdString(), c.shown) << c.bytes;
        const std::vector<ModelListEntry> list = SortedModelList({c.bytes});
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].name, c.bytes);
        EXPECT_EQ(list[0].text.toStdString(), c.shown);
    }
}

TEST(ModelList, NamesAreAsciiLowerCasedAndSortedAsPeopleRead) {
    UserLocale en("en_US");
    const std::vector<ModelListEntry> list =
        SortedModelList({"zeta.qmo", "\xc3\x89lan.qmo", "SHIP.QMO", "Apple.qmo", "elan.qmo", "caf\xe9.qmo", "b10.qmo", "b2.qmo"});
    EXPECT_EQ(Texts(list), (std::vector<std::string> {"apple.qmo", "b10.qmo", "b2.qmo", "caf\xc3\xa9.qmo", "elan.qmo",
                                                      "\xc3\x89lan.qmo", "ship.qmo", "zeta.qmo"}));
    EXPECT_EQ(list[0].name, "apple.qmo");
    EXPECT_EQ(list[3].name, "caf\xe9.qmo");
    EXPECT_EQ(list[5].name, "\xc3\x89lan.qmo");  // only A to Z change case
    EXPECT_EQ(list[0].file, "Apple.qmo");          // what is opened keeps the directory's bytes
    EXPECT_EQ(list[6].file, "SHIP.QMO");
}

TEST(ModelList, TheOrderDoesNotDependOnTheDirectorys) {
    UserLocale en("en_US");
    const std::vector<std::string> names = {"b.qmo", "a.qmo", "B.QMO", "c.qmo", "\xc3\xa9.qmo", "e.qmo"};
    std::vector<std::string> reversed(names.rbegin(), names.rend());
    EXPECT_EQ(Texts(SortedModelList(names)), Texts(SortedModelList(reversed)));
    EXPECT_EQ(Texts(SortedModelList(names)).front(), "a.qmo");
    // Names listed alike still come in one order: "B.QMO" before "b.qmo" from either.
    for (const auto& from : {names, reversed}) {
        std::vector<std::string> files;
        for (const ModelListEntry& e : SortedModelList(from)) files.push_back(e.file);
        EXPECT_EQ(files, (std::vector<std::string> {"a.qmo", "B.QMO", "b.qmo", "c.qmo", "e.qmo", "\xc3\xa9.qmo"}));
    }
}
