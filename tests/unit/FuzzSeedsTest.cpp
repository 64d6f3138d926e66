// Every seed of the fuzz corpora is a valid input of its kind, and every input kept
// from a fuzzer finding is handled without a crash.
#include "TestUtil.h"
#include "mesh/MeshDump.h"
#include "mesh/ModelReader.h"
#include "platform/Bitmap.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "texture/GctFile.h"
#include "texture/compr.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using namespace qmo;
using testutil::TempDir;

namespace {

// Runs one input the way its fuzz target does; returns the error text, if any.
std::string RunInput(const std::string& target, const fixtures::Bytes& input, const TempDir& d) {
    try {
        if (target == "model_reader") {
            fixtures::WriteFile(d.File("in"), input);
            auto store = std::make_unique<MeshStore>();
            testutil::VectorSink sink;
            LoadMesh(d.File("in"), 22000, *store, sink, [](const std::string&) {});
        } else if (target == "dump_restore") {
            testutil::DriveC c;
            size_t at = 0, cuts[3] = {};
            for (size_t& cut : cuts) cut = at < input.size() ? input[at++] * 97u : 0;
            const char* names[4] = {"vert.wcp", "vtnm.wcp", "fvrt.wcp", "face.wcp"};
            for (int i = 0; i < 4; ++i) {
                const size_t n = i < 3 ? std::min(cuts[i], input.size() - at) : input.size() - at;
                fixtures::WriteFile(c.File(names[i]), fixtures::Bytes(input.begin() + long(at), input.begin() + long(at + n)));
                at += n;
            }
            auto store = std::make_unique<MeshStore>();
            LoadDumpFiles(*store);
        } else if (target == "block_reader") {
            fixtures::WriteFile(d.File("in"), input);
            UntypedFile f;
            f.OpenRead(d.File("in"));
            std::vector<uint8_t> dest(kTexturePixelBytes);
            int32_t size = 0;
            ReadCompressedBlock(f, dest.data(), kTextureHighIndex, size);
        } else if (target == "gct_reader") {
            fixtures::WriteFile(d.File("in"), input);
            std::vector<uint8_t> px(kTexturePixelBytes);
            int32_t w = 0, h = 0;
            ReadGctFile(d.File("in"), px.data(), w, h, [](const std::string&) {});
        } else if (target == "bitmap") {
            fixtures::WriteFile(d.File("in.bmp"), input);
            Bitmap b;
            b.LoadFromFile(d.File("in.bmp"));
        } else if (target == "ini") {
            const std::string text(input.begin(), input.end());
            if (ParseIni(text).empty()) return "no lines";
        }
    } catch (const Exception& e) {
        return e.Message();
    }
    return "";
}

const char* const kTargets[] = {"model_reader", "dump_restore", "block_reader", "gct_reader", "bitmap", "ini"};

}  // namespace

TEST(FuzzSeeds, EverySeedIsAValidInput) {
    TempDir d;
    for (const char* t : kTargets) {
        const auto seeds = fixtures::Seeds(t);
        EXPECT_FALSE(seeds.empty()) << t;
        for (size_t i = 0; i < seeds.size(); ++i) EXPECT_EQ(RunInput(t, seeds[i], d), "") << t << " seed " << i;
    }
}

TEST(FuzzSeeds, KeptFindingsAreHandledWithoutACrash) {
    TempDir d;
    for (const char* t : kTargets) {
        const std::filesystem::path dir = std::filesystem::path(FUZZ_DIR) / "regressions" / t;
        if (!std::filesystem::exists(dir)) continue;
        for (const auto& e : std::filesystem::directory_iterator(dir)) {
            if (e.path().filename().string()[0] == '.') continue;
            RunInput(t, fixtures::ReadFile(e.path().string()), d);
        }
    }
}
