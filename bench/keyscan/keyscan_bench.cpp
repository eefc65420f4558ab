// Keyscan.so over a generated index of 1,000,000 word-like keys, called through its
// exports as a client calls them: exact reads, limited prefix queries, the typing
// pattern, opening, and the memory an open index takes.
//
// The index is written once into a cache folder ($LEXARO_BENCH_CACHE, else the
// temporary folder) and reused by later runs. Arguments: reader 0 stream, 1 mapping.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "keyscan/writer/idxwriter.h"
#include "vellum/keyscan.h"

namespace {

namespace fs = std::filesystem;

// ---- the generated dictionary ------------------------------------------------

constexpr uint32_t kSeed = 0x6b657973;  // fixed: the same index on every machine

// Word-like keys: syllables of a consonant cluster and a vowel, sometimes an ending.
class WordGenerator {
 public:
  explicit WordGenerator(uint32_t seed) : rng_(seed) {}

  std::string next() {
    static const char* const onsets[] = {
        "b", "c", "d",  "f",  "g",  "h",  "j",  "k",  "l",  "m",  "n",  "p",  "r",  "s",  "t",  "v",
        "w", "z", "br", "ch", "cl", "dr", "fl", "gr", "pl", "pr", "sh", "sp", "st", "th", "tr", ""};
    static const char* const vowels[] = {"a", "e", "i", "o", "u", "ea", "ou", "ai", "y", "io"};
    static const char* const endings[] = {"",   "",     "",  "s", "ed",   "ing", "er",
                                          "ly", "ness", "t", "n", "ment", "al",  "ous"};
    std::string w;
    const int syllables = 1 + pick(3) + (pick(4) == 0 ? 1 : 0);
    for (int i = 0; i < syllables; ++i) {
      w += onsets[pick(std::size(onsets))];
      w += vowels[pick(std::size(vowels))];
    }
    w += endings[pick(std::size(endings))];
    return w;
  }

  // A short article: the sense number and one to three words (about 20 bytes, so that
  // the whole index comes to about 100 MB).
  std::string text(int n) {
    std::string t = std::to_string(n) + ".";
    const int words = 1 + pick(3);
    for (int i = 0; i < words; ++i) {
      t += ' ';
      t += next();
    }
    return t;
  }

  int pick(size_t n) { return static_cast<int>(rng_() % n); }

