// Treeconf.so as the programs use it: loading and saving a settings file of 10,000
// items, and reading the last item (lookups scan the names in order).
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "vellum/treeconf.h"

namespace {

// The last item is named "Item" + (kItems - 1), so with 10,000 items BM_GetStrOfLastItem looks up
// "Item9999".
constexpr int kItems = 10000;

// Opens the library directly with dlopen, not through the bindings. Default member initializers
// run in declaration order, so lib is set before any slot initializer calls fn; if the library is
// missing, every slot is null and ok() is false.
struct Treeconf {
  // LEXARO_BIN_DIR must expand to a string literal, since it is joined to "/Treeconf.so" by
  // literal concatenation. RTLD_NOW resolves every symbol at load time, and RTLD_LOCAL keeps the
  // library's names out of global lookup.
  void* lib = dlopen(LEXARO_BIN_DIR "/Treeconf.so", RTLD_NOW | RTLD_LOCAL);
  template <typename F>
  F fn(const char* name) const {
    // Checks lib before dlsym because, on glibc, a null handle is RTLD_DEFAULT and would search
    // the global scope instead of this library.
    return reinterpret_cast<F>(lib ? dlsym(lib, name) : nullptr);
  }
  decltype(&tconf_AddIni) addIni = fn<decltype(&tconf_AddIni)>("tconf_AddIni");
  decltype(&tconf_id_LoadFromFile) load =
      fn<decltype(&tconf_id_LoadFromFile)>("tconf_id_LoadFromFile");
  decltype(&tconf_id_SaveToFile) save = fn<decltype(&tconf_id_SaveToFile)>("tconf_id_SaveToFile");
  decltype(&tconf_id_GetStr) getStr = fn<decltype(&tconf_id_GetStr)>("tconf_id_GetStr");
  decltype(&tconf_id_SetStr) setStr = fn<decltype(&tconf_id_SetStr)>("tconf_id_SetStr");
  // The benchmarks use all five functions, so a missing one counts as a missing library.
  bool ok() const { return addIni && load && save && getStr && setStr; }
};

// A function-local static, so the library is opened once, on first use, and shared by every
// benchmark.
const Treeconf& treeconf() {
  static Treeconf t;
  return t;
}

// A scratch folder holding a settings file of kItems items in one section.
class Fixture {
 public:
  // mkdtemp replaces the trailing XXXXXX in place, so it needs the writable buffer that
  // pattern.data() gives.
  Fixture() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "treeconf-bench-XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
    file_ = folder_ + "/settings.ini";
    // Lines end in CRLF, and a blank line closes the file. Item 0, for example, is "Item0=value of
    // item number 0\r\n", which is 30 bytes.
    std::string bytes = "[ITEMS]\r\n";
    for (int i = 0; i < kItems; ++i) {
      bytes += "Item" + std::to_string(i) + "=value of item number " + std::to_string(i) + "\r\n";
    }
    bytes += "\r\n";
    // Keeps the byte count so that the load and save benchmarks can report throughput in file
    // bytes.
    size_ = bytes.size();
    std::FILE* f = std::fopen(file_.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  // remove_all also deletes saved.ini, which BM_SaveToFile writes into the same folder.
  ~Fixture() { std::filesystem::remove_all(folder_); }
  const std::string& file() const { return file_; }
  const std::string& folder() const { return folder_; }
  size_t size() const { return size_; }

 private:
  std::string folder_, file_;
  size_t size_ = 0;
};

// One fixture for the whole run, built on first use, so the file is written only once.
const Fixture& fixture() {
  static Fixture f;
  return f;
}

// A tree holding the file, or -1 when the library is missing.
int loadedTree(benchmark::State& state) {
  const Treeconf& t = treeconf();
  if (!t.ok()) {
    state.SkipWithError("Treeconf.so not found");
    return -1;
  }
  // Each call adds a fresh tree, so each benchmark works on its own handle.
  int h = t.addIni();
  if (t.load(h, fixture().file().c_str()) != 1) {
    state.SkipWithError("cannot load the settings file");
    return -1;
  }
  return h;
}

void BM_LoadFromFile(benchmark::State& state) {
  int h = loadedTree(state);
  if (h < 0) return;
  // Every iteration reloads the same file into the same tree; DoNotOptimize keeps the call and its
  // result from being dropped.
  for (auto _ : state) benchmark::DoNotOptimize(treeconf().load(h, fixture().file().c_str()));
  // Throughput is iterations times the size of the source file.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fixture().size()));
}
BENCHMARK(BM_LoadFromFile)->Unit(benchmark::kMillisecond);

// Saving writes a temporary file, flushes it to disk and renames it over the old one.
void BM_SaveToFile(benchmark::State& state) {
  int h = loadedTree(state);
  if (h < 0) return;
  // Saves to a second file, so the file that the other benchmarks load stays unchanged.
  std::string target = fixture().folder() + "/saved.ini";
  for (auto _ : state) {
    if (treeconf().save(h, target.c_str()) != 1) state.SkipWithError("save failed");
  }
  // Counts the size of the source file, not of what was written, so the figure compares directly
  // with the load benchmark.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fixture().size()));
}
BENCHMARK(BM_SaveToFile)->Unit(benchmark::kMillisecond);

void BM_GetStrOfLastItem(benchmark::State& state) {
  int h = loadedTree(state);
  if (h < 0) return;
  std::string last = "Item" + std::to_string(kItems - 1);
  // Checks once, before timing, so that a missing item is reported instead of a failed lookup
  // being timed.
  if (treeconf().getStr(h, "ITEMS", last.c_str()) == nullptr) state.SkipWithError("no last item");
  for (auto _ : state) benchmark::DoNotOptimize(treeconf().getStr(h, "ITEMS", last.c_str()));
}
BENCHMARK(BM_GetStrOfLastItem)->Unit(benchmark::kMicrosecond);

}  // namespace

// Defines main, which runs every benchmark registered above.
BENCHMARK_MAIN();
