// Text services of the compiler: the words of an article for the full-text entries,
// and the text library's UTF-8, code page and HTML services under the compiler's names.
//
// Inside the compiler every text is UTF-8; only the final output may use another code
// page (codepage.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/codepage.h"
#include "text/html.h"
#include "text/linereader.h"
#include "text/utf8.h"

namespace idxc {

using text::appendEscaped;
using text::appendUtf8;
using text::asciiLower;
using text::CodePage;
using text::decodeUtf8;
using text::LineReader;
using text::plainToHtml;
using text::repairUtf8;
using text::toUtf8;

// Lower case of a code point (the C.UTF-8 locale's tables).
char32_t lowerCase(char32_t cp);
bool isWordChar(char32_t cp);
// For each ASCII character: its lower case (lowerCase) when it is a word character
// (isWordChar), else 0. The words of an article are mostly ASCII; this spares them two
// calls per character.
const char32_t* asciiWordTable();

// Calls f(word) for every word of an HTML article in order of appearance: the longest
// runs of letters and digits in its text, outside tags, with the usual character
// entities read as their characters, lower-cased, as UTF-8.
template <typename F>
void forEachWord(std::string_view html, F&& f);

// Whitespace runs (line breaks included) become one space; the ends are trimmed.
std::string collapseSpaces(std::string_view text);

// The ISO 639-1 code of a language named by its English name as DSL files name it
// ("English", "Russian"), its ISO 639-2 code ("eng", "RUS", "ger", "deu") or its ISO
// 639-1 code itself (any letter case); empty when unknown.
std::string languageCode(std::string_view name);

bool startsWith(std::string_view s, std::string_view prefix);
bool endsWith(std::string_view s, std::string_view suffix);

template <typename F>
void forEachWord(std::string_view html, F&& f) {
  const char32_t* ascii = asciiWordTable();
  std::string word;
  auto flush = [&] {
    if (!word.empty()) {
      f(std::string_view(word));
      word.clear();
    }
  };
  size_t i = 0;
  while (i < html.size()) {
    const unsigned char c = static_cast<unsigned char>(html[i]);
    char32_t cp;
    size_t len = 1;
    if (c < 0x80 && c != '<' && c != '&') {
      const char32_t lower = ascii[c];
      if (lower == 0) {
        flush();
      } else {
        appendUtf8(word, lower);
      }
      ++i;
      continue;
    }
    if (c == '<') {
      flush();
      const size_t end = html.find('>', i);
      i = end == std::string_view::npos ? html.size() : end + 1;
      continue;
    }
    if (c == '&') {
      cp = text::decodeReference(html, i, &len);
    } else if (!decodeUtf8(html, i, &cp, &len)) {
      cp = 0;
      len = 1;
    }
    if (cp && isWordChar(cp)) {
      appendUtf8(word, lowerCase(cp));
    } else {
      flush();
    }
    i += len;
  }
  flush();
}

}  // namespace idxc
