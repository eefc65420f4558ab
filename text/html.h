// HTML text: escaping, plain text as HTML, and character references read back.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// &, <, > and " as character entities.
void appendEscaped(std::string& out, std::string_view text);
inline std::string escapeHtml(std::string_view text) {
  std::string out;
  appendEscaped(out, text);
  return out;
}
// Plain text as HTML: escaped, every line break (LF, CR LF or a lone CR) a <br>.
std::string plainToHtml(std::string_view text);

// Reads the character reference starting at html[pos] ('&'): one of the entities
// amp, lt, gt, quot, apos and nbsp, or a decimal (&#N;) or hexadecimal (&#xN;) number
// of a character, at most ten bytes from '&' to ';'. Returns the code point and sets
// *len to the bytes it takes; returns 0 (the '&' stands for itself) for anything
// else, a number past U+10FFFF, 0 or a surrogate included.
char32_t decodeReference(std::string_view html, size_t pos, size_t* len);

}  // namespace text
