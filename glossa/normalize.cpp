#include "glossa/normalize.h"

#include <string_view>

#include "platform/dynlib.h"

namespace Glossa {

namespace fs = std::filesystem;

namespace {

// mcr.so refuses words longer than this anyway; a longer text is not converted.
constexpr size_t maxTextBytes = 400;

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool isFile(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

}  // namespace

TNormalizer::~TNormalizer() {
  if (handle_ && mcrClose_) mcrClose_(handle_);
  if (library_) platform::freeLibrary(library_);
}

bool TNormalizer::setCodePage(const std::string& name) {
  if (text::isUtf8Name(name)) {
    toUtf8_.reset();
    fromUtf8_.reset();
    return true;
  }
  auto to = std::make_unique<text::Recoder>(name, "UTF-8");
  auto from = std::make_unique<text::Recoder>("UTF-8", name);
  if (!to->ok() || !from->ok()) return false;
  toUtf8_ = std::move(to);
  fromUtf8_ = std::move(from);
  return true;
}

// Loads mcr.so and opens zal.mcr at the first call; a failure is final. Both are
// looked for beside this library first (its own installation), then mcr.so as the
// programs look for libraries and zal.mcr in the current folder, where the program
// tested for it.
bool TNormalizer::ready() {
  if (tried_) return handle_ != nullptr;
  tried_ = true;
  fs::path ownMcr = ownDir_ / "mcr.so";
  library_ = platform::loadLibrary(isFile(ownMcr) ? ownMcr.c_str() : "mcr.so");
  if (!library_) return false;
  auto mcrOpen = reinterpret_cast<McrOpen>(platform::bindSymbol(library_, "mcr_open"));
  mcrNormalize_ = reinterpret_cast<McrNormalize>(platform::bindSymbol(library_, "mcr_normalize"));
  mcrClose_ = reinterpret_cast<McrClose>(platform::bindSymbol(library_, "mcr_close"));
  if (!mcrOpen || !mcrNormalize_ || !mcrClose_) return false;
  fs::path dict = ownDir_ / "zal.mcr";
  if (!isFile(dict)) dict = "zal.mcr";
  handle_ = mcrOpen(dict.c_str());
  return handle_ != nullptr;
}

const char* TNormalizer::normalize(const char* text) {
  if (!text || !ready()) return nullptr;
  std::string_view word(text);
  while (!word.empty() && isSpace(word.front())) word.remove_prefix(1);
  while (!word.empty() && isSpace(word.back())) word.remove_suffix(1);
  if (word.empty()) {
    // A program warming up: the morphology loads every dictionary it has.
    mcrNormalize_(handle_, "");
    return nullptr;
  }
  if (word.size() > maxTextBytes) return nullptr;

  std::string utf8(word);
  if (toUtf8_ && !toUtf8_->convert(word, &utf8)) return nullptr;
  const char* form = mcrNormalize_(handle_, utf8.c_str());
  if (!form) return nullptr;
  // A form the code page cannot spell cannot be looked up either.
  if (fromUtf8_) {
    if (!fromUtf8_->convert(form, &result_)) return nullptr;
  } else {
    result_ = form;
  }
  return result_.c_str();
}

}  // namespace Glossa
