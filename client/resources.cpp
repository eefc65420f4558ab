/*
 * Maps a dictionary's resource file and checks the header, table, entries and names against the
 * mapped size before handing out any view. Resources are then served by index, and names are found
 * by binary search with relaxed fallbacks. name(), bytes() and exact() read entries without bounds
 * checks and rely on open() having checked them. find() tries the exact name first, then a cleaned
 * path, then a scan that ignores letter case.
 */
#include "client/resources.h"

#include <algorithm>
#include <cstring>

namespace resources {
namespace {

uint32_t u32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;  // the project builds for little-endian machines only
}

uint64_t u64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Only ASCII letters change. Bytes of multibyte UTF-8 sequences pass through unchanged.
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  }
  return true;
}

// The function always returns false, so callers can return its result directly.
bool fail(std::string* error, const std::string& path, const char* why) {
  if (error) *error = path + ": " + why;
  return false;
}

}  // namespace

std::unique_ptr<TResourceFile> TResourceFile::open(const std::string& path, std::string* error) {
  // Plain new is used because the constructor is private, which make_unique could not reach.
  std::unique_ptr<TResourceFile> f(new TResourceFile);
  if (f->map_.open(path.c_str()) != platform::MapError::none) {
    fail(error, path, "cannot be read");
    return nullptr;
  }
  const uint8_t* d = f->map_.data();
  const uint64_t size = f->map_.size();
  auto damaged = [&](const char* why) {
    fail(error, path, why);
    return nullptr;
  };
  // The size check comes before the magic and the table offset are read, so both reads stay inside
  // the file.
  if (size < kHeaderSize || std::memcmp(d, kMagic, sizeof kMagic) != 0)
    return damaged("not a resource file");
  const uint64_t table = u64(d + 8);
  // Because table <= size is checked first, size - table cannot wrap. The 8 bytes are the count
  // and the names size.
  if (table < kHeaderSize || table > size || size - table < 8)
    return damaged("table out of the file");
  const uint64_t count = u32(d + table);
  const uint64_t namesSize = u32(d + table + 4);
  // Dividing instead of multiplying keeps a huge count from overflowing count * 24. With 50 bytes
  // after the table header, at most 2 entries fit.
  if (count > (size - table - 8) / kEntrySize) return damaged("more entries than the file holds");
  const uint64_t names = table + 8 + count * kEntrySize;
  if (namesSize > size - names) return damaged("names out of the file");
  f->count_ = static_cast<size_t>(count);
  f->table_ = table;
  f->names_ = names;
  std::string_view previous;
  for (size_t i = 0; i < f->count_; ++i) {
    const uint8_t* e = f->entry(i);
    const uint64_t nameAt = u32(e), nameLength = u32(e + 4);
    const uint64_t at = u64(e + 8), length = u64(e + 16);
    // nameAt <= namesSize is tested first, so namesSize - nameAt cannot wrap.
    if (nameAt > namesSize || nameLength > namesSize - nameAt)
      return damaged("a name out of the file");
    // The bytes lie between the header and the table.
    if (at < kHeaderSize || at > table || length > table - at)
      return damaged("bytes out of the file");
    const std::string_view name = f->name(i);
    // Names must be strictly increasing. That rules out duplicates and gives exact() the sorted
    // order its binary search needs.
    if (i > 0 && !(previous < name)) return damaged("names out of order");
    previous = name;
  }
  // This check runs after every entry has been read, because a file that shrank meanwhile may have
  // produced zeros.
  if (f->map_.damaged()) return damaged("changed while it was read");
  return f;
}

std::string_view TResourceFile::name(size_t i) const {
  const uint8_t* e = entry(i);
  // i must be below size(). No check is made here.
  return {reinterpret_cast<const char*>(map_.data() + names_ + u32(e)), u32(e + 4)};
}

std::string_view TResourceFile::bytes(size_t i) const {
  const uint8_t* e = entry(i);
  return {reinterpret_cast<const char*>(map_.data() + u64(e + 8)),
          static_cast<size_t>(u64(e + 16))};
}

bool TResourceFile::exact(std::string_view name, size_t* index) const {
  size_t lo = 0, hi = count_;
  while (lo < hi) {
    // The range is half-open, and lo + (hi - lo) / 2 cannot overflow.
    const size_t mid = lo + (hi - lo) / 2;
    const std::string_view n = this->name(mid);
    if (n == name) {
      *index = mid;
      return true;
    }
    if (n < name) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return false;
}

bool TResourceFile::find(std::string_view name, std::string_view* out) const {
  size_t i = 0;
  bool found = exact(name, &i);
  std::string clean(name);
  if (!found) {
    // For example, "\.\img\cat.png" becomes "/./img/cat.png", then "./img/cat.png", then
    // "img/cat.png".
    std::replace(clean.begin(), clean.end(), '\\', '/');
    while (!clean.empty() && clean[0] == '/') clean.erase(0, 1);
    while (clean.compare(0, 2, "./") == 0) clean.erase(0, 2);
    found = !clean.empty() && exact(clean, &i);
  }
  // The scan is linear, and the first match in sorted order wins. It runs only when both earlier
  // tries failed.
  for (size_t j = 0; !found && !clean.empty() && j < count_; ++j) {
    if (equalIgnoringCase(this->name(j), clean)) {
      i = j;
      found = true;
    }
  }
  // out may be null, in which case the call only tests whether the resource exists.
  if (found && out) *out = bytes(i);
  return found;
}

}  // namespace resources
