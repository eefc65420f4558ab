// Reader.so with the index library of this build, over ten open dictionaries of
// 200,000 word-like keys each, called through its exports as the programs call them:
// the key list's limited query (50 keys per dictionary) and the read of one key.
//
// The dictionaries share much of their vocabulary, as real ones do: dictionary d
// holds words d*20,000 to d*20,000+199,999 of one generated sequence, so neighbours
// share 90% of their keys and the first and last 10%. They are written once into a
// cache folder ($LEXARO_BENCH_CACHE, else the temporary folder) and reused.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "keyscan/writer/idxwriter.h"
#include "vellum/keyscan.h"
#include "vellum/reader.h"

namespace {

namespace fs = std::filesystem;

constexpr int kDictionaries = 10;
constexpr size_t kKeysPerDictionary = 200000;
constexpr size_t kShift = 20000;
constexpr uint32_t kSeed = 0x72656164;  // fixed: the same words on every machine

// Word-like keys: one to five syllables of an onset and a vowel, sometimes an ending.
class Words {
 public:
  explicit Words(uint32_t seed) : rng_(seed) {}
  std::string next() {
    static const char* const onsets[] = {"b",   "c",  "d",  "f",  "g",  "h",  "k",  "l",
                                         "m",   "n",  "p",  "r",  "s",  "t",  "v",  "z",
                                         "bl",  "ch", "cr", "dr", "gl", "pr", "sh", "st",
                                         "str", "th", "tr", "w",  "j",  "sk", "sl", ""};
    static const char* const vowels[] = {"a", "e", "i", "o", "u", "ai", "ea", "oo", "ou", "y"};
    static const char* const endings[] = {"",   "",   "",     "",     "s",   "ed", "ing",
                                          "er", "ly", "ness", "ment", "ous", "t",  "n"};
    std::string w;
    const int syllables = 1 + pick(4) + (pick(4) == 0 ? 1 : 0);
    for (int i = 0; i < syllables; ++i) {
      w += onsets[pick(std::size(onsets))];
      w += vowels[pick(std::size(vowels))];
    }
    w += endings[pick(std::size(endings))];
    return w;
  }
  int pick(size_t n) { return static_cast<int>(rng_() % n); }

