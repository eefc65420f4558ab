// An open index: a byte trie of keys with record lists, read in place through a file
// reader. The file format is written up in keyscan/format.h.
//
// Lookups return singly linked IndexRecord lists (include/vellum/records.h) whose
// ownership passes to the caller, or null when nothing was found.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bindings/glossadll.h"
#include "keyscan/format.h"
#include "keyscan/readers.h"
#include "vellum/records.h"

namespace keyscan {

inline constexpr int kMaxKey = static_cast<int>(format::kMaxKeyLength);

// One read hands out at most this many times the file's size in text bytes, plus
// kTextSlack: bodies are shared between keys, so a result may hold one body more than
// once, but not without end. A read that would go further stops there, as damage.
inline constexpr uint64_t kTextPerFileByte = 16;
inline constexpr uint64_t kTextSlack = 1 << 16;

// Reads made with pread in one stretch of a mapped file: how many, and which 64ths of
// the stretch they began in (index.cpp, MemSource::readsFile).
struct ChunkReads {
  uint64_t places = 0;
  uint8_t reads = 0;
};

// The module-wide case rule: 0 searches case-insensitively where language data allows.
int& caseSensitiveFlag();

// Opens and reads a file through a reader.
class TRecordReader {
 public:
  virtual ~TRecordReader() = default;

 protected:
  std::unique_ptr<TFileReader> reader_;
  uint32_t root_ = 0;
};

class TKeyscanS final : public TRecordReader {
 public:
  // Opens name (or name.idx, or name cut before its last '.' with .idx), reads the
  // header and the options in the metadata. Null on failure; the causes are in the
  // error log.
  static std::unique_ptr<TKeyscanS> open(const char* name);
  ~TKeyscanS() override;

  IndexRecord* readByKey(const char* key);
  IndexRecord* readByPartialKey(const char* prefix);
  IndexRecord* queryByPartialKey(const char* prefix);
  IndexRecord* readByPartialKeyLimited(const char* prefix, int limit);
  IndexRecord* queryByPartialKeyLimited(const char* prefix, int limit);

  void addSearchIndex(int number);
  void removeSearchIndex(int number);
  bool isSearchIndex(int number) const;

  // The text of the first active record at "_METADATA." + name, or "n/a".
  std::string metadata(const char* name);

  const std::vector<std::pair<std::string, std::string>>& header() const { return header_; }
  uint32_t rootOffset() const { return root_; }

 private:
  enum class Mode { read, query };

  struct CacheEntry {
    int length = 0;
    uint8_t key[kMaxKey + 1];
    uint32_t nodes[kMaxKey + 1];  // nodes[d]: the node reached after d bytes
  };

  TKeyscanS() = default;
  // Logs the damage once for this index.
  void noteDamage(const std::string& what);
  bool folding() const;
  uint8_t fold(uint8_t b) const { return folding() ? fold_[b] : b; }
  bool active(uint16_t number) const;
  // Whether no active search index comes after number: in a file whose records are
  // sorted by search index, the rest of a record list is then of no interest.
  bool pastActive(uint16_t number) const;

  IndexRecord* lookup(const char* q, Mode mode, bool subtree, int limit);
  template <class Source>
  IndexRecord* lookupIn(const Source& src, const char* q, Mode mode, bool subtree, int limit);
  template <class Source>
  bool findNode(const Source& src, const uint8_t* q, int length, uint32_t* node);
  template <class Source>
  void enumerate(const Source& src, uint32_t node, uint8_t* key, int keyLength, Mode mode,
                 int64_t limit, struct ResultList& out, uint32_t skip = 0);
  // The node of the metadata keys when a prefix lookup for q would walk into them
  // without asking for them (q is a shorter beginning of the metadata prefix); 0 else.
  template <class Source>
  uint32_t metadataNodeUnder(const Source& src, const uint8_t* q, int length);
  template <class Source>
  int64_t readRecords(const Source& src, uint32_t node, uint8_t flags, const uint8_t* key,
                      int keyLength, int64_t produced, int64_t limit, Mode mode,
                      struct ResultList& out, uint64_t& budget);

  std::vector<std::pair<std::string, std::string>> header_;
  std::unique_ptr<Vellum::TGlossaDll> glossa_;
  void* langData_ = nullptr;
  bool hasFold_ = false;
  uint8_t fold_[256];
  std::vector<uint16_t> searchIndexes_{0, 1};
  bool sortedRecords_ = false;  // format::kSortedRecordsHeader
  bool damageNoted_ = false;
  uint64_t textLeft_ = 0;              // text bytes the current read may still hand out
  std::vector<ChunkReads> textReads_;  // see ChunkReads
  std::vector<uint8_t> listBuffer_;    // a record list read in one piece

  // Where the nodes end by the header line format::kNodesEndHeader, or 0.
  uint64_t nodesEnd() const;
  void adviseNodes(uint64_t end);

  // Lookup state, rewritten by every lookup.
  uint8_t matched_[kMaxKey + 1];
  uint32_t nodeAt_[kMaxKey + 1];
  int cachedLength_ = 0;
  CacheEntry cache_[10];
  int cacheHead_ = 0;  // the newest entry
  int cacheCount_ = 0;
};

}  // namespace keyscan
