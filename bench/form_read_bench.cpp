// Reading a form file of many non-visual components: the time should grow with the number
// of components, not with its square (compare the 10k and 100k runs).
#include <benchmark/benchmark.h>

#include <string>

#include "core/Brevix.h"
#include "vcl/ClassRegistry.h"
#include "vcl/FormFiles.h"

namespace {

// A form holding `count` TBrevix components, each with a name and a few properties.
std::string FormText(int count) {
    std::string text = "object Form1: TComponent\n";
    for (int i = 1; i <= count; ++i) {
        text += "  object Brevix" + std::to_string(i) + ": TBrevix\n";
        text += "    Left = " + std::to_string(i % 640) + "\n    Top = " + std::to_string(i % 480) + "\n  end\n";
    }
    return text + "end\n";
}

void BM_ReadFormFile(benchmark::State& state) {
    if (vcl::GetClass("TBrevix") == nullptr) vcl::RegisterClass(brevix::TBrevix::StaticClassInfo());
    const int count = static_cast<int>(state.range(0));
    const std::string text = FormText(count);
    for (auto _ : state) {
        vcl::TComponent root(nullptr);
        vcl::FormFromText(text, root);
        if (root.ComponentCount() != count) state.SkipWithError("not every component was read");
        benchmark::DoNotOptimize(root.FindComponent("Brevix1"));
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["components"] = count;
}
BENCHMARK(BM_ReadFormFile)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
