#include "keyscan/index.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "keyscan/format.h"
#include "modframe/errorcodes.h"
#include "modframe/errorlog.h"
#include "modframe/params.h"
#include "vellum/metadata.h"

namespace keyscan {

int& caseSensitiveFlag() {
  static int flag = 0;
  return flag;
}

namespace {

// Where lookups read the file from: the mapped bytes directly, or the reader's own
// operations. A read outside the file yields no bytes; missing bytes of a field read
// as 0.
struct MemSource {
  const uint8_t* data;
  uint64_t size;
  int fd = -1;                      // the file, for reads beside the mapping
  ChunkReads* textReads = nullptr;  // per kTextChunk bytes of the file

  size_t read(uint64_t off, void* out, size_t n) const {
    if (off >= size) return 0;
    if (n <= size - off) {
      // The usual case, kept apart so that a field read copies a constant size.
      std::memcpy(out, data + off, n);
      return n;
    }
    n = static_cast<size_t>(size - off);
    std::memcpy(out, data + off, n);
    return n;
  }

  // The first touch of a page of the mapping costs a page fault, many times a read of
  // the same bytes; record lists and texts are read once per lookup, so the first of
  // them in each stretch of the file are read with pread instead. A stretch read from
  // often, or at a place read before, is worth mapping: later reads there use the
  // mapping (a pread costs several copies from mapped memory). Counts the read.
  bool readsFile(uint64_t off) const {
    if (fd < 0 || !textReads || off >= size) return false;
    ChunkReads& c = textReads[off / kTextChunk];
    if (c.reads >= kPreadsPerChunk) return false;
    const uint64_t place = uint64_t{1} << (off % kTextChunk / (kTextChunk / 64));
    if (c.places & place) {
      c.reads = kPreadsPerChunk;
      return false;
    }
    c.places |= place;
    ++c.reads;
    return true;
  }

  size_t pread(uint64_t off, void* out, size_t n) const {
    if (off >= size) return 0;
    n = static_cast<size_t>(std::min<uint64_t>(n, size - off));
    auto* to = static_cast<uint8_t*>(out);
    size_t got = 0;
    while (got < n) {
      const ssize_t r = ::pread(fd, to + got, n - got, static_cast<off_t>(off + got));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      got += static_cast<size_t>(r);
    }
    // A file cut since it was mapped: the rest as the mapping has it (zeros, noted as
    // damage by the mapping's guard).
    if (got < n) got += read(off + got, to + got, n - got);
    return got;
  }

