// A dictionary's resources: the pictures, sounds and style sheets its articles name,
// in one file beside its index (NAME.idx, NAME.res), read in place.
//
// The file, every number little-endian:
//   0   8 bytes   "LXRES\0\0\1" (the last byte is the version)
//   8   u64       offset of the table (T)
//   16  ...       the resources' bytes, one after another
//   T   u32       count of resources (N)
//   T+4 u32       size of the names (S)
//   T+8 N x 24    one entry per resource, sorted by name byte for byte, no name twice:
//                 u32 offset of the name in the names, u32 its length,
//                 u64 offset of the bytes in the file, u64 their size
//   ..  S bytes   the names: UTF-8, relative, forward slashes ("img/cat.png")
// The table is written last, so that a writer appends the bytes as they come and sorts
// only the table. Every offset and size is checked against the file when it is opened.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/filemap.h"

namespace resources {

inline constexpr char kMagic[8] = {'L', 'X', 'R', 'E', 'S', '\0', '\0', '\1'};
inline constexpr size_t kHeaderSize = 16;
inline constexpr size_t kEntrySize = 24;

// The resource file of the index at indexPath: its name with ".res" in place of ".idx"
// (any letter case), or with ".res" added when it does not end in ".idx".
inline std::string fileFor(const std::string& indexPath) {
  std::string base = indexPath;
  if (base.size() >= 4) {
    std::string tail = base.substr(base.size() - 4);
    for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (tail == ".idx") base.resize(base.size() - 4);
  }
  return base + ".res";
}

// An open resource file. Views it hands out point into its mapping and stay valid as
// long as it lives.
class TResourceFile {
 public:
  // The file at path; null when there is none or it is damaged (*error says why, when
  // given).
  static std::unique_ptr<TResourceFile> open(const std::string& path, std::string* error = nullptr);

  size_t size() const { return count_; }
  std::string_view name(size_t i) const;
  std::string_view bytes(size_t i) const;

  // The resource called name: as it is, then with backslashes read as slashes and a
  // leading slash or "./" left out, then with ASCII letter case ignored. False when
  // there is none.
  bool find(std::string_view name, std::string_view* bytes) const;

  // Whether the file was found shorter than when it was opened (its bytes read since
  // may be zeros).
  bool damaged() const { return map_.damaged(); }

 private:
  TResourceFile() = default;
  bool exact(std::string_view name, size_t* index) const;
  const uint8_t* entry(size_t i) const { return map_.data() + table_ + 8 + i * kEntrySize; }

  platform::FileMapping map_;
  size_t count_ = 0;
  uint64_t table_ = 0;
  uint64_t names_ = 0;  // where the names start
};

}  // namespace resources
