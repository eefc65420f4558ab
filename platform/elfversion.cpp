/*
 * Reads the version record of a deliverable straight from its ELF bytes, without loading it.
 * parseVersionInfo checks the identification bytes and uses them to set Image's word size and byte
 * order. It then reads the section header table and looks for a section with the version name,
 * taking its offset through the section-name string table. parseRecordBytes splits that section's
 * bytes into name and value pairs. Every read goes through Image, which refuses a range outside
 * the file, so damaged headers end the search instead of reading out of bounds.
 */
#include "platform/elfversion.h"

#include <cstring>

#include "platform/filemap.h"

namespace platform {

namespace {

// Reads fixed-size fields from the file image in the file's byte order, refusing any
// read that would leave it.
class Image {
 public:
  Image(const uint8_t* d, size_t n) : data(d), size(n) {}

  // off is checked first, so size - off cannot wrap; comparing len with the remainder avoids
  // computing off + len, which could overflow.
  bool has(uint64_t off, uint64_t len) const { return off <= size && len <= size - off; }

  bool u16(uint64_t off, uint16_t* v) const {
    uint64_t x;
    if (!read(off, 2, &x)) return false;
    *v = uint16_t(x);
    return true;
  }
  bool u32(uint64_t off, uint32_t* v) const {
    uint64_t x;
    if (!read(off, 4, &x)) return false;
    *v = uint32_t(x);
    return true;
  }
  bool u64(uint64_t off, uint64_t* v) const { return read(off, 8, v); }
  // A 32-bit field in ELF32, a 64-bit one in ELF64.
  bool word(uint64_t off, uint64_t* v) const {
    if (is64) return u64(off, v);
    uint32_t x;
    if (!u32(off, &x)) return false;
    *v = x;
    return true;
  }

  const uint8_t* data;
  size_t size;
  bool bigEndian = false;
  bool is64 = false;

 private:
  bool read(uint64_t off, int len, uint64_t* v) const {
    if (!has(off, uint64_t(len))) return false;
    uint64_t x = 0;
    for (int i = 0; i < len; ++i) {
      // For little-endian data the last byte is taken first, so it ends up most significant: the
      // bytes 02 01 read as 0x0102.
      const uint64_t b = data[off + uint64_t(bigEndian ? i : len - 1 - i)];
      x = (x << 8) | b;
    }
    *v = x;
    return true;
  }
};

std::optional<VersionInfo> parseRecordBytes(const uint8_t* p, size_t n) {
  const size_t magicSize = sizeof versionRecordMagic;  // with its NUL
  // The compare includes the NUL, so a magic followed by any other byte is rejected.
  if (n < magicSize || std::memcmp(p, versionRecordMagic, magicSize) != 0) return std::nullopt;
  VersionInfo info;
  size_t pos = magicSize;
  auto nextString = [&](std::string* out) {
    // The search is limited to the bytes left, so a string with no terminator gives nullopt.
    const void* end = std::memchr(p + pos, 0, n - pos);
    if (!end) return false;
    const size_t len = size_t(static_cast<const uint8_t*>(end) - (p + pos));
    out->assign(reinterpret_cast<const char*>(p + pos), len);
    pos += len + 1;
    return true;
  };
  while (pos < n) {
    std::string name, value;
    if (!nextString(&name)) return std::nullopt;
    // An empty name ends the record, and any bytes after it are ignored; a record that simply runs
    // out without that mark is still accepted.
    if (name.empty()) break;
    if (!nextString(&value)) return std::nullopt;
    // emplace keeps the first value when a name repeats.
    info.emplace(std::move(name), std::move(value));
  }
  return info;
}

}  // namespace

std::optional<VersionInfo> parseVersionRecord(const uint8_t* data, size_t size) {
  if (!data) return std::nullopt;
  return parseRecordBytes(data, size);
}

std::optional<VersionInfo> parseVersionInfo(const uint8_t* data, size_t size) {
  if (!data || size < 16 ||
      std::memcmp(data,
                  "\x7f"
                  "ELF",
                  4) != 0)
    return std::nullopt;
  Image img(data, size);
  // Byte 4 selects 32-bit (1) or 64-bit (2) layout, and byte 5 selects little (1) or big (2) byte
  // order; any other value is refused.
  if (data[4] != 1 && data[4] != 2) return std::nullopt;
  if (data[5] != 1 && data[5] != 2) return std::nullopt;
  img.is64 = data[4] == 2;
  img.bigEndian = data[5] == 2;

  uint64_t shoff;
  uint16_t shentsize, shnum, shstrndx;
  // e_shnum and e_shstrndx follow e_shentsize at +2 and +4.
  const uint64_t shoffAt = img.is64 ? 0x28 : 0x20;
  const uint64_t shentsizeAt = img.is64 ? 0x3A : 0x2E;
  if (!img.word(shoffAt, &shoff) || !img.u16(shentsizeAt, &shentsize) ||
      !img.u16(shentsizeAt + 2, &shnum) || !img.u16(shentsizeAt + 4, &shstrndx))
    return std::nullopt;
  // Entries smaller than a full header are refused, so every field read below stays inside its
  // entry.
  const uint64_t minEntry = img.is64 ? 64 : 40;
  if (shoff == 0 || shnum == 0 || shentsize < minEntry || shstrndx >= shnum) return std::nullopt;
  // At most 65535 × 65535 bytes, which cannot overflow the 64-bit product.
  if (!img.has(shoff, uint64_t(shnum) * shentsize)) return std::nullopt;

  // A section header: name offset at 0, type at 4, file offset and size after the
  // flags and address.
  auto header = [&](uint16_t i, uint32_t* name, uint32_t* type, uint64_t* off, uint64_t* len) {
    const uint64_t h = shoff + uint64_t(i) * shentsize;
    const uint64_t offAt = img.is64 ? 0x18 : 0x10;
    const uint64_t lenAt = img.is64 ? 0x20 : 0x14;
    // Checking has(*off, *len) here keeps every later access to the section's bytes inside the
    // file.
    return img.u32(h, name) && img.u32(h + 4, type) && img.word(h + offAt, off) &&
           img.word(h + lenAt, len) && img.has(*off, *len);
  };
  uint32_t strName, strType;
  uint64_t strOff, strLen;
  if (!header(shstrndx, &strName, &strType, &strOff, &strLen)) return std::nullopt;

  const size_t wanted = sizeof versionSectionName;  // with its NUL
  for (uint16_t i = 0; i < shnum; ++i) {
    uint32_t name, type;
    uint64_t off, len;
    // An unreadable header skips only that section.
    if (!header(i, &name, &type, &off, &len)) continue;
    if (type == 8 /* SHT_NOBITS: no bytes in the file */) continue;
    // There must be room for the whole name plus its NUL; comparing the NUL as well makes this an
    // exact match, not a prefix match.
    if (name >= strLen || strLen - name < wanted) continue;
    if (std::memcmp(data + strOff + name, versionSectionName, wanted) != 0) continue;
    // The first matching section decides the result, even when its record does not parse.
    return parseVersionRecord(data + off, size_t(len));
  }
  return std::nullopt;
}

std::optional<VersionInfo> readVersionInfo(const std::string& path) {
  FileMapping map;
  if (map.open(path.c_str()) != MapError::none) return std::nullopt;
  return parseVersionInfo(map.data(), map.size());
}

}  // namespace platform
