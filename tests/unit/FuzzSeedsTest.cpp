// The fuzz harnesses run here exactly as the fuzzers run them: every seed passes
// its target's checks and raises the error it is meant to (seeds sit at the limits
// and one past them), and every input kept from a finding passes the checks.
#include "Fixtures.h"
#include "FuzzHarness.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(FuzzSeeds, EverySeedPassesItsHarnessWithTheExpectedError) {
    for (const fuzz::Target& t : fuzz::Targets()) {
        const auto seeds = fixtures::Seeds(t.name);
        EXPECT_FALSE(seeds.empty()) << t.name;
        for (size_t i = 0; i < seeds.size(); ++i)
            EXPECT_EQ(t.run(seeds[i].bytes.data(), seeds[i].bytes.size()), seeds[i].error) << t.name << " seed " << i;
    }
}

TEST(FuzzSeeds, KeptFindingsPassTheirHarness) {
    for (const fuzz::Target& t : fuzz::Targets()) {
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
