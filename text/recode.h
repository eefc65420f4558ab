// Whole texts from one character set to another through iconv, strictly: a text that
// is broken in its own character set or holds a character the other one lacks is not
// converted at all.
#pragma once

#include <string>
#include <string_view>

namespace text {

// Whether a name means UTF-8 ("UTF-8", "utf8", any letter case).
bool isUtf8Name(std::string_view name);

// Whether every byte sequence of text is valid UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF).
bool isValidUtf8(std::string_view text);

class Recoder {
 public:
  // An unknown character set makes a recoder that converts nothing (ok() is false).
  Recoder(const std::string& from, const std::string& to);
  ~Recoder();
  Recoder(const Recoder&) = delete;
  Recoder& operator=(const Recoder&) = delete;

  bool ok() const { return ok_; }
  // The text in the other character set, or false with *out empty.
  bool convert(std::string_view in, std::string* out) const;

 private:
  void* cd_ = nullptr;
  bool ok_ = false;
};

}  // namespace text
