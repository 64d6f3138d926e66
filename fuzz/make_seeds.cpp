// Writes each fuzz target's seed corpus: make_seeds DIR writes DIR/<target>/seed-N.
#include "Fixtures.h"
#include "FuzzTargets.h"

#include <sys/stat.h>

#include <string>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    ::mkdir(argv[1], 0777);
// Turns each target's identifier into a string, so the list macro expands to the names the loop
// walks.
#define QMO_FUZZ_NAME(name) #name,
    for (const char* t : {QMO_FUZZ_TARGET_LIST(QMO_FUZZ_NAME)}) {
        const std::string dir = std::string(argv[1]) + "/" + t;
        ::mkdir(dir.c_str(), 0777);
        int n = 0;
        // Numbering restarts at 0 for each target: three seeds become seed-0, seed-1 and seed-2.
        for (const auto& s : fixtures::Seeds(t)) fixtures::WriteFile(dir + "/seed-" + std::to_string(n++), s.bytes);
    }
    return 0;
}