 private:
  std::mt19937 rng_;
};

const std::vector<std::string>& vocabulary() {
  static const std::vector<std::string> words = [] {
    const size_t count = kShift * (kDictionaries - 1) + kKeysPerDictionary;
    Words gen(kSeed);
    std::unordered_set<std::string> seen;
    seen.reserve(count * 2);
    std::vector<std::string> out;
    out.reserve(count);
    while (out.size() < count) {
      std::string w = gen.next();
      if (seen.insert(w).second) out.push_back(std::move(w));
    }
    return out;
  }();
  return words;
}

fs::path cacheDir() {
  const char* env = std::getenv("LEXARO_BENCH_CACHE");
  fs::path dir = env && *env ? fs::path(env) : fs::temp_directory_path() / "lexaro-bench";
  fs::create_directories(dir);
  return dir;
}

// Writes dictionary d unless the cache has it: each key one to three records of
// sources 0 to 2, and a little metadata.
std::string dictionaryPath(int d) {
  const fs::path path = cacheDir() / ("reader-" + std::to_string(d) + "-200k-v1.idx");
  std::error_code ec;
  if (fs::exists(path, ec)) return path.string();
  std::fprintf(stderr, "writing %s ...\n", path.c_str());
  const auto& words = vocabulary();
  Words texts(kSeed + 1 + uint32_t(d));
  idxw::IndexWriter w;
  w.addMetadata("INFO.DictionaryName", "Generated " + std::to_string(d));
  w.addMetadata("STATISTICS.SourceCount", "3");
  for (int s = 0; s < 3; ++s)
    w.addMetadata("SOURCES." + std::to_string(s) + ".SourceName", "Source " + std::to_string(s));
  for (size_t i = 0; i < kKeysPerDictionary; ++i) {
    const std::string& key = words[size_t(d) * kShift + i];
    const int records = 1 + texts.pick(3);
    for (int r = 0; r < records; ++r) {
      std::string text = "<b>" + key + "</b> " + std::to_string(r + 1) + ".";
      for (int n = 2 + texts.pick(8); n > 0; --n) text += " " + texts.next();
      w.addRecord(key, 1, uint16_t(texts.pick(3)), text);
    }
  }
  std::string error;
  if (!w.writeFile(path.string(), &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(1);
  }
  return path.string();
}

struct Reader {
  void* lib = nullptr;
  decltype(&::init) init = nullptr;
  decltype(&::openDict) openDict = nullptr;
  decltype(&::queryLimited) queryLimited = nullptr;
  decltype(&::freeRecordSet) freeRecordSet = nullptr;
  ReaderRead read = nullptr;
  decltype(&::freeResult) freeResult = nullptr;

  Reader() {
    lib = dlopen(LEXARO_BIN_DIR "/Reader.so", RTLD_NOW | RTLD_LOCAL);
    if (!lib) fail(dlerror());
    bind(init, "init");
    bind(openDict, "openDict");
    bind(queryLimited, "queryLimited");
    bind(freeRecordSet, "freeRecordSet");
    bind(read, "read");
    bind(freeResult, "freeResult");
    if (init(LEXARO_BIN_DIR "/Keyscan.so") != 1) fail("init failed");
    for (int d = 0; d < kDictionaries; ++d)
      if (!openDict(dictionaryPath(d).c_str())) fail("openDict failed");
  }
  [[noreturn]] static void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
  }
  template <typename F>
  void bind(F& f, const char* name) {
    f = reinterpret_cast<F>(dlsym(lib, name));
    if (!f) fail(name);
  }
};

Reader& reader() {
  static Reader r;
  return r;
}

// Keys every dictionary holds, and keys spread over the whole vocabulary.
std::vector<std::string> sharedKeys(size_t n) {
  const auto& words = vocabulary();
  std::vector<std::string> out;
  const size_t first = kShift * (kDictionaries - 1);
  for (size_t i = 0; i < n; ++i)
    out.push_back(words[first + (i * 7919) % (kKeysPerDictionary - first)]);
  return out;
}
std::vector<std::string> spreadKeys(size_t n) {
  const auto& words = vocabulary();
  std::vector<std::string> out;
  for (size_t i = 0; i < n; ++i) out.push_back(words[(i * 104729) % words.size()]);
  return out;
}

// Per-call latencies as counters: median and 90th percentile in microseconds.
struct Latencies {
  std::vector<double> ns;
  template <typename F>
  void time(F f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    ns.push_back(
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count());
  }
  void report(benchmark::State& state) {
    if (ns.empty()) return;
    std::sort(ns.begin(), ns.end());
    state.counters["p50_us"] = ns[ns.size() / 2] / 1000.0;
    state.counters["p90_us"] = ns[ns.size() * 9 / 10] / 1000.0;
  }
};

size_t keysIn(const RecordSet* set) { return set ? set->records.count : 0; }
size_t setsIn(const ReadResult* result) { return result ? result->sets.count : 0; }

// The index library alone, called as Reader calls it for the warm query (the same
// instance and handles), with its lists freed: what the merge adds is the
// difference to BM_QueryLimited50Warm.
void BM_IndexLibraryOnlyWarm(benchmark::State& state) {
  reader();
  void* keyscan = dlopen(LEXARO_BIN_DIR "/Keyscan.so", RTLD_NOW | RTLD_NOLOAD);
  if (!keyscan) Reader::fail("the index library is not loaded");
  auto query = reinterpret_cast<decltype(&::id_queryByPartialKeyLimited)>(
      dlsym(keyscan, "id_queryByPartialKeyLimited"));
  const std::string prefix = sharedKeys(1)[0].substr(0, size_t(state.range(0)));
  size_t keys = 0;
  Latencies lat;
  for (auto _ : state) {
    lat.time([&] {
      for (int h = 1; h <= kDictionaries; ++h) {
        keys += size_t(freeIndexRecords(query(h, prefix.c_str(), 50)));
      }
    });
  }
  state.counters["records_per_call"] =
      benchmark::Counter(double(keys), benchmark::Counter::kAvgIterations);
  lat.report(state);
  dlclose(keyscan);
}
BENCHMARK(BM_IndexLibraryOnlyWarm)->ArgName("prefix")->DenseRange(1, 4);

// Warm: one prefix of the given length again and again, over all ten dictionaries.
void BM_QueryLimited50Warm(benchmark::State& state) {
  Reader& r = reader();
  const std::string prefix = sharedKeys(1)[0].substr(0, size_t(state.range(0)));
  size_t keys = 0;
  Latencies lat;
  for (auto _ : state) {
    lat.time([&] {
      RecordSet* set = r.queryLimited(prefix.c_str(), 50);
      keys += keysIn(set);
      r.freeRecordSet(set);
    });
  }
  if (keys == 0) state.SkipWithError("nothing found");
  state.counters["keys_per_query"] =
      benchmark::Counter(double(keys), benchmark::Counter::kAvgIterations);
  lat.report(state);
}
BENCHMARK(BM_QueryLimited50Warm)->ArgName("prefix")->DenseRange(1, 4);

// Cycling through 1024 different prefixes of the given length.
void BM_QueryLimited50Rotating(benchmark::State& state) {
  Reader& r = reader();
  std::vector<std::string> prefixes;
  for (const auto& k : spreadKeys(1024)) prefixes.push_back(k.substr(0, size_t(state.range(0))));
  size_t i = 0, keys = 0;
  Latencies lat;
  for (auto _ : state) {
    const char* p = prefixes[i++ % prefixes.size()].c_str();
    lat.time([&] {
      RecordSet* set = r.queryLimited(p, 50);
      keys += keysIn(set);
      r.freeRecordSet(set);
    });
  }
  state.counters["keys_per_query"] =
      benchmark::Counter(double(keys), benchmark::Counter::kAvgIterations);
  lat.report(state);
}
BENCHMARK(BM_QueryLimited50Rotating)->ArgName("prefix")->DenseRange(1, 4);

// The read of one key that all ten dictionaries hold (warm), and of keys cycling
// through the vocabulary (each in some of the dictionaries).
void BM_ReadWarm(benchmark::State& state) {
  Reader& r = reader();
  const std::string key = sharedKeys(1)[0];
  size_t sets = 0;
  Latencies lat;
  for (auto _ : state) {
    lat.time([&] {
      ReadResult* result = r.read(key.c_str());
      sets += setsIn(result);
      r.freeResult(result);
    });
  }
  if (sets != size_t(state.iterations()) * kDictionaries)
    state.SkipWithError("key not in every dictionary");
  lat.report(state);
}
BENCHMARK(BM_ReadWarm);

void BM_ReadRotating(benchmark::State& state) {
  Reader& r = reader();
  const auto keys = spreadKeys(4096);
  size_t i = 0, sets = 0;
  Latencies lat;
  for (auto _ : state) {
    const char* k = keys[i++ % keys.size()].c_str();
    lat.time([&] {
      ReadResult* result = r.read(k);
      sets += setsIn(result);
      r.freeResult(result);
    });
  }
  state.counters["sets_per_read"] =
      benchmark::Counter(double(sets), benchmark::Counter::kAvgIterations);
  lat.report(state);
}
BENCHMARK(BM_ReadRotating);

}  // namespace

BENCHMARK_MAIN();
