// Opens the input bytes as an index, once with each reader, and runs every lookup on a
// few fixed prefixes and on prefixes taken from the input itself.
//
// An input that starts with byte 0xB1 describes a larger index instead (see build()):
// keys with bodies, each filed up to thousands of times, written by the index writer
// and then damaged by patches the input gives. Raw inputs stay small; these reach files
// of a megabyte, with many records sharing one body.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "keyscan/writer/idxwriter.h"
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

// 0xB1, a repeat count (2 bytes), then entries until a 0 byte: key length, key, body
// length in units of 64 bytes, body seed (its bytes repeated to that length); then
// patches of 3 bytes each: a position (2 bytes, scaled to the file's size) and the byte
// to put there. Every entry is filed (repeat count % 4096) + 1 times under its key; with
// bit 15 of the repeat count set the nodes are laid out as idxc writes them, with its
// header lines (which the patches may damage too).
std::string build(const uint8_t* data, size_t size, std::vector<std::string>& keys) {
  size_t p = 1;
  auto byte = [&]() -> uint8_t { return p < size ? data[p++] : 0; };
  auto take = [&](size_t n) {
    n = std::min(n, size - std::min(p, size));
    std::string s(reinterpret_cast<const char*>(data + p), n);
    p += n;
    return s;
  };
  const unsigned field = byte() | (byte() << 8);
  const unsigned repeat = (field % 4096) + 1;
  idxw::IndexWriter w(idxw::ChildOrder::bytes,
                      field & 0x8000 ? idxw::Layout::grouped : idxw::Layout::preorder);
  for (int entries = 0; entries < 8; ++entries) {
    const size_t keyLength = byte();
    if (keyLength == 0) break;
    const std::string key = take(keyLength % 32);
    const size_t bodyLength = static_cast<size_t>(byte()) * 64;
    std::string seed = take(byte() % 16 + 1);
    if (seed.empty()) seed = "x";  // the input ran out
    std::string body(bodyLength, ' ');
    for (size_t i = 0; i < bodyLength; ++i) body[i] = seed[i % seed.size()];
    if (key.empty() || key.find('\0') != std::string::npos) continue;
    const auto id = w.addBody(body);
    for (unsigned r = 0; r < repeat; ++r) w.addRecord(key, 1, 0, id);
    keys.push_back(key);
  }
  std::string file = w.build();
  while (p + 3 <= size && !file.empty()) {
    const size_t at =
        ((static_cast<size_t>(byte()) | (static_cast<size_t>(byte()) << 8)) * file.size()) >> 16;
    file[at] = static_cast<char>(byte());
  }
  return file;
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
  auto qs = prefixes(data, size);
  if (size > 0 && data[0] == 0xB1) {
    std::vector<std::string> keys;
    const std::string file = build(data, size, keys);
    writeInput(reinterpret_cast<const uint8_t*>(file.data()), file.size());
    // At the end, where the stream reader's pass also takes them.
    qs.insert(qs.end(), keys.begin(), keys.end());
  } else {
    writeInput(data, size);
  }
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
