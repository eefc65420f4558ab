#include "tools/idxc/text.h"

#include <iconv.h>
#include <locale.h>
#include <wctype.h>

#include <cerrno>
#include <stdexcept>

namespace idxc {
namespace {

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

char32_t lowerCase(char32_t cp) {
  if (cp < 0x500) return lowerTable().lower[cp];
  return static_cast<char32_t>(towlower_l(static_cast<wint_t>(cp), utf8Locale()));
}

bool isWordChar(char32_t cp) {
  if (cp < 0x500) return lowerTable().word[cp];
  return iswalnum_l(static_cast<wint_t>(cp), utf8Locale()) != 0;
}

const char32_t* asciiWordTable() {
  static const struct Table {
    char32_t lower[0x80];
    Table() {
      for (char32_t c = 0; c < 0x80; ++c) lower[c] = isWordChar(c) ? lowerCase(c) : 0;
    }
  } table;
  return table.lower;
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

bool startsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

bool endsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace idxc
