// The output code page: keys, bodies and metadata leave the compiler in it.
#pragma once

#include <iconv.h>

#include <string>
#include <string_view>

namespace idxc {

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

}  // namespace idxc
