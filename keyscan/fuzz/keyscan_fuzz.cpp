// Opens the input bytes as an index, once with each reader, and runs every lookup on a
// few fixed prefixes and on prefixes taken from the input itself.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "modframe/errorlog.h"
#include "vellum/records.h"

extern "C" {
int openIndex(const char* fileName);
int id_closeIndex(int handle);
IndexRecord* id_readByKey(int handle, const char* key);
IndexRecord* id_readByPartialKey(int handle, const char* prefix);
IndexRecord* id_queryByPartialKey(int handle, const char* prefix);
IndexRecord* id_readByPartialKeyLimited(int handle, const char* prefix, int limit);
IndexRecord* id_queryByPartialKeyLimited(int handle, const char* prefix, int limit);
int id_addSearchIndex(int handle, int number);
int setInt(const char* name, int value);
}

namespace {

const std::string& inputPath() {
  static const std::string path = [] {
    char name[] = "/tmp/keyscan-fuzz-XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) std::abort();
    close(fd);
    return std::string(name);
  }();
  return path;
}

void writeInput(const uint8_t* data, size_t size) {
  FILE* f = std::fopen(inputPath().c_str(), "wb");
  if (!f) std::abort();
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
}

volatile unsigned g_sink;

// Walks a result as a client would (every key and text byte), then frees it.
void consume(IndexRecord* list) {
  unsigned sink = 0;
  for (const IndexRecord* r = list; r; r = r->next) {
    if (!r->key) std::abort();
    sink += static_cast<unsigned>(std::strlen(r->key));
    if (r->text) {
      if (r->length < 0 || r->text[r->length] != 0) std::abort();
      for (int32_t i = 0; i < r->length; ++i) sink += static_cast<uint8_t>(r->text[i]);
    }
  }
  freeIndexRecords(list);
  g_sink = sink;
}

// Prefixes: a few fixed ones ("a" first) and the zero-free runs at the input's end.
const std::string kFixed[] = {"a", "ab", "_METADATA.OPTIONS.", std::string(1, '\xFF'),
                              std::string(255, 'a')};

std::vector<std::string> prefixes(const uint8_t* data, size_t size) {
  std::vector<std::string> out(std::begin(kFixed), std::end(kFixed));
  size_t end = size;
  for (int taken = 0; taken < 2 && end > 0; ++taken) {
    size_t start = end;
    while (start > 0 && data[start - 1] != 0 && end - start < 255) --start;
    if (start < end) {
      std::string p(reinterpret_cast<const char*>(data + start), end - start);
      out.push_back(p);
      out.push_back(p.substr(0, 1));
    }
    end = start > 0 ? start - 1 : 0;
  }
  return out;
}

}  // namespace

// Every opening loads the language service and every closing unloads it; held here
// once for the whole run, those become reference counts instead of a full load each.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!dlopen(LEXARO_BIN_DIR "/Glossa.so", RTLD_NOW | RTLD_LOCAL)) {
    std::fprintf(stderr, "language service not loaded: %s\n", dlerror());
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  writeInput(data, size);
  const auto qs = prefixes(data, size);
  for (int mapping : {0, 1}) {
    setInt("Keyscan.fileMappingReader", mapping);
    const int h = openIndex(inputPath().c_str());
    if (!h) continue;
    // The walk is the same code for both readers; through the stream every jump is a
    // system call, so the stream reader gets one pass over "a" and the input's prefixes.
    for (int pass = 0; pass < (mapping ? 2 : 1); ++pass) {
      for (size_t i = 0; i < qs.size(); ++i) {
        if (!mapping && i > 0 && i < std::size(kFixed)) continue;
        const auto& p = qs[i];
        const char* q = p.c_str();
        consume(id_readByKey(h, q));
        consume(id_readByPartialKey(h, q));
        consume(id_queryByPartialKey(h, q));
        consume(id_readByPartialKeyLimited(h, q, 3));
        consume(id_queryByPartialKeyLimited(h, q, 50));
      }
      id_addSearchIndex(h, 2);  // the second pass also sees search index 2
    }
    id_closeIndex(h);
  }
  // Failed openings record errors; keep the log from growing without end.
  modframe::errorLog().flush("/dev/null");
  return 0;
}
