// Drives build/bin/Keyscan.so the way a client does: loaded by file name, every
// function bound by its export name. Also the small helpers the Keyscan tests share:
// result lists turned into values (and freed as a client frees them), index files
// written into a temporary folder, and raw node bytes for damaged files.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "keyscan/writer/idxwriter.h"
#include "testsupport.h"
#include "vellum/records.h"

namespace kstest {

struct Keyscan {
  using OpenIndex = int (*)(const char*);
  using CloseIndex = int (*)();
  using IdCloseIndex = int (*)(int);
  using Read = IndexRecord* (*)(const char*);
  using IdRead = IndexRecord* (*)(int, const char*);
  using ReadLimited = IndexRecord* (*)(const char*, int);
  using IdReadLimited = IndexRecord* (*)(int, const char*, int);
  using SearchIndex = int (*)(int);
  using IdSearchIndex = int (*)(int, int);
  using IsParam = bool (*)(const char*);
  using GetInt = int (*)(const char*);
  using GetStr = const char* (*)(const char*);
  using GetParam = const void* (*)(const char*);
  using SetInt = int (*)(const char*, int);
  using SetStr = int (*)(const char*, const char*);
  using SetParam = int (*)(const char*, const void*, int);

  Keyscan() : lib(testsupport::binDir() / "Keyscan.so") {
    EXPECT_TRUE(lib.loaded()) << lib.error();
    if (lib.loaded()) bind();
  }

  void bind() {
    openIndex = lib.fn<OpenIndex>("openIndex");
    closeIndex = lib.fn<CloseIndex>("closeIndex");
    id_closeIndex = lib.fn<IdCloseIndex>("id_closeIndex");
    readByKey = lib.fn<Read>("readByKey");
    id_readByKey = lib.fn<IdRead>("id_readByKey");
    readByPartialKey = lib.fn<Read>("readByPartialKey");
    id_readByPartialKey = lib.fn<IdRead>("id_readByPartialKey");
    queryByPartialKey = lib.fn<Read>("queryByPartialKey");
    id_queryByPartialKey = lib.fn<IdRead>("id_queryByPartialKey");
    readByPartialKeyLimited = lib.fn<ReadLimited>("readByPartialKeyLimited");
    id_readByPartialKeyLimited = lib.fn<IdReadLimited>("id_readByPartialKeyLimited");
    queryByPartialKeyLimited = lib.fn<ReadLimited>("queryByPartialKeyLimited");
    id_queryByPartialKeyLimited = lib.fn<IdReadLimited>("id_queryByPartialKeyLimited");
    addSearchIndex = lib.fn<SearchIndex>("addSearchIndex");
    id_addSearchIndex = lib.fn<IdSearchIndex>("id_addSearchIndex");
    addSearchIndexAll = lib.fn<SearchIndex>("addSearchIndexAll");
    removeSearchIndex = lib.fn<SearchIndex>("removeSearchIndex");
    id_removeSearchIndex = lib.fn<IdSearchIndex>("id_removeSearchIndex");
    removeSearchIndexAll = lib.fn<SearchIndex>("removeSearchIndexAll");
    isSearchIndex = lib.fn<SearchIndex>("isSearchIndex");
    id_isSearchIndex = lib.fn<IdSearchIndex>("id_isSearchIndex");
    isParam = lib.fn<IsParam>("isParam");
    getInt = lib.fn<GetInt>("getInt");
    getStr = lib.fn<GetStr>("getStr");
    getParam = lib.fn<GetParam>("getParam");
    setInt = lib.fn<SetInt>("setInt");
    setStr = lib.fn<SetStr>("setStr");
    setParam = lib.fn<SetParam>("setParam");
  }

  // Selects the reader for the following openings.
  void useMapping(bool on) { setInt("Keyscan.fileMappingReader", on ? 1 : 0); }

  testsupport::Library lib;
  OpenIndex openIndex = nullptr;
  CloseIndex closeIndex = nullptr;
  IdCloseIndex id_closeIndex = nullptr;
  Read readByKey = nullptr;
  IdRead id_readByKey = nullptr;
  Read readByPartialKey = nullptr;
  IdRead id_readByPartialKey = nullptr;
  Read queryByPartialKey = nullptr;
  IdRead id_queryByPartialKey = nullptr;
  ReadLimited readByPartialKeyLimited = nullptr;
  IdReadLimited id_readByPartialKeyLimited = nullptr;
  ReadLimited queryByPartialKeyLimited = nullptr;
  IdReadLimited id_queryByPartialKeyLimited = nullptr;
  SearchIndex addSearchIndex = nullptr;
  IdSearchIndex id_addSearchIndex = nullptr;
  SearchIndex addSearchIndexAll = nullptr;
  SearchIndex removeSearchIndex = nullptr;
  IdSearchIndex id_removeSearchIndex = nullptr;
  SearchIndex removeSearchIndexAll = nullptr;
  SearchIndex isSearchIndex = nullptr;
  IdSearchIndex id_isSearchIndex = nullptr;
  IsParam isParam = nullptr;
  GetInt getInt = nullptr;
  GetStr getStr = nullptr;
  GetParam getParam = nullptr;
  SetInt setInt = nullptr;
  SetStr setStr = nullptr;
  SetParam setParam = nullptr;
};

// One result entry as values. text is empty for a key-only entry (hasText false).
struct Entry {
  int searchIndex = 0;
  int source = 0;
  std::string key;
  bool hasText = false;
  std::string text;

