// Writes each fuzz target's seed corpus: make_seeds DIR writes DIR/<target>/seed-N.
#include "Fixtures.h"

#include <sys/stat.h>

#include <string>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    for (const char* t : {"model_reader", "dump_restore", "block_reader", "gct_reader", "bitmap", "ini"}) {
        const std::string dir = std::string(argv[1]) + "/" + t;
        ::mkdir(argv[1], 0777);
        ::mkdir(dir.c_str(), 0777);
        int n = 0;
        for (const auto& s : fixtures::Seeds(t)) fixtures::WriteFile(dir + "/seed-" + std::to_string(n++), s);
    }
    return 0;
}
