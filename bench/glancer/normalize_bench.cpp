// Glossa's normalizeStr per word, through mcr.so and zal.mcr as Glancer calls it, and
// the cost of the first call, which loads the morphology.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/dynlib.h"
#include "vellum/glossa.h"

namespace {

const std::vector<std::string> words = {
    "dictionaries", "mice",    "went",      "books", "running", "better",     "children",
    "книгами",      "словари", "прочитала", "домов", "qzxwvkj", "dictionary", "столами"};

void BM_NormalizeStr(benchmark::State& state) {
  void* lib = platform::loadLibrary(LEXARO_BIN_DIR "/Glossa.so");
  auto normalizeStr =
      reinterpret_cast<GlossaNormalizeStr>(platform::bindSymbol(lib, "normalizeStr"));
  // The first call checks that the library and its data answer, and it also makes the morphology
  // load happen here, before the timed loop starts.
  if (!normalizeStr || !normalizeStr("mice")) {
    state.SkipWithError("needs Glossa.so, mcr.so and zal.mcr with their dictionaries");
    return;
  }
  size_t i = 0;
  // Each iteration normalizes the next word of the list, so the mean covers all 14 words.
  for (auto _ : state) {
    benchmark::DoNotOptimize(normalizeStr(words[i].c_str()));
    if (++i == words.size()) i = 0;
  }
  platform::freeLibrary(lib);
}
BENCHMARK(BM_NormalizeStr)->Unit(benchmark::kMicrosecond);

void BM_FirstNormalizeStrLoadsMorphology(benchmark::State& state) {
  // Each iteration times the whole sequence: loading the library, binding the export and making
  // the first call, which also loads the morphology.
  for (auto _ : state) {
    void* lib = platform::loadLibrary(LEXARO_BIN_DIR "/Glossa.so");
    auto normalizeStr =
        reinterpret_cast<GlossaNormalizeStr>(platform::bindSymbol(lib, "normalizeStr"));
    if (!normalizeStr || !normalizeStr("mice")) {
      state.SkipWithError("needs Glossa.so, mcr.so and zal.mcr with their dictionaries");
      break;
    }
    // The library is freed inside the loop so that the next iteration loads it again.
    platform::freeLibrary(lib);
  }
}
BENCHMARK(BM_FirstNormalizeStrLoadsMorphology)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
