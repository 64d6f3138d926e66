/*
 * Saves a mesh store as four raw files, one per table, and loads them back, checking both the
 * bytes on disk and the restored tables. SaveDumpFiles and LoadDumpFiles work on fixed file names
 * that the tests reach through DriveC, so one has to exist before either is called. The tables go
 * in the order vert, vtnm, fvrt, face, and the failure tests rely on it: what comes before the
 * failing file is done, what comes after is not.
 */
#include "TestUtil.h"
#include "mesh/MeshDump.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

using namespace qmo;
using namespace fixtures;
using testutil::DriveC;

namespace {

std::unique_ptr<MeshStore> SampleStore() {
    auto s = std::make_unique<MeshStore>();
    s->AddVert({1.5f, -2, 3});
    s->AddVert({4, 5, 6});
    s->AddVtnm({0, 0, 1});
    s->AddFvrt({1, 0xFFFF, 0.25f, 0.75f});
    s->AddFace({0, 0, 22005, 0, 1, 0, kFaceStamp});
    return s;
}

// Gives the error's text, or "no error" when the load goes through.
std::string Restore(MeshStore& s) {
    return testutil::ErrorOf([&] { LoadDumpFiles(s); });
}

}  // namespace

TEST(MeshDump, ADumpIsRawLittleEndianRecordsAndRestoresSlotForSlot) {
    DriveC c;
    auto s = SampleStore();
    SaveDumpFiles(*s);
    const Bytes face = ReadFile(c.File("face.wcp"));
    ASSERT_EQ(face.size(), 28u);
    // The last field is the stamp 0x7F0096FF, lowest byte first; 22005 below is 0x55F5 and gives
    // F5 55.
    EXPECT_EQ(Bytes(face.begin() + 24, face.end()), (Bytes {0xFF, 0x96, 0x00, 0x7F}));
    EXPECT_EQ(Bytes(face.begin() + 8, face.begin() + 12), (Bytes {0xF5, 0x55, 0, 0}));  // 22005
    EXPECT_EQ(ReadFile(c.File("vert.wcp")).size(), 24u);
    EXPECT_EQ(ReadFile(c.File("vtnm.wcp")).size(), 12u);
    const Bytes fvrt = ReadFile(c.File("fvrt.wcp"));
    // The 16-bit pattern 0xFFFF takes four bytes and is padded with zeros, not sign-extended.
    EXPECT_EQ(Bytes(fvrt.begin() + 4, fvrt.begin() + 8), (Bytes {0xFF, 0xFF, 0, 0}));

    auto r = std::make_unique<MeshStore>();
    // Three vertices against two in the dump: loading has to replace the table, not add to it or
    // keep the third.
    r->AddVert({9, 9, 9});
    r->AddVert({9, 9, 9});
    r->AddVert({9, 9, 9});
    EXPECT_EQ(Restore(*r), "no error");
    EXPECT_EQ(r->vert.Count(), 2);
    EXPECT_EQ(r->vtnm.Count(), 1);
    EXPECT_EQ(r->fvrt.Count(), 1);
    EXPECT_EQ(r->face.Count(), 1);
    EXPECT_EQ(std::memcmp(r->vert.Data(), s->vert.Data(), 24), 0);
    EXPECT_EQ(std::memcmp(r->fvrt.Data(), s->fvrt.Data(), 16), 0);
    EXPECT_EQ(std::memcmp(r->face.Data(), s->face.Data(), 28), 0);
}

TEST(MeshDump, AnEmptyStoreDumpsFourEmptyFiles) {
    DriveC c;
    auto s = std::make_unique<MeshStore>();
    SaveDumpFiles(*s);
    for (const char* f : {"vert.wcp", "vtnm.wcp", "fvrt.wcp", "face.wcp"}) EXPECT_EQ(ReadFile(c.File(f)).size(), 0u) << f;
    auto r = SampleStore();
    EXPECT_EQ(Restore(*r), "no error");
    EXPECT_EQ(r->vert.Count() + r->vtnm.Count() + r->fvrt.Count() + r->face.Count(), 0);
}

TEST(MeshDump, ShortPiecesAreIgnored) {
    DriveC c;
    auto s = SampleStore();
    SaveDumpFiles(*s);
    Bytes vert = ReadFile(c.File("vert.wcp"));
    // 31 bytes hold two records of 12; the 7 left over are dropped without an error.
    vert.resize(vert.size() + 7, 1);  // a piece of a third vertex
    WriteFile(c.File("vert.wcp"), vert);
    WriteFile(c.File("face.wcp"), Bytes(27, 0));  // shorter than one record
    auto r = std::make_unique<MeshStore>();
    EXPECT_EQ(Restore(*r), "no error");
    EXPECT_EQ(r->vert.Count(), 2);
    EXPECT_EQ(r->face.Count(), 0);
}

TEST(MeshDump, AMissingFileLeavesTheEarlierTablesFilledAndTheLaterEmpty) {
    DriveC c;
    auto s = SampleStore();
    SaveDumpFiles(*s);
    ::unlink(c.File("fvrt.wcp").c_str());
    // Starts filled, so the zero counts below show that the later tables were emptied.
    auto r = SampleStore();
    EXPECT_EQ(Restore(*r), "File not found");
    EXPECT_EQ(r->vert.Count(), 2);
    EXPECT_EQ(r->vtnm.Count(), 1);
    EXPECT_EQ(r->fvrt.Count(), 0);
    EXPECT_EQ(r->face.Count(), 0);
}

TEST(MeshDump, MoreRecordsThanATableHoldsAreRefusedWithoutOverrun) {
    DriveC c;
    auto s = std::make_unique<MeshStore>();
    SaveDumpFiles(*s);
    // One record more than the table holds; the 2049 that fit are kept when the error comes.
    WriteFile(c.File("vtnm.wcp"), Bytes(12 * 2050, 0));
    auto r = std::make_unique<MeshStore>();
    EXPECT_EQ(Restore(*r), "Model too large: VTNM holds at most 2049 records");
    EXPECT_EQ(r->vtnm.Count(), 2049);
    EXPECT_EQ(r->fvrt.Count(), 0);
}

TEST(MeshDump, ADriveCThatCannotBeWrittenFailsAtTheFirstCreate) {
    DriveC c;
    auto s = SampleStore();
    // A directory under the file's name makes the create fail.
    ASSERT_TRUE(std::filesystem::create_directory(c.File("vert.wcp")));  // refused even for root
    EXPECT_EQ(testutil::ErrorOf([&] { SaveDumpFiles(*s); }), "File access denied");
    EXPECT_FALSE(std::filesystem::exists(c.File("vtnm.wcp")));  // the later files were not touched
    // A failure half-way: the files before it have their new content, the later ones stay.
    std::filesystem::remove(c.File("vert.wcp"));
    ASSERT_TRUE(std::filesystem::create_directory(c.File("fvrt.wcp")));
    // This content must survive, since the save stops at fvrt.wcp before it reaches face.wcp.
    WriteFile(c.File("face.wcp"), {1, 2, 3});
    EXPECT_THROW(SaveDumpFiles(*s), EInOutError);
    EXPECT_EQ(ReadFile(c.File("vert.wcp")).size(), 24u);
    EXPECT_EQ(ReadFile(c.File("vtnm.wcp")).size(), 12u);
    EXPECT_EQ(ReadFile(c.File("face.wcp")), (Bytes {1, 2, 3}));
}
