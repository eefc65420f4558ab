// Code pages over iconv: text in any encoding read as UTF-8, and UTF-8 written in a
// code page.
#pragma once

#include <iconv.h>

#include <string>
#include <string_view>

namespace text {

// ASCII lower case of a name, for comparing encoding names, file extensions and options.
std::string asciiLower(std::string_view s);

// Converts text in the named encoding (iconv names; "UTF-8" is repaired as
// repairUtf8 does, "UTF-16LE"/"UTF-16BE" accepted) to UTF-8. Throws
// std::runtime_error when the encoding is unknown or the text is not valid in it.
std::string toUtf8(std::string_view s, const std::string& encoding);

// An output code page: keys, bodies and metadata leave the compiler in it.

class CodePage {
 public:
  // "UTF-8" (any letter case, with or without the hyphen) or an iconv name of a code
  // page such as "windows-1251". Throws std::runtime_error for an unknown name.
  explicit CodePage(const std::string& name);
  ~CodePage();
  CodePage(const CodePage&) = delete;
  CodePage& operator=(const CodePage&) = delete;

  bool isUtf8() const { return cd_ == reinterpret_cast<iconv_t>(-1); }
  const std::string& name() const { return name_; }

  // An HTML body: characters the code page lacks become character references (&#N;).
  std::string body(std::string_view utf8) const;
  // Plain text: characters the code page lacks become '?'.
  std::string text(std::string_view utf8) const;
  // A key: false when some character does not fit.
  bool key(std::string_view utf8, std::string* out) const;

 private:
  enum class Missing { reference, question, fail };
  bool convert(std::string_view utf8, Missing missing, std::string* out) const;

  std::string name_;
  iconv_t cd_ = reinterpret_cast<iconv_t>(-1);
};

}  // namespace text
