/*
 * Reads a zip archive held in memory and hands each member's bytes to a callback. findDirectory
 * locates the end-of-central-directory record, and the ZIP64 record when a field is saturated.
 * readZip then walks the central directory entry by entry and applies each entry's ZIP64 extra
 * field. It checks the local header and the data bounds, then copies a stored member or inflates a
 * deflated one. One buffer is reused for every member, so the bytes passed to the callback stay
 * valid only during that call.
 */
#include "tools/idxc/zip.h"

#include <zlib.h>

#include <cstring>
#include <memory>

#include "tools/idxc/source.h"
#include "tools/idxc/text.h"

namespace idxc {
namespace {

// Signatures as u32 returns them, compared against the first four bytes of each record.
constexpr uint32_t kLocalSig = 0x04034b50;
constexpr uint32_t kCentralSig = 0x02014b50;
constexpr uint32_t kEndSig = 0x06054b50;
constexpr uint32_t kEnd64Sig = 0x06064b50;
constexpr uint32_t kEnd64LocatorSig = 0x07064b50;
// Fixed lengths of the end record, a central entry and a local header, before their
// variable-length name, extra and comment parts.
constexpr size_t kEndSize = 22;
constexpr size_t kCentralSize = 46;
constexpr size_t kLocalSize = 30;

// memcpy reads fields at any alignment, since archive offsets need not be aligned.
uint16_t u16(const char* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
uint32_t u32(const char* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
uint64_t u64(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

struct Directory {
  uint64_t offset = 0;
  uint64_t size = 0;
  uint64_t count = 0;
};

// Scans backwards, so the last matching signature wins. A hit counts only if the comment length
// stored at offset 20 fits in the bytes that follow. For example, in a 100-byte archive with no
// comment, the first position tested is 78, where the length 0 fits exactly.
Directory findDirectory(std::string_view a, const std::string& file) {
  if (a.size() < kEndSize) throw InputError(file, "", "too short for a zip archive");
  // The end record is followed by a comment of at most 65535 bytes.
  const size_t lowest = a.size() > kEndSize + 65535 ? a.size() - kEndSize - 65535 : 0;
  size_t end = std::string_view::npos;
  // Starting one past the last candidate and post-decrementing tests size-22 first and lowest
  // last, with no unsigned wrap at zero.
  for (size_t at = a.size() - kEndSize + 1; at-- > lowest;) {
    if (u32(a.data() + at) == kEndSig && u16(a.data() + at + 20) <= a.size() - at - kEndSize) {
      end = at;
      break;
    }
  }
  if (end == std::string_view::npos) {
    throw InputError(file, "",
                     "not a zip archive, or its end is cut off (no end of central directory)");
  }
  const char* e = a.data() + end;
  // The end record holds the directory offset at 16, its size at 12 and the total entry count at
  // 10.
  Directory d{u32(e + 16), u32(e + 12), u16(e + 10)};
  // All-ones values mean the real figure is in the ZIP64 end record.
  if (d.offset == 0xFFFFFFFF || d.size == 0xFFFFFFFF || d.count == 0xFFFF) {
    // The 20-byte locator sits right before the end record and holds the ZIP64 record's offset at
    // byte 8.
    if (end < 20 || u32(e - 20) != kEnd64LocatorSig)
      throw InputError(file, offsetAt(end), "ZIP64 archive without its locator");
    const uint64_t at = u64(e - 20 + 8);
    // The 56-byte ZIP64 record must fit before the end record; both checks use subtraction so they
    // cannot overflow.
    if (at > end || end - at < 56 || u32(a.data() + at) != kEnd64Sig)
      throw InputError(file, offsetAt(end - 20), "ZIP64 end record out of place");
    const char* z = a.data() + at;
    // The ZIP64 record holds the offset at 48, the size at 40 and the count at 32. The bound then
    // becomes the ZIP64 record's own position.
    d = Directory{u64(z + 48), u64(z + 40), u64(z + 32)};
    end = static_cast<size_t>(at);
  }
  // The directory must end at or before the end record.
  if (d.offset > end || d.size > end - d.offset) {
    throw InputError(file, offsetAt(end),
                     "the central directory lies outside the archive (cut short or damaged)");
  }
  // Each entry takes at least kCentralSize bytes.
  if (d.count > d.size / kCentralSize)
    throw InputError(file, offsetAt(end), "more members than the central directory holds");
  return d;
}

// Inflates a raw deflate stream of exactly expected bytes into out.
void inflateMember(std::string_view in, uint64_t expected, std::string& out,
                   const std::string& file, const std::string& name, uint64_t at) {
  // Negative window bits select raw deflate, with no zlib header or trailer.
  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) throw InputError(file, "", "zlib failed");
  // Calls inflateEnd on every exit, thrown errors included.
  std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&z, inflateEnd);
  out.resize(static_cast<size_t>(expected));
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(expected);
  int rc = inflate(&z, Z_FINISH);
  if (rc == Z_BUF_ERROR && z.total_out == expected) {
    // Output full, stream not ended: one byte more tells a lie from a stream whose
    // end marker is all that is left.
    char extra;
    z.next_out = reinterpret_cast<Bytef*>(&extra);
    z.avail_out = 1;
    rc = inflate(&z, Z_FINISH);
    if (z.total_out > expected) {
      throw InputError(file, offsetAt(at),
                       "\"" + name + "\" inflates to more than the " + std::to_string(expected) +
                           " bytes its directory entry gives");
    }
  }
  // Success needs both the stream's end marker and exactly the expected byte count.
  if (rc == Z_STREAM_END && z.total_out == expected) return;
  if (rc == Z_STREAM_END) {
    throw InputError(file, offsetAt(at),
                     "\"" + name + "\" inflates to " + std::to_string(z.total_out) +
                         " bytes, not the " + std::to_string(expected) +
                         " its directory entry gives");
  }
  // Z_BUF_ERROR here means input ran out before the stream ended.
  throw InputError(
      file, offsetAt(at),
      "\"" + name + "\": " +
          (rc == Z_BUF_ERROR ? std::string("compressed data cut short")
                             : "damaged compressed data" +
                                   std::string(z.msg ? std::string(" (") + z.msg + ")" : "")));
}

}  // namespace

void readZip(std::string_view a, const std::string& file, uint64_t limit,
             const std::function<void(const std::string& name, std::string_view bytes)>& member) {
  const Directory d = findDirectory(a, file);
  uint64_t total = 0;
  uint64_t pos = d.offset;
  // Cannot overflow, because findDirectory kept offset plus size within the archive.
  const uint64_t dirEnd = d.offset + d.size;
  std::string out;
  for (uint64_t i = 0; i < d.count; ++i) {
    // pos never passes dirEnd, because each entry's full length is checked before pos advances, so
    // this subtraction stays non-negative.
    if (dirEnd - pos < kCentralSize || u32(a.data() + pos) != kCentralSig)
      throw InputError(file, offsetAt(pos),
                       "damaged central directory (entry " + std::to_string(i + 1) + ")");
    const char* c = a.data() + pos;
    const uint16_t flags = u16(c + 8), method = u16(c + 10);
    const uint32_t crc = u32(c + 16);
    uint64_t packed = u32(c + 20), size = u32(c + 24);
    const size_t nameLength = u16(c + 28), extraLength = u16(c + 30), commentLength = u16(c + 32);
    uint64_t local = u32(c + 42);
    if (dirEnd - pos - kCentralSize < nameLength + extraLength + commentLength)
      throw InputError(file, offsetAt(pos),
                       "damaged central directory (entry " + std::to_string(i + 1) + ")");
    const std::string_view rawName(c + kCentralSize, nameLength);
    size_t repaired = 0;
    // Flag bit 0x800 marks a UTF-8 name; other names go through repairUtf8.
    const std::string name =
        (flags & 0x800) ? std::string(rawName) : repairUtf8(rawName, &repaired);
    // ZIP64 sizes and offset, in this order, for the fields that are all ones.
    std::string_view extra(c + kCentralSize + nameLength, extraLength);
    while (extra.size() >= 4) {
      const uint16_t id = u16(extra.data()), len = u16(extra.data() + 2);
      // A block whose length overruns the extra field ends parsing without an error.
      if (len > extra.size() - 4) break;
      if (id == 1) {
        std::string_view f = extra.substr(4, len);
        // Only all-ones fields take 8 bytes each, in the order size, packed, offset. If only the
        // offset is saturated, it is the field's first 8 bytes.
        for (uint64_t* v : {&size, &packed, &local}) {
          if (*v != 0xFFFFFFFF) continue;
          if (f.size() < 8)
            throw InputError(file, offsetAt(pos), "damaged ZIP64 field of \"" + name + "\"");
          *v = u64(f.data());
          f.remove_prefix(8);
        }
      }
      extra.remove_prefix(4 + len);
    }
    const uint64_t entryAt = pos;
    pos += kCentralSize + nameLength + extraLength + commentLength;
    // Folders are skipped after pos advances, so the walk still reaches the next entry.
    if (!name.empty() && name.back() == '/') continue;  // a folder
    if (flags & 1) throw InputError(file, offsetAt(entryAt), "\"" + name + "\" is encrypted");
    if (method != 0 && method != 8) {
      throw InputError(file, offsetAt(entryAt),
                       "\"" + name + "\" is compressed with method " + std::to_string(method) +
                           ", which is not read here (only stored and deflated members)");
    }
    // Checked as total > limit - size to avoid overflow. With limit 100, total 60 and size 50, 60
    // > 50 stops the read.
    if (size > limit || total > limit - size) {
      throw InputError(file, offsetAt(entryAt),
                       "the members inflate to more than " + std::to_string(limit >> 20) +
                           " MiB, more than an archive of " + std::to_string(a.size()) +
                           " bytes holds and than the memory there is allows; stopped at \"" +
                           name + "\" (--max-expansion sets how far a file may grow)");
    }
    total += size;
    // A local header must lie wholly before the central directory.
    if (local > d.offset || d.offset - local < kLocalSize || u32(a.data() + local) != kLocalSig)
      throw InputError(file, offsetAt(entryAt), "the local header of \"" + name + "\" is missing");
    const char* l = a.data() + local;
    // Uses the local header's own name and extra lengths at 26 and 28, which may differ from the
    // central entry's.
    const uint64_t dataAt = local + kLocalSize + u16(l + 26) + u16(l + 28);
    // The data lies before the central directory.
    if (dataAt > d.offset || packed > d.offset - dataAt) {
      throw InputError(file, offsetAt(local),
                       "\"" + name + "\" is larger than the archive holds (" +
                           std::to_string(packed) + " compressed bytes)");
    }
    const std::string_view data(a.data() + dataAt, static_cast<size_t>(packed));
    if (method == 0) {
      if (packed != size) {
        throw InputError(file, offsetAt(local),
                         "\"" + name + "\" is stored, but its sizes differ (" +
                             std::to_string(packed) + " and " + std::to_string(size) + ")");
      }
      out.assign(data);
    } else {
      // zlib's avail fields are uInt, so one inflate call cannot take more.
      if (packed > UINT32_MAX || size > UINT32_MAX) {
        throw InputError(file, offsetAt(local), "\"" + name + "\" is larger than 4 GiB");
      }
      inflateMember(data, size, out, file, name, dataAt);
    }
    // The CRC covers the final bytes of both stored and inflated members.
    if (crc32_z(0, reinterpret_cast<const Bytef*>(out.data()), out.size()) != crc) {
      throw InputError(file, offsetAt(local), "\"" + name + "\" fails its CRC check (damaged)");
    }
    // out is reused by the next member, so the callback must copy anything it keeps.
    member(name, out);
  }
}

}  // namespace idxc
