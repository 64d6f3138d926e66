// The fuzz harnesses run here exactly as the fuzzers run them: every seed passes
// its target's checks and raises the error it is meant to (seeds sit at the limits
// and one past them), and every input kept from a finding passes the checks.
#include "Fixtures.h"
#include "FuzzHarness.h"
#include "FuzzUtil.h"
#include "TestUtil.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace {
// The path rules' and the dumps' harnesses point drive C at their scratch directory;
// on Windows drive C is C:\ itself.
bool ReplaysHere(const std::string& target) {
#ifdef _WIN32
    return target != "paths" && target != "dump_restore";
#else
    (void)target;
    return true;
#endif
}
}  // namespace

TEST(FuzzSeeds, EverySeedPassesItsHarnessWithTheExpectedError) {
    for (const fuzz::Target& t : fuzz::Targets()) {
        if (!ReplaysHere(t.name)) continue;
        const auto seeds = fixtures::Seeds(t.name);
        EXPECT_FALSE(seeds.empty()) << t.name;
        for (size_t i = 0; i < seeds.size(); ++i)
            EXPECT_EQ(t.run(seeds[i].bytes.data(), seeds[i].bytes.size()), seeds[i].error) << t.name << " seed " << i;
    }
}

TEST(FuzzSeeds, KeptFindingsPassTheirHarness) {
    for (const fuzz::Target& t : fuzz::Targets()) {
        if (!ReplaysHere(t.name)) continue;
        const std::filesystem::path dir = std::filesystem::path(FUZZ_DIR) / "regressions" / t.name;
        if (!std::filesystem::exists(dir)) continue;
        for (const auto& e : std::filesystem::directory_iterator(dir)) {
            if (e.path().filename().string()[0] == '.') continue;
            SCOPED_TRACE(e.path().string());
            const fixtures::Bytes input = fixtures::ReadFile(e.path().string());
            t.run(input.data(), input.size());
        }
    }
}

// Harnesses run side by side in many processes: only the scratch directories of
// processes that are gone are removed, never another name or a live process's.
TEST(FuzzSeeds, OnlyScratchDirectoriesOfEndedProcessesAreRemoved) {
    testutil::TempDir base;
    const std::string gone = "qmofuzz." + std::to_string(testutil::GoneProcessId()) + ".abc";
    const std::string alive = "qmofuzz." + std::to_string(::getpid()) + ".abc";
    for (const std::string& d : {gone, alive, std::string("qmofuzz.9Siasy"), std::string("other.1.x")})
        std::filesystem::create_directory(base.File(d));
    fuzz::RemoveOrphanScratch(base.Path());
    EXPECT_FALSE(std::filesystem::exists(base.File(gone)));
    EXPECT_TRUE(std::filesystem::exists(base.File(alive)));
    EXPECT_TRUE(std::filesystem::exists(base.File("qmofuzz.9Siasy")));
    EXPECT_TRUE(std::filesystem::exists(base.File("other.1.x")));
}
