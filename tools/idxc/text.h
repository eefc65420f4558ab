// Text services of the compiler: UTF-8 decoding, conversion from other encodings,
// HTML escaping and the words of an article for the full-text entries.
//
// Inside the compiler every text is UTF-8; only the final output may use another code
// page (codepage.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tools/common/utf8.h"

namespace idxc {

// Decodes one UTF-8 character at s[pos]; on success stores the code point and its
// byte length and returns true. An invalid or cut sequence returns false.
bool decodeUtf8(std::string_view s, size_t pos, char32_t* cp, size_t* len);
using tools::appendUtf8;

// Walks a text line by line; a line ends at LF, and a CR before it is dropped.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {}
  // The next line, or false at the end of the text.
  bool next(std::string_view* line) {
    if (pos_ >= text_.size()) return false;
    start_ = pos_;
    size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    *line = text_.substr(pos_, end - pos_);
    if (!line->empty() && line->back() == '\r') line->remove_suffix(1);
    pos_ = end + 1;
    ++number_;
    return true;
  }
  // Of the last line returned: its number from 1 and the offset it starts at.
  size_t number() const { return number_; }
  size_t start() const { return start_; }

 private:
  std::string_view text_;
  size_t pos_ = 0;
  size_t start_ = 0;
  size_t number_ = 0;
};

// UTF-8 input that may hold stray bytes of a legacy code page: valid sequences pass
// unchanged, every byte that starts no valid sequence is read as a windows-1252
// character. *repaired (if given) counts those bytes.
std::string repairUtf8(std::string_view s, size_t* repaired = nullptr);

// Converts text in the named encoding (iconv names; "UTF-8" is repaired as above,
// "UTF-16LE"/"UTF-16BE" accepted) to UTF-8. Throws std::runtime_error when the
// encoding is unknown or the text is not valid in it.
std::string toUtf8(std::string_view s, const std::string& encoding);

// &, <, > and " as character entities.
void appendEscaped(std::string& out, std::string_view text);
// Plain text as HTML: escaped, every line break (LF, CR LF or a lone CR) a <br>.
std::string plainToHtml(std::string_view text);

// Lower case of a code point (the C.UTF-8 locale's tables).
char32_t lowerCase(char32_t cp);
bool isWordChar(char32_t cp);

// Calls f(word) for every word of an HTML article in order of appearance: the longest
// runs of letters and digits in its text, outside tags, with the usual character
// entities read as their characters, lower-cased, as UTF-8.
template <typename F>
void forEachWord(std::string_view html, F&& f);

// Whitespace runs (line breaks included) become one space; the ends are trimmed.
std::string collapseSpaces(std::string_view text);

// ASCII lower case of a name, for comparing file extensions and options.
std::string asciiLower(std::string_view s);

bool startsWith(std::string_view s, std::string_view prefix);
bool endsWith(std::string_view s, std::string_view suffix);

namespace detail {
// Reads the character entity starting at html[pos] ('&'); returns its code point and
// sets *len, or returns 0 when it is none of those the word scanner knows.
char32_t readEntity(std::string_view html, size_t pos, size_t* len);
}  // namespace detail

template <typename F>
void forEachWord(std::string_view html, F&& f) {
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
    if (c == '<') {
      flush();
      const size_t end = html.find('>', i);
      i = end == std::string_view::npos ? html.size() : end + 1;
      continue;
    }
    if (c == '&') {
      cp = detail::readEntity(html, i, &len);
    } else if (c < 0x80) {
      cp = c;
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
