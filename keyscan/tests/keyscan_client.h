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
#include "vellum/keyscan.h"

namespace kstest {

struct Keyscan {
  Keyscan() { EXPECT_TRUE(lib.loaded()) << lib.error(); }

  // Selects the reader for the following openings.
  void useMapping(bool on) { setInt("Keyscan.fileMappingReader", on ? 1 : 0); }

  testsupport::Library lib{testsupport::binDir() / "Keyscan.so"};
  TESTSUPPORT_BIND(openIndex);
  TESTSUPPORT_BIND(closeIndex);
  TESTSUPPORT_BIND(id_closeIndex);
  TESTSUPPORT_BIND(readByKey);
  TESTSUPPORT_BIND(id_readByKey);
  TESTSUPPORT_BIND(readByPartialKey);
  TESTSUPPORT_BIND(id_readByPartialKey);
  TESTSUPPORT_BIND(queryByPartialKey);
  TESTSUPPORT_BIND(id_queryByPartialKey);
  TESTSUPPORT_BIND(readByPartialKeyLimited);
  TESTSUPPORT_BIND(id_readByPartialKeyLimited);
  TESTSUPPORT_BIND(queryByPartialKeyLimited);
  TESTSUPPORT_BIND(id_queryByPartialKeyLimited);
  TESTSUPPORT_BIND(addSearchIndex);
  TESTSUPPORT_BIND(id_addSearchIndex);
  TESTSUPPORT_BIND(addSearchIndexAll);
  TESTSUPPORT_BIND(removeSearchIndex);
  TESTSUPPORT_BIND(id_removeSearchIndex);
  TESTSUPPORT_BIND(removeSearchIndexAll);
  TESTSUPPORT_BIND(isSearchIndex);
  TESTSUPPORT_BIND(id_isSearchIndex);
  TESTSUPPORT_BIND_PARAMS();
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
  for (const IndexRecord* r = list; r; r = r->next) {
    Entry e;
    e.searchIndex = static_cast<uint16_t>(r->searchIndex);
    e.source = static_cast<uint16_t>(r->source);
    EXPECT_NE(r->key, nullptr);
    if (r->key) e.key = r->key;
    EXPECT_EQ(r->reserved, nullptr);
    EXPECT_GE(r->length, 0);
    if (r->text) {
      e.hasText = true;
      if (r->length >= 0) {
        e.text.assign(r->text, static_cast<size_t>(r->length));
        EXPECT_EQ(r->text[r->length], '\0');
      }
    } else {
      EXPECT_EQ(r->length, 0);
    }
    out.push_back(std::move(e));
  }
  freeIndexRecords(list);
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
