/*
 * Converts between QString and bytes in one process-wide code page through a cached pair of iconv
 * descriptors, one for each direction. With no code page set, both directions fall back to Qt's
 * UTF-8 conversions. setInstallationCodePage opens both new descriptors before it closes the old
 * ones, so a failure leaves the previous pair in use. toCodePage and fromCodePage reset the
 * descriptor's shift state and convert into one buffer that doubles when it fills. Each character
 * or byte that does not convert is replaced by '?' or U+FFFD, and conversion goes on.
 */
#include "client/ui/codepage.h"

#include <iconv.h>

#include <cerrno>

namespace {

// The value iconv_open returns on failure; it also marks a slot that holds no descriptor.
const iconv_t noConverter = reinterpret_cast<iconv_t>(-1);
// Text travels as UTF-16 in host order, the way QString holds it.
const char* const utf16 = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? "UTF-16LE" : "UTF-16BE";

// The one shared state: both descriptors are open together or both are noConverter. The destructor
// closes them when the process ends.
struct TConverters {
  QByteArray name;  // empty: UTF-8
  iconv_t toBytes = noConverter;
  iconv_t toText = noConverter;

  void close() {
    if (toBytes != noConverter) iconv_close(toBytes);
    if (toText != noConverter) iconv_close(toText);
    toBytes = toText = noConverter;
  }
  ~TConverters() { close(); }
} current;

bool isUtf8Name(const QByteArray& name) {
  // "utf-8", "UTF_8" and "utf8" all reduce to "UTF8", and an empty name counts as UTF-8 too.
  const QByteArray n = name.toUpper().replace("-", "").replace("_", "");
  return n.isEmpty() || n == "UTF8";
}

// Calling iconv with null buffers returns the converter to its initial shift state, so no
// conversion starts in the state a previous one left.
void resetState(iconv_t cd) { iconv(cd, nullptr, nullptr, nullptr, nullptr); }

}  // namespace

bool setInstallationCodePage(const QByteArray& name) {
  if (isUtf8Name(name)) {
    current.close();
    current.name.clear();
    return true;
  }
  iconv_t toBytes = iconv_open(name.constData(), utf16);
  if (toBytes == noConverter) return false;
  iconv_t toText = iconv_open(utf16, name.constData());
  if (toText == noConverter) {
    iconv_close(toBytes);
    return false;
  }
  current.close();
  current.name = name;
  current.toBytes = toBytes;
  current.toText = toText;
  return true;
}

QByteArray installationCodePage() {
  return current.name.isEmpty() ? QByteArrayLiteral("UTF-8") : current.name;
}

QByteArray toCodePage(const QString& text) {
  if (current.toBytes == noConverter) return text.toUtf8();
  resetState(current.toBytes);
  QByteArray out;
  // Allows four bytes for each UTF-16 unit, plus slack; an E2BIG below doubles the buffer anyway.
  out.resize(text.size() * 4 + 16);
  char* in = reinterpret_cast<char*>(const_cast<QChar*>(text.constData()));
  size_t inLeft = size_t(text.size()) * 2;
  char* dst = out.data();
  size_t outLeft = size_t(out.size());
  while (inLeft > 0) {
    // Any return other than -1 means all of the input was converted.
    if (iconv(current.toBytes, &in, &inLeft, &dst, &outLeft) != size_t(-1)) break;
    if (errno == E2BIG) {
      const qsizetype used = dst - out.data();
      out.resize(out.size() * 2);
      dst = out.data() + used;
      outLeft = size_t(out.size() - used);
      continue;
    }
    // A character the code page lacks (EILSEQ) or half a surrogate pair (EINVAL):
    // '?' in its place, and on past the whole character.
    const QChar c = *reinterpret_cast<const QChar*>(in);
    // A high surrogate followed by its low half is skipped as four bytes, so one '?' stands for
    // one whole character.
    size_t skip = 2;
    if (c.isHighSurrogate() && inLeft >= 4 &&
        reinterpret_cast<const QChar*>(in)[1].isLowSurrogate())
      skip = 4;
    // EILSEQ can come with a full buffer, so room for the '?' is made first.
    if (outLeft == 0) {
      const qsizetype used = dst - out.data();
      out.resize(out.size() * 2);
      dst = out.data() + used;
      outLeft = size_t(out.size() - used);
    }
    *dst++ = '?';
    --outLeft;
    in += skip;
    inLeft -= skip;
    resetState(current.toBytes);
  }
  out.resize(dst - out.data());
  return out;
}

QString fromCodePage(std::string_view bytes) {
  if (current.toText == noConverter)
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
  resetState(current.toText);
  QString out;
  // outLeft counts bytes, two for each QChar reserved.
  out.resize(qsizetype(bytes.size()) * 2 + 8);
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  char* dst = reinterpret_cast<char*>(out.data());
  size_t outLeft = size_t(out.size()) * 2;
  while (inLeft > 0) {
    if (iconv(current.toText, &in, &inLeft, &dst, &outLeft) != size_t(-1)) break;
    // Grows the buffer on E2BIG, and also when fewer than two bytes are left for the U+FFFD. Only
    // E2BIG retries directly.
    if (errno == E2BIG || outLeft < 2) {
      const qsizetype used = (dst - reinterpret_cast<char*>(out.data())) / 2;
      out.resize(out.size() * 2);
      dst = reinterpret_cast<char*>(out.data() + used);
      outLeft = size_t(out.size() - used) * 2;
      if (errno == E2BIG) continue;
    }
    // A byte that is no character in the code page (or the cut-off start of one).
    *reinterpret_cast<QChar*>(dst) = QChar::ReplacementCharacter;
    dst += 2;
    outLeft -= 2;
    // Skips a single byte, so each bad byte yields its own U+FFFD.
    ++in;
    --inLeft;
    resetState(current.toText);
  }
  out.resize((dst - reinterpret_cast<char*>(out.data())) / 2);
  return out;
}
