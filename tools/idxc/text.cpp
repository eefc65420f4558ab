#include "tools/idxc/text.h"

#include <iconv.h>
#include <locale.h>
#include <wctype.h>

#include <cerrno>
#include <stdexcept>

namespace idxc {
namespace {

// windows-1252 for 0x80..0x9F; 0 where the code page has no character (read as
// U+FFFD). 0xA0..0xFF are the Latin-1 characters of the same number.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

locale_t utf8Locale() {
  static locale_t loc = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return l ? l : newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
  }();
  return loc;
}

// A small table over the letters the dictionaries mostly hold, so the common case
// does not go through the locale.
struct LowerTable {
  char32_t lower[0x500];
  bool word[0x500];
  LowerTable() {
    for (char32_t c = 0; c < 0x500; ++c) {
      lower[c] = static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), utf8Locale()));
      word[c] = iswalnum_l(static_cast<wint_t>(c), utf8Locale()) != 0;
    }
  }
};

const LowerTable& lowerTable() {
  static const LowerTable table;
  return table;
}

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

std::string toUtf8(std::string_view s, const std::string& encoding) {
  const std::string enc = asciiLower(encoding);
  if (enc == "utf-8" || enc == "utf8") return repairUtf8(s);
  iconv_t cd = iconv_open("UTF-8", encoding.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    throw std::runtime_error("unknown encoding " + encoding);
  }
  std::string out;
  out.resize(s.size() * 2 + 16);
  char* in = const_cast<char*>(s.data());
  size_t inLeft = s.size();
  size_t done = 0;
  for (;;) {
    char* o = out.data() + done;
    size_t oLeft = out.size() - done;
    const size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
    done = out.size() - oLeft;
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
      continue;
    }
    const size_t at = s.size() - inLeft;
    iconv_close(cd);
    throw std::runtime_error("text is not valid " + encoding + " at byte " + std::to_string(at));
  }
  iconv_close(cd);
  out.resize(done);
  return out;
}

void appendEscaped(std::string& out, std::string_view text) {
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char* rep;
    switch (text[i]) {
      case '&':
        rep = "&amp;";
        break;
      case '<':
        rep = "&lt;";
        break;
      case '>':
        rep = "&gt;";
        break;
      case '"':
        rep = "&quot;";
        break;
      default:
        continue;
    }
    out.append(text.data() + start, i - start);
    out += rep;
    start = i + 1;
  }
  out.append(text.data() + start, text.size() - start);
}

std::string plainToHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '\n' && text[i] != '\r') continue;
    appendEscaped(out, text.substr(start, i - start));
    if (i == text.size()) break;
    out += "<br>";
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  return out;
}

char32_t lowerCase(char32_t cp) {
  if (cp < 0x500) return lowerTable().lower[cp];
  return static_cast<char32_t>(towlower_l(static_cast<wint_t>(cp), utf8Locale()));
}

bool isWordChar(char32_t cp) {
  if (cp < 0x500) return lowerTable().word[cp];
  return iswalnum_l(static_cast<wint_t>(cp), utf8Locale()) != 0;
}

std::string collapseSpaces(std::string_view text) {
  std::string out;
  bool space = false;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
      space = !out.empty();
      continue;
    }
    if (space) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

std::string asciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool startsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

bool endsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

namespace detail {

char32_t readEntity(std::string_view html, size_t pos, size_t* len) {
  const size_t semi = html.find(';', pos);
  if (semi == std::string_view::npos || semi - pos > 10) return 0;
  std::string_view name = html.substr(pos + 1, semi - pos - 1);
  for (char c : name) {
    const bool ok =
        (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '#';
    if (!ok) return 0;
  }
  *len = semi - pos + 1;
  if (name == "amp") return '&';
  if (name == "lt") return '<';
  if (name == "gt") return '>';
  if (name == "quot") return '"';
  if (name == "apos") return '\'';
  if (name == "nbsp") return 0xA0;
  if (name.size() >= 2 && name[0] == '#') {
    char32_t v = 0;
    const bool hex = name[1] == 'x' || name[1] == 'X';
    std::string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty()) return 0;
    for (char c : digits) {
      int d;
      if (c >= '0' && c <= '9') {
        d = c - '0';
      } else if (hex && c >= 'a' && c <= 'f') {
        d = c - 'a' + 10;
      } else if (hex && c >= 'A' && c <= 'F') {
        d = c - 'A' + 10;
      } else {
        return 0;
      }
      v = v * (hex ? 16 : 10) + static_cast<char32_t>(d);
      if (v > 0x10FFFF) return 0;
    }
    return v;
  }
  return 0;
}

}  // namespace detail
}  // namespace idxc
