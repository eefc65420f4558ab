#include "text/utf8.h"

namespace text {
namespace {

// windows-1252 for 0x80..0x9F; 0 where the code page has no character (read as
// U+FFFD). 0xA0..0xFF are the Latin-1 characters of the same number.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

bool decodeUtf8(std::string_view s, size_t pos, char32_t* cp, size_t* len) {
  const auto at = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c = at(pos);
  size_t n;
  char32_t v;
  if (c < 0x80) {
    *cp = c;
    *len = 1;
    return true;
  } else if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
    v = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    v = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    v = c & 0x07;
  } else {
    return false;
  }
  if (n > s.size() - pos) return false;
  for (size_t i = 1; i < n; ++i) {
    const unsigned char t = at(pos + i);
    if ((t & 0xC0) != 0x80) return false;
    v = (v << 6) | (t & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not characters.
  if ((n == 3 && v < 0x800) || (n == 4 && (v < 0x10000 || v > 0x10FFFF)) ||
      (v >= 0xD800 && v <= 0xDFFF)) {
    return false;
  }
  *cp = v;
  *len = n;
  return true;
}

std::string repairUtf8(std::string_view s, size_t* repaired) {
  std::string out;
  out.reserve(s.size());
  size_t bad = 0;
  size_t i = 0;
  while (i < s.size()) {
    // Runs of ASCII are the bulk of most dictionaries.
    size_t j = i;
    while (j < s.size() && static_cast<unsigned char>(s[j]) < 0x80) ++j;
    out.append(s.data() + i, j - i);
    i = j;
    if (i == s.size()) break;
    char32_t cp;
    size_t len;
    if (decodeUtf8(s, i, &cp, &len)) {
      out.append(s.data() + i, len);
      i += len;
      continue;
    }
    const unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t repl = c >= 0xA0 ? c : kCp1252High[c - 0x80];
    appendUtf8(out, repl ? repl : 0xFFFD);
    ++bad;
    ++i;
  }
  if (repaired) *repaired = bad;
  return out;
}

}  // namespace text