  static constexpr uint64_t kTextChunk = 64 * 1024;
  static constexpr uint8_t kPreadsPerChunk = 16;
};

struct ReaderSource {
  TFileReader* reader;
  uint64_t size;
  // Where the stream stands after the last complete read, else unknown. A stream
  // drops its buffer on every seek, so a read that follows the last one skips it.
  mutable uint64_t at = UINT64_MAX;
  size_t read(uint64_t off, void* out, size_t n) const {
    if (off >= size || n == 0) return 0;
    // Never ask for more than the file holds: a stream that hits its end stops reading.
    if (n > size - off) n = static_cast<size_t>(size - off);
    if (off != at) reader->seek(static_cast<int>(off), 1);
    reader->readBytes(out, static_cast<int>(n));
    int c = reader->lastCount();
    const size_t got = c < 0 ? 0 : static_cast<size_t>(c);
    at = got == n ? off + got : UINT64_MAX;
    return got;
  }
  bool readsFile(uint64_t) const { return false; }
  size_t pread(uint64_t off, void* out, size_t n) const { return read(off, out, n); }
};

template <class Source>
bool has(const Source& s, uint64_t off, uint64_t n) {
  return off <= s.size && n <= s.size - off;
}

template <class Source>
uint8_t u8(const Source& s, uint64_t off) {
  uint8_t b = 0;
  s.read(off, &b, 1);
  return b;
}

template <class Source>
uint16_t u16(const Source& s, uint64_t off) {
  uint8_t b[2] = {0, 0};
  s.read(off, b, 2);
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

template <class Source>
uint32_t u32(const Source& s, uint64_t off) {
  uint8_t b[4] = {0, 0, 0, 0};
  s.read(off, b, 4);
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
         (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

// The mapped file's fields, read straight from memory when they lie inside it.
[[gnu::always_inline]] inline uint8_t u8(const MemSource& s, uint64_t off) {
  return off < s.size ? s.data[off] : 0;
}

[[gnu::always_inline]] inline uint16_t u16(const MemSource& s, uint64_t off) {
  if (off >= s.size || s.size - off < 2) return u16<MemSource>(s, off);
  const uint8_t* p = s.data + off;
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

[[gnu::always_inline]] inline uint32_t u32(const MemSource& s, uint64_t off) {
  if (off >= s.size || s.size - off < 4) return u32<MemSource>(s, off);
  uint32_t v;
  std::memcpy(&v, s.data + off, 4);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
  return v;
}

inline uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

inline uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Record lists read in one piece (see MemSource::readsFile): from this many bytes (a
// shorter list shares its page with the node) up to this many.
inline constexpr uint64_t kListReadMin = 256;
inline constexpr uint64_t kListReadMax = 64 * 1024;
// The first bytes of a body read at once: its length and the text of most articles.
inline constexpr size_t kTextHead = 1024;

using format::kChildSize;
using format::kRecordsAt;
using format::kRecordSize;

}  // namespace

// The list being built for one result; frees what it holds unless released.
struct ResultList {
  IndexRecord* head = nullptr;
  IndexRecord* tail = nullptr;

  ResultList() = default;
  ResultList(const ResultList&) = delete;
  ResultList& operator=(const ResultList&) = delete;
  ~ResultList() { freeIndexRecords(head); }

  IndexRecord* release() {
    IndexRecord* h = head;
    head = tail = nullptr;
    return h;
  }

  // Appends an entry with a copy of the key; the caller fills in the rest.
  IndexRecord* append(const uint8_t* key, int keyLength) {
    auto* r = static_cast<IndexRecord*>(std::malloc(sizeof(IndexRecord)));
    if (!r) throw std::bad_alloc();
    *r = IndexRecord{};
    r->key = static_cast<char*>(std::malloc(static_cast<size_t>(keyLength) + 1));
    if (!r->key) {
      std::free(r);
      throw std::bad_alloc();
    }
    std::memcpy(r->key, key, static_cast<size_t>(keyLength));
    r->key[keyLength] = 0;
    if (tail) {
      tail->next = r;
    } else {
      head = r;
    }
    tail = r;
    return r;
  }
};

// ---- opening --------------------------------------------------------------

namespace {

// Lookups jump from node to node all over the file: reading ahead of what they touch
// (the system's setting may be megabytes around every page fault) fills the page cache
// with bytes nobody asked for and makes a cold lookup wait for them.
void adviseRandom(TFileReader& reader) {
  if (const uint8_t* view = reader.view()) {
    madvise(const_cast<uint8_t*>(view), static_cast<size_t>(reader.dataSize()), MADV_RANDOM);
  }
  if (reader.fd() >= 0) posix_fadvise(reader.fd(), 0, 0, POSIX_FADV_RANDOM);
}

}  // namespace

std::unique_ptr<TKeyscanS> TKeyscanS::open(const char* name) {
  std::unique_ptr<TKeyscanS> index(new TKeyscanS());
  std::unique_ptr<TFileReader> reader;
  if (modframe::params().getInt("Keyscan.fileMappingReader") != 0) {
    reader = std::make_unique<TFileMappingReader>();
  } else {
    reader = std::make_unique<TFileStreamReader>();
  }

  const std::string given = name ? name : "";
  std::vector<std::string> candidates{given, given + ".idx"};
  if (auto dot = given.rfind('.'); dot != std::string::npos) {
    candidates.push_back(given.substr(0, dot) + ".idx");
  }
  bool opened = false;
  for (const auto& candidate : candidates) {
    if (reader->open(candidate.c_str())) {
      opened = true;
      break;
    }
  }
  if (!opened) {
    modframe::errorLog().record(modframe::kErrNoFile);
    return nullptr;
  }
  adviseRandom(*reader);
  reader->setMode(2);

  // Header lines up to the first byte that does not start one.
  if (!reader->isOpen()) {
    modframe::errorLog().record(modframe::kErrNotOpen);
  } else {
    char name_[256];
    char value[256];
    while (reader->peekByte() == format::kHeaderLineStart) {
      reader->getByte();
      reader->readUntil(name_, sizeof name_, format::kHeaderSeparator);
      reader->readUntil(value, sizeof value, '\n');
      index->header_.emplace_back(name_, value);
      if (index->header_.back() ==
          std::pair<std::string, std::string>(format::kSortedRecordsHeader, "1")) {
        index->sortedRecords_ = true;
      }
    }
    int pos = reader->tell();
    index->root_ = pos > 0 ? static_cast<uint32_t>(pos) : 0;
  }
  index->reader_ = std::move(reader);

  index->glossa_ = std::make_unique<Vellum::TGlossaDll>("Glossa.dll");
  namespace meta = Vellum::Metadata;
  std::string languageFile =
      index->metadata(meta::name(meta::kOptions, meta::kLanguageFile).c_str());
  auto& g = *index->glossa_;
  if (languageFile != "n/a" && g.Loaded && g.getLangData) {
    index->langData_ = g.getLangData(languageFile.c_str());
    if (index->langData_ && g.toUpper) {
      for (int b = 0; b < 256; ++b) {
        index->fold_[b] = static_cast<uint8_t>(g.toUpper(index->langData_, b) & 0xFF);
      }
      index->hasFold_ = true;
    }
  }
  index->adviseNodes(index->nodesEnd());
  caseSensitiveFlag() =
      index->metadata(meta::name(meta::kOptions, meta::kCaseSensitive).c_str()) == "1" ? 1 : 0;
  return index;
}

uint64_t TKeyscanS::nodesEnd() const {
  const uint64_t size = reader_ ? static_cast<uint64_t>(reader_->dataSize()) : 0;
  for (const auto& [name, value] : header_) {
    if (name != format::kNodesEndHeader) continue;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(value.c_str(), &end, 10);
    if (end == value.c_str() || *end != 0 || v <= root_ || v > size) return 0;
    return v;
  }
  return 0;
}

// Large pages for the nodes, which every lookup walks: what a page fault brings into the
// page cache from there stays in large units, which later processes map whole with one
// fault each (for the pages of a large dictionary, tens of microseconds each, most of
// what a fresh process's lookups take). The first large page is left out, so that
// opening maps no more than before: the root, its children and the metadata lie there.
void TKeyscanS::adviseNodes(uint64_t end) {
#ifdef MADV_HUGEPAGE
  const uint8_t* view = reader_ ? reader_->view() : nullptr;
  constexpr uint64_t kLargePage = 2 << 20;
  if (!view || end <= kLargePage) return;
  madvise(const_cast<uint8_t*>(view) + kLargePage, end - kLargePage, MADV_HUGEPAGE);
#else
  (void)end;
#endif
}

TKeyscanS::~TKeyscanS() {
  if (langData_ && glossa_ && glossa_->Loaded && glossa_->freeLangData) {
    glossa_->freeLangData(langData_);
  }
  langData_ = nullptr;
  glossa_.reset();
  if (reader_) reader_->close();
}

std::string TKeyscanS::metadata(const char* name) {
  std::string key(Vellum::Metadata::kPrefix);
  key += name;
  IndexRecord* r = readByKey(key.c_str());
  if (!r) return "n/a";
  std::string value(r->text ? r->text : "", r->text ? static_cast<size_t>(r->length) : 0);
  freeIndexRecords(r);
  return value;
}

// ---- search indexes -------------------------------------------------------

void TKeyscanS::addSearchIndex(int number) {
  auto n = static_cast<uint16_t>(number);
  if (!active(n)) searchIndexes_.push_back(n);
}

void TKeyscanS::removeSearchIndex(int number) {
  auto n = static_cast<uint16_t>(number);
  for (auto it = searchIndexes_.begin(); it != searchIndexes_.end(); ++it) {
    if (*it == n) {
      searchIndexes_.erase(it);
      return;
    }
  }
}

bool TKeyscanS::isSearchIndex(int number) const { return active(static_cast<uint16_t>(number)); }

bool TKeyscanS::pastActive(uint16_t number) const {
  if (!sortedRecords_) return false;
  for (uint16_t n : searchIndexes_) {
    if (n > number) return false;
  }
  return true;
}

bool TKeyscanS::active(uint16_t number) const {
  for (uint16_t n : searchIndexes_) {
    if (n == number) return true;
  }
  return false;
}

void TKeyscanS::noteDamage(const std::string& what) {
  if (damageNoted_) return;
  damageNoted_ = true;
  modframe::errorLog().record(
      modframe::kErrDamagedIndex,
      "damaged index " + (reader_ ? reader_->fileName() : "") + ": " + what);
}

bool TKeyscanS::folding() const { return hasFold_ && caseSensitiveFlag() == 0; }

// ---- lookups ----------------------------------------------------------------

IndexRecord* TKeyscanS::readByKey(const char* key) { return lookup(key, Mode::read, false, 0); }

IndexRecord* TKeyscanS::readByPartialKey(const char* prefix) {
  return lookup(prefix, Mode::read, true, 0);
}

IndexRecord* TKeyscanS::queryByPartialKey(const char* prefix) {
  return lookup(prefix, Mode::query, true, 0);
}

IndexRecord* TKeyscanS::readByPartialKeyLimited(const char* prefix, int limit) {
  return lookup(prefix, Mode::read, true, limit);
}

IndexRecord* TKeyscanS::queryByPartialKeyLimited(const char* prefix, int limit) {
  return lookup(prefix, Mode::query, true, limit);
}

IndexRecord* TKeyscanS::lookup(const char* q, Mode mode, bool subtree, int limit) {
  if (!reader_) return nullptr;
  const auto size = static_cast<uint64_t>(reader_->dataSize());
  if (const uint8_t* view = reader_->view()) {
    MemSource src{view, size, reader_->fd()};
    if (src.fd >= 0) {
      if (textReads_.empty()) textReads_.resize(size / MemSource::kTextChunk + 1);
      src.textReads = textReads_.data();
    }
    IndexRecord* found = lookupIn(src, q, mode, subtree, limit);
    // A file cut while mapped reads as zeros from the cut on: nothing it gave is sure.
    if (found && reader_->damaged()) {
      freeIndexRecords(found);
      noteDamage("the file was cut while open");
      return nullptr;
    }
    return found;
  }
  return lookupIn(ReaderSource{reader_.get(), size}, q, mode, subtree, limit);
}

// Every key of a result is a key of the index: its leading part is the path as the
// file stores it (matched_), whatever letter case the caller typed.
template <class Source>
IndexRecord* TKeyscanS::lookupIn(const Source& src, const char* q, Mode mode, bool subtree,
                                 int limit) {
  if (!q) return nullptr;
  const int length = static_cast<int>(strnlen(q, kMaxKey + 1));
  if (length == 0 || length > kMaxKey) return nullptr;
  const auto* query = reinterpret_cast<const uint8_t*>(q);

  uint32_t node;
  if (!findNode(src, query, length, &node)) return nullptr;

  ResultList out;
  textLeft_ = src.size * kTextPerFileByte + kTextSlack;
  if (!subtree) {
    uint64_t budget = UINT64_MAX;
    readRecords(src, node, u8(src, node), matched_, length, 0, 0, Mode::read, out, budget);
  } else {
    uint8_t key[kMaxKey + 1];
    std::memcpy(key, matched_, static_cast<size_t>(length));
    enumerate(src, node, key, length, mode, limit, out, metadataNodeUnder(src, query, length));
  }
  return out.release();
}

// A listing of "_" or "_MET" is a listing of headwords: the dictionary's own metadata
// stays out of it unless the whole metadata prefix was asked for.
template <class Source>
uint32_t TKeyscanS::metadataNodeUnder(const Source& src, const uint8_t* q, int length) {
  const std::string_view meta = Vellum::Metadata::kPrefix;
  if (length >= static_cast<int>(meta.size())) return 0;
  for (int i = 0; i < length; ++i) {
    if (fold(q[i]) != fold(static_cast<uint8_t>(meta[static_cast<size_t>(i)]))) return 0;
  }
  uint32_t node = 0;
  if (!findNode(src, reinterpret_cast<const uint8_t*>(meta.data()), static_cast<int>(meta.size()),
                &node)) {
    return 0;
  }
  return node;
}

// Walks from the root (or the longest cached path) to the node of q, comparing folded
// bytes. Fills the matched key with the bytes of the path as stored and the node
// offsets along the path; remembers the walk in the cache.
template <class Source>
bool TKeyscanS::findNode(const Source& src, const uint8_t* q, int length, uint32_t* node) {
  const bool fold = folding();
  auto f = [&](uint8_t b) { return fold ? fold_[b] : b; };

  nodeAt_[0] = root_;
  int best = 0;
  const CacheEntry* winner = nullptr;
  for (int i = 0; i < cacheCount_; ++i) {
    const CacheEntry& e = cache_[(cacheHead_ - i + 10) % 10];
    int c = 0;
    while (c < length && c < e.length && f(e.key[c]) == f(q[c])) ++c;
    if (c > best) {
      best = c;
      winner = &e;
    }
  }
  if (winner) {
    std::memcpy(matched_, winner->key, static_cast<size_t>(best));
    std::memcpy(nodeAt_ + 1, winner->nodes + 1, sizeof(uint32_t) * static_cast<size_t>(best));
  }
  cachedLength_ = best;

  int d = best;
  if (d < length) {
    uint64_t cur = nodeAt_[d];
    for (; d < length; ++d) {
      const uint8_t t = f(q[d]);
      const uint64_t records = u32(src, cur + 1);
      uint64_t pos = cur + kRecordsAt + records * kRecordSize;
      const unsigned children = u8(src, pos);
      pos += 1;
      bool found = false;
      for (unsigned i = 0; i < children && has(src, pos, kChildSize); ++i, pos += kChildSize) {
        const uint8_t c = u8(src, pos);
        if (f(c) == t) {
          cur = u32(src, pos + 1);
          matched_[d] = c;
          nodeAt_[d + 1] = static_cast<uint32_t>(cur);
          found = true;
          break;
        }
      }
      if (!found) break;
    }
    // Remember the walk, as far as it got, as the newest entry.
    cacheHead_ = (cacheHead_ + 1) % 10;
    if (cacheCount_ < 10) ++cacheCount_;
    CacheEntry& e = cache_[cacheHead_];
    e.length = d;
    std::memcpy(e.key, matched_, static_cast<size_t>(d));
    e.key[d] = 0;
    e.nodes[0] = root_;
    std::memcpy(e.nodes + 1, nodeAt_ + 1, sizeof(uint32_t) * static_cast<size_t>(d));
  }
  if (d < length) return false;
  matched_[length] = 0;
  *node = nodeAt_[length];
  return true;
}

// The records of one node. In read mode one entry per active record (stopping at the
// limit); in query mode one key-only entry when the node has an active record.
// Returns the number of entries produced.
template <class Source>
int64_t TKeyscanS::readRecords(const Source& src, uint32_t node, uint8_t flags, const uint8_t* key,
                               int keyLength, int64_t produced, int64_t limit, Mode mode,
                               ResultList& out, uint64_t& budget) {
  if (!(flags & format::kHasRecords)) return 0;
  const uint32_t count = u32(src, uint64_t{node} + 1);
  uint64_t pos = uint64_t{node} + kRecordsAt;
  int64_t n = produced;
  bool matchedRecord = false;
  // A long list is read in one piece when that spares touching its pages.
  const uint64_t whole =
      has(src, pos, 0) ? std::min<uint64_t>(count, (src.size - pos) / kRecordSize) * kRecordSize
                       : 0;
  const uint8_t* list = nullptr;
  // (In a file sorted by search index the reading stops early: no need.)
  if (mode == Mode::read && !sortedRecords_ && whole >= kListReadMin && whole <= kListReadMax &&
      src.readsFile(pos)) {
    listBuffer_.resize(whole);
    if (src.pread(pos, listBuffer_.data(), whole) == whole) list = listBuffer_.data();
  }
  for (uint32_t i = 0; i < count && (limit == 0 || n < limit); ++i, pos += kRecordSize) {
    if (!has(src, pos, kRecordSize) || budget == 0) break;
    --budget;
    const uint8_t* entry = list ? list + uint64_t{i} * kRecordSize : nullptr;
    const uint16_t number = entry ? le16(entry) : u16(src, pos);
    if (!active(number)) {
      if (pastActive(number)) break;
      continue;
    }
    if (mode == Mode::query) {
      matchedRecord = true;
      break;
    }
    const uint16_t source = entry ? le16(entry + 2) : u16(src, pos + 2);
    const uint32_t bodyOffset = entry ? le32(entry + 4) : u32(src, pos + 4);
    // The length and the start of the text in one read, where the text is read apart
    // from the mapping.
    uint8_t head[kTextHead];
    size_t headGot = 0;
    if (src.readsFile(bodyOffset)) headGot = src.pread(bodyOffset, head, sizeof head);
    const uint64_t claimed = headGot >= 4 ? le32(head) : u32(src, bodyOffset);
    const uint64_t textAt = uint64_t{bodyOffset} + 4;
    // A body that claims more than the file holds yields what is there.
    const uint64_t bodyLength = textAt >= src.size ? 0 : std::min(claimed, src.size - textAt);
    if (bodyLength < claimed || textAt > src.size) {
      noteDamage("the body at " + std::to_string(bodyOffset) + " claims " +
                 std::to_string(claimed) + " bytes");
    }
    if (bodyLength > textLeft_) {
      noteDamage("one read would hand out more text than " + std::to_string(kTextPerFileByte) +
                 " times the file");
      budget = 0;  // ends the whole walk
      break;
    }
    textLeft_ -= bodyLength;

    IndexRecord* r = out.append(key, keyLength);
    r->searchIndex = static_cast<int16_t>(number);
    r->source = static_cast<int16_t>(source);
    r->text = static_cast<char*>(std::malloc(bodyLength + 1));
    if (!r->text) throw std::bad_alloc();
    size_t got;
    if (headGot >= 4) {
      got = std::min<uint64_t>(headGot - 4, bodyLength);
      std::memcpy(r->text, head + 4, got);
      if (got < bodyLength) got += src.pread(textAt + got, r->text + got, bodyLength - got);
    } else {
      got = src.read(textAt, r->text, bodyLength);
    }
    r->text[got] = 0;
    r->length = static_cast<int32_t>(got);
    ++n;
  }
  if (mode == Mode::query) {
    if (!matchedRecord) return 0;
    out.append(key, keyLength);
    return 1;
  }
  return n - produced;
}

// Depth-first over the subtree of node: a node's own records, then its children in
// file order. Iterative with at most one frame per key byte, and the total work is
// bounded by what a well-formed file of this size could hold, so a damaged file whose
// offsets loop back cannot hang the walk.
template <class Source>
void TKeyscanS::enumerate(const Source& src, uint32_t node, uint8_t* key, int keyLength, Mode mode,
                          int64_t limit, ResultList& out, uint32_t skip) {
  struct Frame {
    uint64_t childPos;
    unsigned childrenLeft;
    int keyLength;
  };
  Frame stack[kMaxKey + 1];
  int depth = 0;
  int64_t n = 0;
  // Every node takes at least 6 bytes, every record entry 8 and every child entry 5.
  uint64_t budget = src.size / 5 + 2;

  auto visit = [&](uint64_t offset, int length) {
    if (budget == 0) return;
    --budget;
    if (!has(src, offset, 1)) return;
    const uint8_t flags = u8(src, offset);
    if (!(flags & format::kVisited)) return;
    const uint64_t records = u32(src, offset + 1);
    if (flags & format::kHasRecords) {
      if (mode == Mode::query && (limit == 0 || n < limit)) {
        // The common case of typing: one key-only entry when any record is active.
        uint64_t pos = offset + kRecordsAt;
        for (uint64_t i = 0; i < records && has(src, pos, kRecordSize) && budget > 0;
             ++i, pos += kRecordSize) {
          --budget;
          const uint16_t number = u16(src, pos);
          if (active(number)) {
            out.append(key, length);
            ++n;
            break;
          }
          if (pastActive(number)) break;
        }
      } else if (mode == Mode::read) {
        n += readRecords(src, static_cast<uint32_t>(offset), flags, key, length, n, limit, mode,
                         out, budget);
      }
    }
    const uint64_t childAt = offset + kRecordsAt + records * kRecordSize;
    const unsigned children = u8(src, childAt);
    if (children > 0 && length < kMaxKey) {
      stack[depth++] = Frame{childAt + 1, children, length};
    }
  };

  visit(node, keyLength);
  while (depth > 0) {
    if ((limit > 0 && n >= limit) || budget == 0) break;
    Frame& f = stack[depth - 1];
    if (f.childrenLeft == 0 || !has(src, f.childPos, kChildSize)) {
      --depth;
      continue;
    }
    const uint8_t c = u8(src, f.childPos);
    const uint32_t child = u32(src, f.childPos + 1);
    f.childPos += kChildSize;
    f.childrenLeft--;
    if (skip != 0 && child == skip) continue;
    key[f.keyLength] = c;
    visit(child, f.keyLength + 1);
  }
}

}  // namespace keyscan