  bool operator==(const Entry&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Entry& e) {
  os << "{" << e.searchIndex << "," << e.source << ",\"" << e.key << "\"";
  if (e.hasText) os << ",\"" << e.text << "\"";
  return os << "}";
}

inline Entry rec(int searchIndex, int source, std::string key, std::string text) {
  return Entry{searchIndex, source, std::move(key), true, std::move(text)};
}
inline Entry keyOnly(std::string key) { return Entry{0, 0, std::move(key), false, {}}; }

// Turns a result list into values and frees it as a client does: each entry's key,
// text and reserved string, then the entry, with free(). Checks the invariants every
// entry keeps: a key, a text of `length` bytes followed by 0, no reserved string.
inline std::vector<Entry> take(IndexRecord* list) {
  std::vector<Entry> out;
  while (list) {
    IndexRecord* next = list->next;
    Entry e;
    e.searchIndex = static_cast<uint16_t>(list->searchIndex);
    e.source = static_cast<uint16_t>(list->source);
    EXPECT_NE(list->key, nullptr);
    if (list->key) e.key = list->key;
    EXPECT_EQ(list->reserved, nullptr);
    EXPECT_GE(list->length, 0);
    if (list->text) {
      e.hasText = true;
      if (list->length >= 0) {
        e.text.assign(list->text, static_cast<size_t>(list->length));
        EXPECT_EQ(list->text[list->length], '\0');
      }
    } else {
      EXPECT_EQ(list->length, 0);
    }
    out.push_back(std::move(e));
    std::free(list->key);
    std::free(list->text);
    std::free(list->reserved);
    std::free(list);
    list = next;
  }
  return out;
}

inline std::vector<std::string> keys(IndexRecord* list) {
  std::vector<std::string> out;
  for (auto& e : take(list)) out.push_back(std::move(e.key));
  return out;
}

// The error log entries of errors.log as (code) in file order, after checking that
// every line has exactly the form "Time: (T)\tCode: (C)\tMessage: error\n" with T
// within [from, to].
std::vector<int> logCodes(const std::string& log, int64_t from, int64_t to);

// Little-endian field builders for crafted files.
inline void put8(std::string& s, uint32_t v) { s += static_cast<char>(v & 0xFF); }
inline void put16(std::string& s, uint32_t v) {
  put8(s, v);
  put8(s, v >> 8);
}
inline void put32(std::string& s, uint32_t v) {
  put16(s, v);
  put16(s, v >> 16);
}
inline void poke32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// One node as bytes: flags, records (searchIndex, source, bodyOffset), children
// (character, offset). recordCount is written as given when set, else the number of
// records.
struct RawRecord {
  uint16_t searchIndex;
  uint16_t source;
  uint32_t bodyOffset;
};
struct RawChild {
  char character;
  uint32_t offset;
};
inline std::string rawNode(uint8_t flags, const std::vector<RawRecord>& records,
                           const std::vector<RawChild>& children,
                           std::optional<uint32_t> recordCount = std::nullopt) {
  std::string s;
  put8(s, flags);
  put32(s, recordCount.value_or(static_cast<uint32_t>(records.size())));
  for (const auto& r : records) {
    put16(s, r.searchIndex);
    put16(s, r.source);
    put32(s, r.bodyOffset);
  }
  put8(s, static_cast<uint32_t>(children.size()));
  for (const auto& c : children) {
    put8(s, static_cast<uint8_t>(c.character));
    put32(s, c.offset);
  }
  return s;
}
inline size_t rawNodeSize(size_t records, size_t children) {
  return 1 + 4 + 8 * records + 1 + 5 * children;
}
inline std::string rawBody(std::string_view text) {
  std::string s;
  put32(s, static_cast<uint32_t>(text.size()));
  s.append(text);
  return s;
}

// Names the cases of a suite run once with each reader (true: the mapping reader).
inline std::string readerName(const ::testing::TestParamInfo<bool>& p) {
  return p.param ? "mapping" : "stream";
}

// Writes bytes as a file in dir and returns its path as a string.
inline std::string writeIndex(const testsupport::TempDir& dir, std::string_view name,
                              std::string_view bytes) {
  auto path = dir / name;
  testsupport::writeFile(path, bytes);
  return path.string();
}

}  // namespace kstest
