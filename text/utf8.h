// UTF-8: encoding and decoding one code point, and UTF-8 input repaired where it holds
// stray bytes of a legacy code page.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

inline void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes one UTF-8 character at s[pos]; on success stores the code point and its
// byte length and returns true. An invalid or cut sequence returns false.
bool decodeUtf8(std::string_view s, size_t pos, char32_t* cp, size_t* len);

// UTF-8 input that may hold stray bytes of a legacy code page: valid sequences pass
// unchanged, every byte that starts no valid sequence is read as a windows-1252
// character. *repaired (if given) counts those bytes.
std::string repairUtf8(std::string_view s, size_t* repaired = nullptr);

}  // namespace text
