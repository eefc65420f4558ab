// The exported functions of the language service (contract in vellum/glossa.h).
#include "vellum/glossa.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>
#include <type_traits>

#include "glossa/langdata.h"
#include "glossa/normalize.h"
#include "vellum/export.h"

using Vellum::guarded;

namespace {

using Glossa::TLangData;

constexpr off_t maxLangFileSize = 64 * 1024;

const TLangData& table(void* langData) {
  return langData ? *static_cast<const TLangData*>(langData) : TLangData::ascii();
}

bool isSpaceByte(int byte) {
  int c = byte & 0xFF;
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// The folder this library was loaded from, made absolute while the current directory
// is still the one the loader resolved a relative name against.
std::filesystem::path findOwnDir() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&findOwnDir), &info) || !info.dli_fname) return {};
  std::error_code ec;
  auto path = std::filesystem::absolute(info.dli_fname, ec);
  return ec ? std::filesystem::path() : path.parent_path();
}

const std::filesystem::path ownDir = findOwnDir();

// Morphology, loaded at the first use and released when this library is unloaded.
Glossa::TNormalizer& normalizer() {
  static Glossa::TNormalizer n(ownDir);
  return n;
}

// Whether a name leads to a regular file and whether its bytes could be read whole;
// a file too large to be language data counts as unreadable.
enum class Found { none, file, unreadable };

Found readLangFile(const std::filesystem::path& path, std::string& out) {
  // Non-blocking, so that a FIFO under the name cannot stall the open.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return Found::none;
  struct stat st;
  Found result = Found::unreadable;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    result = Found::none;
  } else if (st.st_size <= maxLangFileSize) {
    out.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < out.size()) {
      ssize_t n = ::read(fd, out.data() + got, out.size() - got);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    // A file that changed size while being read is not trusted either.
    char extra;
    if (got == out.size() && ::read(fd, &extra, 1) == 0) result = Found::file;
  }
  ::close(fd);
  return result;
}

void* loadLangData(const char* file) {
  if (!file || !*file) return nullptr;
  std::filesystem::path name(file);
  std::string text;
  Found found = readLangFile(name, text);
  if (found == Found::none && name.is_relative() && !ownDir.empty()) {
    found = readLangFile(ownDir / name, text);
  }
  if (found != Found::file) return nullptr;
  return TLangData::parse(text).release();
}

char* mapString(char* text, void* langData, uint8_t (TLangData::*fold)(int) const) {
  if (!text) return nullptr;
  const TLangData& t = table(langData);
  for (char* p = text; *p; ++p) *p = static_cast<char>((t.*fold)(static_cast<unsigned char>(*p)));
  return text;
}

}  // namespace

VELLUM_EXPORT int isEmptyStr(const char* text) {
  return guarded(1, [&] { return !text || !*text ? 1 : 0; });
}

VELLUM_EXPORT int isBlank(const char* text) {
  return guarded(1, [&] {
    if (!text) return 1;
    for (const char* p = text; *p; ++p) {
      if (!isSpaceByte(static_cast<unsigned char>(*p))) return 0;
    }
    return 1;
  });
}

VELLUM_EXPORT int isEmpty(int byte) {
  return guarded(0, [&] { return (byte & 0xFF) == 0 || isSpaceByte(byte) ? 1 : 0; });
}

VELLUM_EXPORT void* getLangData(const char* file) {
  return guarded(nullptr, [&] { return loadLangData(file); });
}

VELLUM_EXPORT void freeLangData(void* langData) {
  guarded(0, [&] {
    delete static_cast<TLangData*>(langData);
    return 0;
  });
}

VELLUM_EXPORT int isUpper(void* langData, int byte) {
  return guarded(0, [&] { return table(langData).lower(byte) != (byte & 0xFF) ? 1 : 0; });
}

VELLUM_EXPORT int isLower(void* langData, int byte) {
  return guarded(0, [&] { return table(langData).upper(byte) != (byte & 0xFF) ? 1 : 0; });
}

