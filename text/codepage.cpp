/*
 * Converts text between UTF-8 and other encodings with iconv. toUtf8 turns input of a named
 * encoding into UTF-8, and UTF-8 input goes through repairUtf8 instead. CodePage holds one iconv
 * descriptor from UTF-8 to a target encoding, opens none when the target is UTF-8, and rejects any
 * target that changes ASCII. body, text and key all go through convert and differ only in how a
 * character missing from the target is handled: a numeric reference, a question mark, or failure.
 */
#include "text/codepage.h"

#include <cerrno>
#include <stdexcept>
#include <string>

#include "text/utf8.h"

namespace text {

std::string asciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    // Only A to Z change, and every other byte is left as it is, so encoding names compare
    // case-insensitively.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string toUtf8(std::string_view s, const std::string& encoding) {
  const std::string enc = asciiLower(encoding);
  if (enc == "utf-8" || enc == "utf8") return repairUtf8(s);
  iconv_t cd = iconv_open("UTF-8", encoding.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    throw std::runtime_error("unknown encoding " + encoding);
  }
  std::string out;
  // The buffer starts at twice the input plus 16 and doubles on E2BIG; iconv keeps its place in in
  // and inLeft, so the retry continues where it stopped.
  out.resize(s.size() * 2 + 16);
  char* in = const_cast<char*>(s.data());
  size_t inLeft = s.size();
  size_t done = 0;
  for (;;) {
    char* o = out.data() + done;
    size_t oLeft = out.size() - done;
    const size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
    done = out.size() - oLeft;
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
      continue;
    }
    // The failing byte's offset is the amount of input consumed before the error.
    const size_t at = s.size() - inLeft;
    iconv_close(cd);
    throw std::runtime_error("text is not valid " + encoding + " at byte " + std::to_string(at));
  }
  iconv_close(cd);
  out.resize(done);
  return out;
}

CodePage::CodePage(const std::string& name) : name_(name) {
  const std::string lower = asciiLower(name);
  if (lower == "utf-8" || lower == "utf8") {
    name_ = "UTF-8";
    return;
  }
  // This runs opposite to toUtf8, converting from UTF-8 into name.
  cd_ = iconv_open(name.c_str(), "UTF-8");
  if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("unknown encoding " + name);
  // Keys are byte strings without 0 bytes and markup is ASCII: only code pages that
  // keep ASCII as it is will do (not UTF-16, not EBCDIC).
  std::string probe;
  // The probe holds letters, markup characters and digits, and it must come back byte for byte.
  if (!convert("Az<&;#09>", Missing::fail, &probe) || probe != "Az<&;#09>") {
    iconv_close(cd_);
    cd_ = reinterpret_cast<iconv_t>(-1);
    throw std::runtime_error("encoding " + name + " does not keep ASCII as it is");
  }
}

CodePage::~CodePage() {
  if (!isUtf8()) iconv_close(cd_);
}

bool CodePage::convert(std::string_view utf8, Missing missing, std::string* out) const {
  out->clear();
  if (isUtf8()) {
    out->assign(utf8);
    return true;
  }
  // Resets the descriptor's shift state so that every call starts fresh, even after an earlier
  // conversion stopped partway.
  iconv(cd_, nullptr, nullptr, nullptr, nullptr);
  out->resize(utf8.size() + 16);
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size();
  size_t done = 0;
  while (inLeft > 0) {
    char* o = out->data() + done;
    size_t oLeft = out->size() - done;
    const size_t r = iconv(cd_, &in, &inLeft, &o, &oLeft);
    done = out->size() - oLeft;
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      out->resize(out->size() * 2 + 16);
      continue;
    }
    // A character this code page lacks (or, never from our own text, a broken one).
    if (missing == Missing::fail) return false;
    // pos is the byte offset in utf8 of the character that could not be converted.
    const size_t pos = utf8.size() - inLeft;
    char32_t cp;
    size_t len;
    // If the bytes there do not decode, U+FFFD is used and one byte is skipped, so the input still
    // advances.
    if (!decodeUtf8(utf8, pos, &cp, &len)) {
      cp = 0xFFFD;
      len = 1;
    }
    // For example, an unconvertible é (U+00E9) gives &#233; for body and ? for text.
    std::string rep = missing == Missing::reference
                          ? "&#" + std::to_string(static_cast<uint32_t>(cp)) + ";"
                          : "?";
    out->resize(done);
    out->append(rep);
    done = out->size();
    // Makes room for the rest of the input plus 16 before the next iconv call, which resumes
    // writing at done.
    out->resize(done + inLeft + 16);
    in += len;
    inLeft -= len;
  }
  out->resize(done);
  return true;
}

std::string CodePage::body(std::string_view utf8) const {
  std::string out;
  convert(utf8, Missing::reference, &out);
  return out;
}

std::string CodePage::text(std::string_view utf8) const {
  std::string out;
  convert(utf8, Missing::question, &out);
  return out;
}

// Fails instead of substituting, so a key that the code page cannot hold comes back to the caller
// as false.
bool CodePage::key(std::string_view utf8, std::string* out) const {
  return convert(utf8, Missing::fail, out);
}

}  // namespace text
