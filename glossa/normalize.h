// Reduction of a taken text to its dictionary form through the morphology library
// mcr.so and its dictionary file zal.mcr, in the installation's code page.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "text/recode.h"
#include "vellum/mcr.h"

namespace Glossa {

class TNormalizer {
 public:
  // ownDir: the folder of Glossa.so, where mcr.so and zal.mcr are looked for.
  explicit TNormalizer(std::filesystem::path ownDir) : ownDir_(std::move(ownDir)) {}
  ~TNormalizer();
  TNormalizer(const TNormalizer&) = delete;
  TNormalizer& operator=(const TNormalizer&) = delete;

  // The code page texts come in and go out in; false (and the old one kept) when
  // iconv does not know it.
  bool setCodePage(const std::string& name);

  // The dictionary form of text without its surrounding white space, or null. The
  // text belongs to this object and stays valid until the next call.
  const char* normalize(const char* text);

 private:
  bool ready();

  std::filesystem::path ownDir_;
  bool tried_ = false;
  void* library_ = nullptr;
  void* handle_ = nullptr;
  McrNormalize mcrNormalize_ = nullptr;
  McrClose mcrClose_ = nullptr;
  // Null while the code page is UTF-8.
  std::unique_ptr<text::Recoder> toUtf8_, fromUtf8_;
  std::string result_;
};

}  // namespace Glossa