VELLUM_EXPORT int isAlpha(void* langData, int byte) {
  return guarded(0, [&] { return isUpper(langData, byte) || isLower(langData, byte) ? 1 : 0; });
}

VELLUM_EXPORT int toUpper(void* langData, int byte) {
  return guarded(byte & 0xFF, [&] { return static_cast<int>(table(langData).upper(byte)); });
}

VELLUM_EXPORT int toLower(void* langData, int byte) {
  return guarded(byte & 0xFF, [&] { return static_cast<int>(table(langData).lower(byte)); });
}

VELLUM_EXPORT int invertCase(void* langData, int byte) {
  return guarded(byte & 0xFF, [&] {
    const TLangData& t = table(langData);
    int c = byte & 0xFF;
    return static_cast<int>(t.upper(c) != c ? t.upper(c) : t.lower(c));
  });
}

VELLUM_EXPORT char* toLowerStr(void* langData, char* text) {
  return guarded(nullptr, [&] { return mapString(text, langData, &TLangData::lower); });
}

VELLUM_EXPORT char* toUpperStr(void* langData, char* text) {
  return guarded(nullptr, [&] { return mapString(text, langData, &TLangData::upper); });
}

VELLUM_EXPORT int compareSymbols(void* langData, int a, int b) {
  return guarded(0, [&] {
    const TLangData& t = table(langData);
    return static_cast<int>(t.upper(a)) - static_cast<int>(t.upper(b));
  });
}

// The terminating zero is not part of the text, so byte 0 is never found.
VELLUM_EXPORT int indexOf(const char* text, int byte) {
  return guarded(-1, [&] {
    int c = byte & 0xFF;
    if (!text || c == 0) return -1;
    for (size_t i = 0; text[i] && i <= INT_MAX; ++i) {
      if (static_cast<unsigned char>(text[i]) == c) return static_cast<int>(i);
    }
    return -1;
  });
}

// Keys are looked up as they are; only taken texts are reduced.
VELLUM_EXPORT const char* normalizeKey(const char* /*text*/) { return nullptr; }

VELLUM_EXPORT const char* normalizeStr(const char* text) {
  return guarded(static_cast<const char*>(nullptr),
                 [&]() -> const char* { return normalizer().normalize(text); });
}

VELLUM_EXPORT int setCodePage(const char* name) {
  return guarded(0, [&] { return name && normalizer().setCodePage(name) ? 1 : 0; });
}

// Every export has the type its callers bind it by.
#define GLOSSA_CHECK(name, type) static_assert(std::is_same_v<decltype(&::name), type>);
GLOSSA_CHECK(isEmptyStr, GlossaIsEmptyStr)
GLOSSA_CHECK(isBlank, GlossaIsBlank)
GLOSSA_CHECK(isEmpty, GlossaIsEmpty)
GLOSSA_CHECK(getLangData, GlossaGetLangData)
GLOSSA_CHECK(freeLangData, GlossaFreeLangData)
GLOSSA_CHECK(isAlpha, GlossaIsAlpha)
GLOSSA_CHECK(isUpper, GlossaIsUpper)
GLOSSA_CHECK(isLower, GlossaIsLower)
GLOSSA_CHECK(toUpper, GlossaToUpper)
GLOSSA_CHECK(invertCase, GlossaInvertCase)
GLOSSA_CHECK(toLowerStr, GlossaToLowerStr)
GLOSSA_CHECK(toUpperStr, GlossaToUpperStr)
GLOSSA_CHECK(toLower, GlossaToLower)
GLOSSA_CHECK(indexOf, GlossaIndexOf)
GLOSSA_CHECK(compareSymbols, GlossaCompareSymbols)
GLOSSA_CHECK(normalizeKey, GlossaNormalizeKey)
GLOSSA_CHECK(normalizeStr, GlossaNormalizeStr)
GLOSSA_CHECK(setCodePage, GlossaSetCodePage)
#undef GLOSSA_CHECK
