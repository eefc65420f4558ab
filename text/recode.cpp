/*
 * Checks UTF-8 names and bytes and converts whole texts through one iconv descriptor per Recoder:
 * the constructor opens it, convert resets its state, converts the input into a growing buffer and
 * flushes any shift state, and the destructor closes it only if opening succeeded.
 */
#include "text/recode.h"

#include <iconv.h>

#include <cerrno>

namespace text {

namespace {
const iconv_t noConverter = reinterpret_cast<iconv_t>(-1);
}

bool isUtf8Name(std::string_view name) {
  std::string lower;
  for (char c : name) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return lower == "utf-8" || lower == "utf8";
}

bool isValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t len;
    char32_t cp;
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (len > text.size() - i) return false;
    for (size_t k = 1; k < len; ++k) {
      unsigned char d = static_cast<unsigned char>(text[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // Two-byte overlongs never get here since leads 0xC0 and 0xC1 are refused; a 0xF4 lead can
    // still reach past U+10FFFF, as F4 90 80 80 gives 0x110000.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    i += len;
  }
  return true;
}

Recoder::Recoder(const std::string& from, const std::string& to) {
  iconv_t cd = iconv_open(to.c_str(), from.c_str());
  if (cd == noConverter) return;
  cd_ = cd;
  ok_ = true;
}

Recoder::~Recoder() {
  if (ok_) iconv_close(static_cast<iconv_t>(cd_));
}

bool Recoder::convert(std::string_view in, std::string* out) const {
  out->clear();
  if (!ok_) return false;
  iconv_t cd = static_cast<iconv_t>(cd_);
  // Resetting first makes each call start from the initial shift state whatever an earlier call
  // left behind.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  // Room for four output bytes per input byte plus 16, so a 10-byte input starts with 56; E2BIG
  // doubles it.
  std::string buf(in.size() * 4 + 16, '\0');
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = buf.data();
  size_t dstLeft = buf.size();
  for (;;) {
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    if (r == static_cast<size_t>(-1) && errno == E2BIG) {
      size_t done = buf.size() - dstLeft;
      buf.resize(buf.size() * 2);
      // Resizing may move the buffer, so dst is rebuilt from the count of bytes already written.
      dst = buf.data() + done;
      dstLeft = buf.size() - done;
      continue;
    }
    // glibc counts characters converted approximately (transliterated) in r; those
    // are lost characters too.
    if (r != 0) return false;
    // Flush a stateful encoding's shift back to its initial state.
    if (iconv(cd, nullptr, nullptr, &dst, &dstLeft) == static_cast<size_t>(-1)) return false;
    buf.resize(buf.size() - dstLeft);
    *out = std::move(buf);
    return true;
  }
}

}  // namespace text
