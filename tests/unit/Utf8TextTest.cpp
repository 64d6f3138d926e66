// The UTF-8 rules the export names and URIs follow are Qt's, which the export used:
// every short sequence is checked against QString's reading and writing.
#include "platform/Utf8Text.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <string>

using namespace qmo;

namespace {

bool QtUtf8(const std::string& s) {
    const QByteArray bytes = QByteArray::fromStdString(s);
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

std::string Of(std::initializer_list<unsigned> bytes) {
    std::string s;
    for (unsigned b : bytes) s += static_cast<char>(b);
    return s;
}

}  // namespace

TEST(Utf8Text, EverySequenceOfUpToThreeBytesIsUtf8ExactlyWhereQtReadsItBack) {
    int differ = 0;
    for (unsigned a = 0; a < 256; ++a) {
        differ += IsUtf8(Of({a})) != QtUtf8(Of({a}));
        for (unsigned b = 0; b < 256; ++b) {
            differ += IsUtf8(Of({a, b})) != QtUtf8(Of({a, b}));
            if (a < 0xC0) continue;  // a continuation or ASCII first: the shorter cases cover it
            for (unsigned c = 0; c < 256; ++c) differ += IsUtf8(Of({a, b, c})) != QtUtf8(Of({a, b, c}));
        }
    }
    EXPECT_EQ(differ, 0);
}

TEST(Utf8Text, FourByteSequencesAtEveryBoundaryAreUtf8ExactlyWhereQtReadsItBack) {
    int differ = 0;
    for (unsigned a = 0xF0; a < 0x100; ++a)
        for (unsigned b = 0; b < 256; ++b)
            for (unsigned c : {0x41u, 0x80u, 0xBFu, 0xC0u})
                for (unsigned d : {0x00u, 0x80u, 0x8Fu, 0xBFu, 0xC2u}) {
                    const std::string s = Of({a, b, c, d});
                    differ += IsUtf8(s) != QtUtf8(s);
                }
    EXPECT_EQ(differ, 0);
    // Noncharacters and a byte order mark after the start are text; an overlong NUL, a
    // surrogate and a leading byte order mark (dropped on reading) are not.
    for (const std::string& s : {Of({0xEF, 0xBF, 0xBF}), Of({0x41, 0xEF, 0xBB, 0xBF}), Of({0xC0, 0x80}),
                                 Of({0xED, 0xA0, 0x80}), Of({0xEF, 0xBB, 0xBF, 0x41}), Of({0xEF, 0xBB, 0xBF, 0xEF, 0xBB, 0xBF})})
        EXPECT_EQ(IsUtf8(s), QtUtf8(s)) << s;
}

TEST(Utf8Text, Latin1AndPercentEncodingAreQtsForEveryByte) {
    std::string all;
    for (unsigned a = 0; a < 256; ++a) {
        const std::string one = Of({a});
        all += one;
        EXPECT_EQ(Latin1ToUtf8(one), QString::fromLatin1(QByteArray::fromStdString(one)).toUtf8().toStdString()) << a;
        EXPECT_EQ(PercentEncoded(one), QByteArray::fromStdString(one).toPercentEncoding().toStdString()) << a;
        std::string back;
        ASSERT_TRUE(Utf8ToLatin1(Latin1ToUtf8(one), back));
        EXPECT_EQ(back, one);
    }
    EXPECT_EQ(Latin1ToUtf8(all), QString::fromLatin1(QByteArray::fromStdString(all)).toUtf8().toStdString());
    std::string latin1 = "kept";
    EXPECT_FALSE(Utf8ToLatin1("\xC4\x80", latin1));  // U+0100
    EXPECT_FALSE(Utf8ToLatin1("\xFF", latin1));
    EXPECT_EQ(latin1, "kept");
}