 private:
  std::mt19937 rng_;
};

struct Dictionary {
  std::string path;
  std::vector<std::string> keys;  // in generation order
  uint64_t fileSize = 0;
};

fs::path cacheDir() {
  const char* env = std::getenv("LEXARO_BENCH_CACHE");
  fs::path dir = env && *env ? fs::path(env) : fs::temp_directory_path() / "lexaro-bench";
  fs::create_directories(dir);
  return dir;
}

std::vector<std::string> generateKeys(size_t count) {
  WordGenerator gen(kSeed);
  std::unordered_set<std::string> seen;
  seen.reserve(count * 2);
  std::vector<std::string> keys;
  keys.reserve(count);
  while (keys.size() < count) {
    std::string k = gen.next();
    if (k.size() <= idxw::kMaxKeyLength && seen.insert(k).second) keys.push_back(std::move(k));
  }
  return keys;
}

// Builds (or finds in the cache) an index of count keys with 1 to 3 records each, its
// nodes in pre-order or grouped as idxc writes them.
Dictionary dictionary(size_t count, idxw::Layout layout = idxw::Layout::preorder) {
  Dictionary d;
  d.keys = generateKeys(count);
  d.path = (cacheDir() / ("keyscan-" + std::to_string(count) +
                          (layout == idxw::Layout::grouped ? "-grouped" : "") + "-v3.idx"))
               .string();
  std::error_code ec;
  if (!fs::exists(d.path, ec)) {
    std::fprintf(stderr, "writing %s ...\n", d.path.c_str());
    idxw::IndexWriter w(idxw::ChildOrder::bytes, layout);
    WordGenerator texts(kSeed + 1);
    for (const auto& k : d.keys) {
      const int records = 1 + texts.pick(3);
      for (int r = 0; r < records; ++r) {
        w.addRecord(k, 1, static_cast<uint16_t>(r), texts.text(r + 1));
      }
    }
    w.addMetadata("INFO.DictionaryName", "Generated");
    w.addMetadata("OPTIONS.LanguageFile", "english.lang");
    std::string error;
    if (!w.writeFile(d.path, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::exit(1);
    }
  }
  d.fileSize = fs::file_size(d.path);
  return d;
}

const Dictionary& big() {
  static const Dictionary d = dictionary(1000000);
  return d;
}

const Dictionary& bigGrouped() {
  static const Dictionary d = dictionary(1000000, idxw::Layout::grouped);
  return d;
}

const Dictionary& small() {
  static const Dictionary d = dictionary(1000);
  return d;
}

const Dictionary& mid() {
  static const Dictionary d = dictionary(250000);
  return d;
}

// ---- the library ---------------------------------------------------------------

struct Keyscan {
  void* lib = nullptr;
  decltype(&::openIndex) openIndex = nullptr;
  decltype(&::id_closeIndex) id_closeIndex = nullptr;
  decltype(&::id_readByKey) id_readByKey = nullptr;
  decltype(&::id_queryByPartialKeyLimited) id_queryByPartialKeyLimited = nullptr;
  decltype(&::setInt) setInt = nullptr;

  Keyscan() {
    // The language service and its data are found in the current folder.
    if (chdir(LEXARO_BIN_DIR) != 0) std::perror(LEXARO_BIN_DIR);
    lib = dlopen(LEXARO_BIN_DIR "/Keyscan.so", RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      std::fprintf(stderr, "%s\n", dlerror());
      std::exit(1);
    }
    bind(openIndex, "openIndex");
    bind(id_closeIndex, "id_closeIndex");
    bind(id_readByKey, "id_readByKey");
    bind(id_queryByPartialKeyLimited, "id_queryByPartialKeyLimited");
    bind(setInt, "setInt");
  }

  template <typename F>
  void bind(F& f, const char* name) {
    f = reinterpret_cast<F>(dlsym(lib, name));
    if (!f) {
      std::fprintf(stderr, "missing export %s\n", name);
      std::exit(1);
    }
  }

  int open(const std::string& path, bool mapping) {
    setInt("Keyscan.fileMappingReader", mapping ? 1 : 0);
    const int h = openIndex(path.c_str());
    if (!h) {
      std::fprintf(stderr, "cannot open %s\n", path.c_str());
      std::exit(1);
    }
    return h;
  }
};

Keyscan& keyscan() {
  static Keyscan k;
  return k;
}

// Frees a result as a client does; returns the number of entries.
size_t release(IndexRecord* r) { return size_t(freeIndexRecords(r)); }

// One open index of the big dictionary per reader, kept for the whole run.
int bigHandle(bool mapping) {
  static int handles[2] = {0, 0};
  int& h = handles[mapping ? 1 : 0];
  if (!h) h = keyscan().open(big().path, mapping);
  return h;
}

// Keys sampled evenly from the generation order (which is random in key order).
std::vector<std::string> sampleKeys(size_t n) {
  const auto& keys = big().keys;
  std::vector<std::string> out;
  for (size_t i = 0; i < n; ++i) out.push_back(keys[(i * 7919) % keys.size()]);
  return out;
}

// Per-call latencies: median and 90th percentile as counters, in microseconds.
struct Latencies {
  std::vector<double> ns;
  void report(benchmark::State& state) {
    if (ns.empty()) return;
    std::sort(ns.begin(), ns.end());
    state.counters["p50_us"] = ns[ns.size() / 2] / 1000.0;
    state.counters["p90_us"] = ns[ns.size() * 9 / 10] / 1000.0;
  }
};

template <typename F>
double timed(F f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
}

// ---- benchmarks ------------------------------------------------------------------

// Exact reads of keys sampled from the big dictionary, one per iteration.
void runReads(benchmark::State& state, int h) {
  const auto keys = sampleKeys(4096);
  size_t i = 0, records = 0;
  Latencies lat;
  for (auto _ : state) {
    const char* k = keys[i++ % keys.size()].c_str();
    lat.ns.push_back(timed([&] { records += release(keyscan().id_readByKey(h, k)); }));
  }
  if (records == 0) state.SkipWithError("no records found");
  lat.report(state);
}

void BM_ReadByKey(benchmark::State& state) { runReads(state, bigHandle(state.range(0))); }
BENCHMARK(BM_ReadByKey)->ArgName("mapping")->Arg(1)->Arg(0);

// The same reads from the dictionary laid out as idxc writes it (mapping reader).
void BM_ReadByKeyGrouped(benchmark::State& state) {
  static const int h = keyscan().open(bigGrouped().path, true);
  runReads(state, h);
}
BENCHMARK(BM_ReadByKeyGrouped);

// The yardstick for exact reads: the same keys and articles in an in-memory hash map,
// each read copying the key's articles into fresh allocations as a read hands them out.
void BM_HashMapRead(benchmark::State& state) {
  static const auto map = [] {
    std::unordered_map<std::string, std::vector<std::string>> m;
    WordGenerator texts(kSeed + 1);  // the texts of dictionary(), in the same order
    for (const auto& k : big().keys) {
      auto& articles = m[k];
      const int records = 1 + texts.pick(3);
      for (int r = 0; r < records; ++r) articles.push_back(texts.text(r + 1));
    }
    return m;
  }();
  const auto keys = sampleKeys(4096);
  size_t i = 0, records = 0;
  Latencies lat;
  for (auto _ : state) {
    const std::string& k = keys[i++ % keys.size()];
    lat.ns.push_back(timed([&] {
      auto it = map.find(k);
      if (it == map.end()) return;
      char* copies[3];  // a key has 1 to 3 articles
      size_t n = 0;
      for (const auto& a : it->second) {
        copies[n] = static_cast<char*>(std::malloc(a.size() + 1));
        std::memcpy(copies[n++], a.c_str(), a.size() + 1);
      }
      benchmark::DoNotOptimize(copies);
      records += n;
      for (size_t j = 0; j < n; ++j) std::free(copies[j]);
    }));
  }
  if (records == 0) state.SkipWithError("no records found");
  lat.report(state);
}
BENCHMARK(BM_HashMapRead);

// A limited query of 50 keys for prefixes of a given length, cycling through 1024
// different prefixes (the path cache helps only where they share leading bytes).
// Limited queries of 50 keys, one per iteration, going round the prefixes in order.
void runQueries(benchmark::State& state, int h, const std::vector<std::string>& prefixes) {
  size_t i = 0, keys = 0;
  Latencies lat;
  for (auto _ : state) {
    const char* p = prefixes[i++ % prefixes.size()].c_str();
    lat.ns.push_back(
        timed([&] { keys += release(keyscan().id_queryByPartialKeyLimited(h, p, 50)); }));
  }
  state.counters["keys_per_query"] =
      benchmark::Counter(static_cast<double>(keys), benchmark::Counter::kAvgIterations);
  lat.report(state);
}

void BM_QueryLimited50(benchmark::State& state) {
  const bool mapping = state.range(0);
  const size_t length = static_cast<size_t>(state.range(1));
  const int h = bigHandle(mapping);
  std::vector<std::string> prefixes;
  for (const auto& k : sampleKeys(1024)) prefixes.push_back(k.substr(0, length));
  runQueries(state, h, prefixes);
}
BENCHMARK(BM_QueryLimited50)
    ->ArgNames({"mapping", "prefix"})
    ->ArgsProduct({{1, 0}, {1, 2, 3, 4, 5, 6}});

// The same prefix again and again: everything warm, the whole path from the cache.
void BM_QueryLimited50Warm(benchmark::State& state) {
  const bool mapping = state.range(0);
  const int h = bigHandle(mapping);
  runQueries(state, h, {sampleKeys(1)[0].substr(0, 2)});
}
BENCHMARK(BM_QueryLimited50Warm)->ArgName("mapping")->Arg(1)->Arg(0);

// Typing: each call extends the previous prefix by one byte, word after word.
void BM_Typing(benchmark::State& state) {
  const bool mapping = state.range(0);
  const int h = bigHandle(mapping);
  std::vector<std::string> prefixes;
  for (const auto& k : sampleKeys(256)) {
    for (size_t n = 1; n <= k.size(); ++n) prefixes.push_back(k.substr(0, n));
  }
  runQueries(state, h, prefixes);
}
BENCHMARK(BM_Typing)->ArgName("mapping")->Arg(1)->Arg(0);

// openIndex of the big file (about 100 MB); closing is not timed. Grouped: the same
// dictionary as idxc lays it out, whose opening also asks for large pages for its nodes.
void BM_OpenIndex(benchmark::State& state) {
  const bool mapping = state.range(0);
  const auto& d = state.range(1) ? bigGrouped() : big();
  keyscan().setInt("Keyscan.fileMappingReader", mapping ? 1 : 0);
  Latencies lat;
  for (auto _ : state) {
    int h = 0;
    lat.ns.push_back(timed([&] { h = keyscan().openIndex(d.path.c_str()); }));
    state.PauseTiming();
    if (!h) state.SkipWithError("openIndex failed");
    keyscan().id_closeIndex(h);
    state.ResumeTiming();
  }
  state.counters["file_MB"] = static_cast<double>(d.fileSize) / 1e6;
  lat.report(state);
}
BENCHMARK(BM_OpenIndex)
    ->ArgNames({"mapping", "grouped"})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond);

long residentKiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Resident memory that one opening adds, for files of about 0.1, 25 and 100 MB (and the
// 100 MB one grouped as idxc writes it): it must not follow the file's size. Measured over 16
// indexes held open at once. With the mapping reader the figure is the pages the opening touched
// (the root, the path to the metadata and its bodies), each mapped as the kernel's page-cache unit.
void BM_OpenMemory(benchmark::State& state) {
  const bool mapping = state.range(0);
  const int size = static_cast<int>(state.range(1));
  const Dictionary& d = size == 0 ? small() : size == 1 ? mid() : size == 2 ? big() : bigGrouped();
  keyscan().setInt("Keyscan.fileMappingReader", mapping ? 1 : 0);
  // Warm up the library and the language service once.
  keyscan().id_closeIndex(keyscan().open(d.path, mapping));
  double perIndex = 0;
  for (auto _ : state) {
    std::vector<int> handles;
    const long before = residentKiB();
    for (int i = 0; i < 16; ++i) handles.push_back(keyscan().openIndex(d.path.c_str()));
    const long after = residentKiB();
    for (int h : handles) keyscan().id_closeIndex(h);
    perIndex = static_cast<double>(after - before) / 16.0;
  }
  state.counters["file_MB"] = static_cast<double>(d.fileSize) / 1e6;
  state.counters["rss_KiB_per_open_index"] = perIndex;
}
BENCHMARK(BM_OpenMemory)
    ->ArgNames({"mapping", "size"})
    ->ArgsProduct({{1, 0}, {0, 1, 2, 3}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
