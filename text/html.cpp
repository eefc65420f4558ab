/*
 * Escapes text for HTML and reads character references back; plainToHtml splits text at line
 * breaks and escapes each piece through appendEscaped, while decodeReference parses a single
 * reference for callers that scan HTML themselves.
 */
#include "text/html.h"

namespace text {

void appendEscaped(std::string& out, std::string_view text) {
  // start marks the first byte not yet copied, so runs of bytes between special characters are
  // appended whole.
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
  // i runs up to text.size() so the last piece is flushed too; a text that ends in a line break
  // therefore ends in <br>.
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

char32_t decodeReference(std::string_view html, size_t pos, size_t* len) {
  const size_t semi = html.find(';', pos);
  // The first ';' after pos closes the reference; no ';', or one more than ten bytes past the '&',
  // means no reference.
  if (semi == std::string_view::npos || semi - pos > 10) return 0;
  const std::string_view name = html.substr(pos + 1, semi - pos - 1);
  char32_t cp = 0;
  if (name.size() >= 2 && name[0] == '#') {
    const bool hex = name[1] == 'x' || name[1] == 'X';
    const std::string_view digits = name.substr(hex ? 2 : 1);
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
      cp = cp * (hex ? 16 : 10) + static_cast<char32_t>(d);
      // Checking after each digit keeps cp at most 0x10FFFF * 16 + 15, so char32_t never wraps
      // however many digits come.
      if (cp > 0x10FFFF) return 0;
    }
    if (cp >= 0xD800 && cp <= 0xDFFF) return 0;
  } else {
    static constexpr struct {
      std::string_view name;
      char32_t cp;
    } kNamed[] = {{"amp", '&'},  {"lt", '<'},    {"gt", '>'},
                  {"quot", '"'}, {"apos", '\''}, {"nbsp", 0xA0}};
    for (const auto& e : kNamed) {
      if (name == e.name) cp = e.cp;
    }
  }
  // *len is written only on success, so it stays as the caller left it when 0 comes back.
  if (cp != 0) *len = semi - pos + 1;
  return cp;
}

}  // namespace text
