/*
 * Turns UTF-16 code units into UTF-8, joining surrogate pairs and writing U+FFFD for a lone
 * surrogate or an odd last byte. Each replacement is counted, with the offset of the first, for
 * the warning text.
 */
#include "tools/idxc/utf16.h"

#include "text/utf8.h"
#include "tools/idxc/source.h"

namespace idxc {

std::string utf16ToUtf8(std::string_view data, bool bigEndian, Utf16Repairs* repairs) {
  auto unit = [&](size_t i) -> char32_t {
    const auto a = static_cast<unsigned char>(data[i]);
    const auto b = static_cast<unsigned char>(data[i + 1]);
    return bigEndian ? (a << 8 | b) : (b << 8 | a);
  };
  std::string out;
  out.reserve(data.size() + data.size() / 2);
  auto repaired = [&](size_t offset) {
    // repairs must not be null; only the first repair sets firstOffset.
    if (repairs->count++ == 0) repairs->firstOffset = offset;
    text::appendUtf8(out, 0xFFFD);
  };
  size_t i = 0;
  for (; i + 1 < data.size(); i += 2) {
    const char32_t u = unit(i);
    // A high surrogate is joined only when a whole next unit follows and it is a low surrogate.
    // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (u >= 0xD800 && u < 0xDC00 && i + 3 < data.size()) {
      const char32_t low = unit(i + 2);
      if (low >= 0xDC00 && low < 0xE000) {
        text::appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    if (u >= 0xD800 && u < 0xE000) {
      repaired(i);
    } else {
      text::appendUtf8(out, u);
    }
  }
  // An odd data size leaves one byte without a pair.
  if (i < data.size()) repaired(i);
  return out;
}

std::string utf16Warning(const std::string& file, size_t start, const Utf16Repairs& repairs) {
  return file + ": " + offsetAt(start + repairs.firstOffset) + ": " +
         std::to_string(repairs.count) +
         " UTF-16 code units were no character (a lone surrogate or a cut last byte); read as "
         "U+FFFD";
}

}  // namespace idxc
