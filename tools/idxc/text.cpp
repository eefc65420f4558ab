/*
 * Lower-casing and word-character tests on code points, whitespace collapsing, prefix and suffix
 * tests, and mapping language names and codes to ISO 639-1. Code points below 0x500 are answered
 * from a table built once from the locale's tables; larger ones go to the locale on every call.
 * The ASCII word table is built from lowerCase and isWordChar, so it agrees with them.
 */
#include "tools/idxc/text.h"

#include <iconv.h>
#include <locale.h>
#include <wctype.h>

#include <cerrno>
#include <stdexcept>

namespace idxc {
namespace {

locale_t utf8Locale() {
  // Made once, on the first call, and never freed; where C.UTF-8 cannot be made, the C locale is
  // used instead.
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
  // Filled once, on the first use of lowerTable, for every code point below 0x500. For example,
  // 'A' (0x41) gets lower 'a' and word true.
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
      // Built by calling lowerCase and isWordChar, which builds the larger table first if it is
      // not there yet. For example, 'B' gives 'b', and '-' gives 0.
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
      // Whitespace only marks a pending space once something has been written, so leading
      // whitespace is lost. Trailing whitespace is lost too, because a pending space is written
      // only before a later non-space. For example, "  a \n b " gives "a b".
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

namespace {

struct Language {
  const char* code;   // ISO 639-1
  const char* codes;  // ISO 639-2: bibliographic, terminology where it differs
  const char* names;  // English names, '|' between them
};

constexpr Language kLanguages[] = {
    {"af", "afr", "Afrikaans"},
    {"ar", "ara", "Arabic"},
    {"az", "aze", "Azerbaijani|Azeri"},
    {"ba", "bak", "Bashkir"},
    {"be", "bel", "Belarusian|Byelorussian"},
    {"bg", "bul", "Bulgarian"},
    {"bs", "bos", "Bosnian"},
    {"ca", "cat", "Catalan"},
    {"ce", "che", "Chechen"},
    {"cs", "cze ces", "Czech"},
    {"cv", "chv", "Chuvash"},
    {"cy", "wel cym", "Welsh"},
    {"da", "dan", "Danish"},
    {"de", "ger deu", "German|GermanNewSpelling"},
    {"el", "gre ell", "Greek|ModernGreek"},
    {"en", "eng", "English"},
    {"eo", "epo", "Esperanto"},
    {"es", "spa", "Spanish|SpanishModernSort|SpanishTraditionalSort"},
    {"et", "est", "Estonian"},
    {"eu", "baq eus", "Basque"},
    {"fa", "per fas", "Persian|Farsi"},
    {"fi", "fin", "Finnish"},
    {"fr", "fre fra", "French"},
    {"ga", "gle", "Irish"},
    {"gd", "gla", "Gaelic|ScottishGaelic"},
    {"he", "heb", "Hebrew"},
    {"hi", "hin", "Hindi"},
    {"hr", "hrv", "Croatian"},
    {"hu", "hun", "Hungarian"},
    {"hy", "arm hye", "Armenian"},
    {"id", "ind", "Indonesian"},
    {"is", "ice isl", "Icelandic"},
    {"it", "ita", "Italian"},
    {"ja", "jpn", "Japanese"},
    {"ka", "geo kat", "Georgian"},
    {"kk", "kaz", "Kazakh"},
    {"ko", "kor", "Korean"},
    {"ky", "kir", "Kirghiz|Kyrgyz"},
    {"la", "lat", "Latin"},
    {"lt", "lit", "Lithuanian"},
    {"lv", "lav", "Latvian"},
    {"mk", "mac mkd", "Macedonian"},
    {"mn", "mon", "Mongolian"},
    {"ms", "may msa", "Malay"},
    {"mt", "mlt", "Maltese"},
    {"nl", "dut nld", "Dutch"},
    {"no", "nor", "Norwegian|NorwegianBokmal"},
    {"nb", "nob", "Bokmal"},
    {"nn", "nno", "NorwegianNynorsk|Nynorsk"},
    {"pl", "pol", "Polish"},
    {"pt", "por", "Portuguese|PortugueseStandard|PortugueseBrazilian"},
    {"ro", "rum ron", "Romanian"},
    {"ru", "rus", "Russian"},
    {"sk", "slo slk", "Slovak"},
    {"sl", "slv", "Slovenian|Slovene"},
    {"sq", "alb sqi", "Albanian"},
    {"sr", "srp", "Serbian|SerbianCyrillic|SerbianLatin"},
    {"sv", "swe", "Swedish"},
    {"sw", "swa", "Swahili"},
    {"tg", "tgk", "Tajik|Tadjik"},
    {"th", "tha", "Thai"},
    {"tk", "tuk", "Turkmen"},
    {"tr", "tur", "Turkish"},
    {"tt", "tat", "Tatar"},
    {"uk", "ukr", "Ukrainian"},
    {"uz", "uzb", "Uzbek|UzbekCyrillic|UzbekLatin"},
    {"vi", "vie", "Vietnamese"},
    {"yi", "yid", "Yiddish"},
    {"zh", "chi zho", "Chinese|ChinesePRC|ChineseTaiwan|ChineseSimplified|ChineseTraditional"},
};

// Whether name is one of the words of list (separated by sep), ASCII letter case ignored.
bool oneOf(std::string_view name, std::string_view list, char sep) {
  // Each word is lower-cased before the comparison; name must already be lower case. For example,
  // "cze ces" with sep ' ' tests "cze", then "ces".
  while (!list.empty()) {
    const size_t end = list.find(sep);
    const std::string_view word = list.substr(0, end);
    if (asciiLower(word) == name) return true;
    if (end == std::string_view::npos) break;
    list.remove_prefix(end + 1);
  }
  return false;
}

}  // namespace

std::string languageCode(std::string_view name) {
  std::string n;
  for (char c : name) {
    // Spaces, hyphens, underscores and quotes are dropped before lower-casing, so "Serbian
    // Cyrillic" and "serbian-cyrillic" both become "serbiancyrillic". That matches the lower-cased
    // table name "SerbianCyrillic".
    if (c != ' ' && c != '-' && c != '_' && c != '"') n += c;
  }
  n = asciiLower(n);
  if (n.empty()) return {};
  // The first row that matches by its own code, an ISO 639-2 code or a name wins. For example,
  // "ger" and "DEU" both give "de".
  for (const Language& l : kLanguages) {
    if (n == l.code || oneOf(n, l.codes, ' ') || oneOf(n, l.names, '|')) return l.code;
  }
  return {};
}

}  // namespace idxc
