// A word spoken by the speech synthesizer, as the card and the hint ask for it on the
// main thread: the first word (which loads the synthesizer and its data), then words
// in three voices.
#include <benchmark/benchmark.h>

#include <string>

#include "client/speech.h"

namespace {

// Registered first, so it runs while nothing is loaded yet.
void BM_FirstWord(benchmark::State& state) {
  for (auto _ : state) {
    const std::string wav = speech::synthesize("house", "en");
    if (wav.empty()) state.SkipWithError("no speech");
    benchmark::DoNotOptimize(wav.data());
  }
}
BENCHMARK(BM_FirstWord)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Word(benchmark::State& state, const char* word, const char* language) {
  for (auto _ : state) {
    const std::string wav = speech::synthesize(word, language);
    if (wav.empty()) state.SkipWithError("no speech");
    benchmark::DoNotOptimize(wav.data());
  }
}
BENCHMARK_CAPTURE(BM_Word, en, "colour", "en")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Word, ru, "\xD0\xB4\xD0\xBE\xD0\xBC", "ru")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Word, de, "Wörterbuch", "de")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
