// Listing a game directory with thousands of models: the whole Enter in the path field
// of the real main window (directory search, order, filling the list), and the ordering
// alone. The goal is 10,000 models listed in under 100 ms. Run under a display (xvfb-run).
#include "app/ModelList.h"
#include "app/Unit1.h"
#include "platform/FpuMask.h"
#include "platform/Paths.h"
#include "ScratchDir.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

using namespace qmo;

namespace {

TForm1* g_form = nullptr;
std::string g_root;

// Names as a game ships them: mixed case, some accented, in no particular order.
std::vector<std::string> Names(int n) {
    std::vector<std::string> names;
    const char* stems[] = {"Ship", "tank_", "\xc3\x89lan", "caf\xe9", "ZETA", "hangar"};
    for (int i = 0; i < n; ++i) names.push_back(stems[i % 6] + std::to_string(i * 7919 % 100000) + (i % 3 ? ".qmo" : ".QMO"));
    std::shuffle(names.begin(), names.end(), std::mt19937(42));
    return names;
}

std::string GameDirectory(int n) {
    const std::string dir = g_root + "/game" + std::to_string(n) + "/";
    if (std::filesystem::exists(dir)) return dir;
    std::filesystem::create_directories(dir);
    for (const std::string& name : Names(n)) std::fclose(std::fopen((dir + name).c_str(), "wb"));
    return dir;
}

void BM_EnterInPathField(benchmark::State& st) {
    const std::string dir = GameDirectory(int(st.range(0)));
    g_form->Edit1->setText(QString::fromStdString(dir));
    for (auto _ : st) {
        char enter = 13;
        g_form->Edit1KeyPress(enter);
    }
    if (g_form->ComboBox1->count() != st.range(0)) st.SkipWithError("not every model was listed");
}

void BM_SortedModelList(benchmark::State& st) {
    const std::vector<std::string> names = Names(int(st.range(0)));
    for (auto _ : st) benchmark::DoNotOptimize(SortedModelList(names));
}

}  // namespace

int main(int argc, char** argv) {
    MaskFpuExceptions();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const bench::ScratchDir scratch("bench_model_list");
    g_root = scratch.Path();
    g_root.pop_back();
    ::setenv("QMOVIEW_DRIVE_C", (g_root + "/drive_c").c_str(), 1);
    std::filesystem::create_directories(g_root + "/program");
    SetProgramDirectoryForTesting(g_root + "/program/");
    QLocale::setDefault(QLocale("en_US"));  // collation as a user's locale has it, whatever the shell's
    {
        TForm1 form("");
        g_form = &form;
        for (int n : {1000, 10000}) {
            benchmark::RegisterBenchmark("list/enter_in_path_field", BM_EnterInPathField)->Arg(n)->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark("list/order_only", BM_SortedModelList)->Arg(n)->Unit(benchmark::kMillisecond);
        }
        benchmark::RunSpecifiedBenchmarks();
        g_form = nullptr;
    }
    benchmark::Shutdown();
    SetProgramDirectoryForTesting("");
    return 0;
}
