// MDict dictionaries: NAME.mdx with the articles, and NAME.mdd, NAME.1.mdd, ... beside
// it with the files they show (pictures, sounds, style sheets).
//
// Both files have one layout. A 32-bit big-endian size, the header (an XML element in
// UTF-16LE whose attributes describe the file), its Adler-32 (little-endian). Then the
// keyword section: counts (32-bit numbers before version 2.0, 64-bit from 2.0; from 2.0
// followed by their Adler-32), the key block index (from 2.0 a compressed block, its
// body possibly enciphered with a key derived from its own checksum), and the key
// blocks: entries of a number, the key's offset in the record data, and the key's text
// ending in a 0 character. Then the record section: counts, a table of the compressed
// and decompressed size of every record block, and the record blocks, whose
// concatenated contents hold the record of each key from its offset to the next.
//
// A compressed block is a 32-bit little-endian type (0 stored, 1 LZO, 2 zlib), the
// Adler-32 of its decompressed bytes (big-endian) and its data.
#include <iconv.h>
#include <lzo/lzo1x.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <memory>

#include "tools/idxc/files.h"
#include "tools/idxc/references.h"
#include "tools/idxc/ripemd128.h"
#include "tools/idxc/source.h"
#include "tools/idxc/text.h"
#include "tools/idxc/utf16.h"

namespace idxc {
namespace {

// Reads n bytes from pos as an unsigned big-endian number, most significant byte first; for
// example, bytes 00 00 01 02 with n = 4 give 258. It does not check bounds, so callers run need()
// first, and n must be at most 8.
uint64_t bigEndian(std::string_view s, size_t pos, size_t n) {
  uint64_t v = 0;
  for (size_t i = 0; i < n; ++i) v = (v << 8) | static_cast<unsigned char>(s[pos + i]);
  return v;
}

// Walks i from 3 down to 0, so the byte at pos + 3 ends up most significant; bytes 01 00 00 00
// give 1.
uint32_t littleEndian32(std::string_view s, size_t pos) {
  uint32_t v = 0;
  for (size_t i = 4; i-- > 0;) v = (v << 8) | static_cast<unsigned char>(s[pos + i]);
  return v;
}

// Gives the same result as a single adler32 call over the whole view. Chunks are at most 2^30
// bytes so each length fits zlib's uInt, and an empty view yields zlib's starting value.
uint32_t adler(std::string_view s) {
  uLong a = adler32(0, nullptr, 0);
  // In pieces: zlib's lengths are 32-bit.
  while (!s.empty()) {
    const size_t n = std::min<size_t>(s.size(), 1u << 30);
    a = adler32(a, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(n));
    s.remove_prefix(n);
  }
  return static_cast<uint32_t>(a);
}

// Decimal text for the numbers in error messages.
std::string num(uint64_t n) { return std::to_string(n); }

#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
// With the fuzzing macro defined, every kCheckSums test is false, so Adler-32 mismatches are not
// reported; otherwise each checked sum must match.
constexpr bool kCheckSums = false;
#else
constexpr bool kCheckSums = true;
#endif

// Text in the file's encoding read as UTF-8.
class Decoder {
 public:
  // Lowercases the header's encoding name. When it is empty, resource files default to UTF-16 and
  // dictionaries to UTF-8. The UTF-8 and UTF-16 names are decoded in-process with repair. The GBK
  // and Big5 families are renamed to GB18030 and BIG5-HKSCS. Any other name goes to iconv as
  // written, and iconv_open failing throws InputError.
  Decoder(const std::string& file, std::string encoding, bool resources) : file_(file) {
    std::string e = asciiLower(encoding);
    if (e.empty()) e = resources ? "utf-16" : "utf-8";
    if (e == "utf-8" || e == "utf8") {
      kind_ = Kind::utf8;
    } else if (e == "utf-16" || e == "utf-16le" || e == "utf16" || e == "unicode") {
      kind_ = Kind::utf16;
    } else {
      if (e == "gbk" || e == "gb2312" || e == "gb18030" || e == "cp936") {
        encoding = "GB18030";
      } else if (e == "big5" || e == "big-5" || e == "big5-hkscs" || e == "cp950") {
        encoding = "BIG5-HKSCS";
      }
      // iconv_open returns (iconv_t)-1 on failure; kind_ becomes iconv only after a successful
      // open.
      cd_ = iconv_open("UTF-8", encoding.c_str());
      if (cd_ == reinterpret_cast<iconv_t>(-1)) {
        throw InputError(file, "", "unknown encoding \"" + encoding + "\" in the header");
      }
      kind_ = Kind::iconv;
      name_ = encoding;
    }
  }
  // Only the iconv kind holds an open descriptor to close.
  ~Decoder() {
    if (kind_ == Kind::iconv) iconv_close(cd_);
  }
  // Copies would share cd_ and close it twice.
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  // Bytes of one character unit: the size of the 0 character that ends a text.
  size_t unit() const { return kind_ == Kind::utf16 ? 2 : 1; }

  // s as UTF-8; where names s for the message when it is not valid in the encoding
  // (an offset in the file, or a record's number). Stray bytes of UTF-8 text are
  // counted in *repaired.
  std::string operator()(std::string_view s, const std::string& where, size_t* repaired) {
    // The UTF-8 and UTF-16 paths never throw: bad bytes are replaced and added to *repaired, which
    // must not be null. Only the iconv path can fail.
    switch (kind_) {
      case Kind::utf8: {
        size_t bad = 0;
        std::string out = repairUtf8(s, &bad);
        *repaired += bad;
        return out;
      }
      case Kind::utf16: {
        Utf16Repairs fixed;
        std::string out = utf16ToUtf8(s, false, &fixed);
        *repaired += fixed.count;
        return out;
      }
      case Kind::iconv:
        break;
    }
    // Resets iconv's conversion state so that state left by the previous text does not carry into
    // this one.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    // One conversion call into a buffer of 3 bytes per input byte plus 4; 10 input bytes give 34.
    // Any failure of that single call throws.
    std::string out(s.size() * 3 + 4, '\0');
    // iconv's input parameter is char** but the input is only read.
    char* in = const_cast<char*>(s.data());
    size_t inLeft = s.size();
    char* o = out.data();
    size_t oLeft = out.size();
    // The reported position is the number of input bytes consumed before the failure; 10 bytes
    // with inLeft 3 report byte 7.
    if (iconv(cd_, &in, &inLeft, &o, &oLeft) == static_cast<size_t>(-1)) {
      throw InputError(file_, where,
                       "text is not valid " + name_ + " at its byte " + num(s.size() - inLeft));
    }
    // Trims the buffer to the bytes iconv wrote.
    out.resize(out.size() - oLeft);
    return out;
  }

 private:
  enum class Kind { utf8, utf16, iconv };
  // Refers to the owning MdictFile's path_, which is declared before decoder_ and so outlives it.
  const std::string& file_;
  Kind kind_ = Kind::utf8;
  iconv_t cd_ = reinterpret_cast<iconv_t>(-1);
  std::string name_;
};

// The attributes of the header's element, their character references read.
std::map<std::string, std::string> headerAttributes(std::string_view xml) {
  // Skips the element name after the first '<'. It then reads name="value" or name='value' pairs
  // until '/', '>' or the first malformed pair, and stops there without error. A later duplicate
  // name overwrites an earlier one. An '&' whose reference does not decode (code point 0) is kept
  // as a literal byte, so Title="A&amp;B" gives "A&B".
  std::map<std::string, std::string> attrs;
  size_t i = xml.find('<');
  if (i == std::string_view::npos) return attrs;
  // Moves past the element name to the first space, '/' or '>'.
  i = xml.find_first_of(" \t\r\n/>", i);
  while (i < xml.size()) {
    i = xml.find_first_not_of(" \t\r\n", i);
    if (i == std::string_view::npos || xml[i] == '/' || xml[i] == '>') break;
    const size_t eq = xml.find('=', i);
    if (eq == std::string_view::npos || eq + 1 >= xml.size()) break;
    std::string name(collapseSpaces(xml.substr(i, eq - i)));
    const char quote = xml[eq + 1];
    if (quote != '"' && quote != '\'') break;
    const size_t end = xml.find(quote, eq + 2);
    if (end == std::string_view::npos) break;
    const std::string_view raw = xml.substr(eq + 2, end - eq - 2);
    std::string value;
    for (size_t k = 0; k < raw.size(); ++k) {
      size_t len = 0;
      const char32_t cp = raw[k] == '&' ? text::decodeReference(raw, k, &len) : 0;
      if (cp) {
        appendUtf8(value, cp);
        // With the loop's ++k, this lands k just after the reference's len bytes.
        k += len - 1;
      } else {
        value += raw[k];
      }
    }
    attrs[name] = std::move(value);
    i = end + 1;
  }
  return attrs;
}

// Plain text of a little HTML: tags dropped, line breaks where <br> and <p> were.
std::string htmlToText(std::string_view html) {
  // The first pass drops every tag and turns any tag whose lowercased first three characters start
  // with "br", "p" or "/p" into a newline. An unclosed '<' ends the text, references are decoded,
  // and '\r' is removed. The second pass collapses each line, skips blank lines before the first
  // text, keeps inner blank lines, and trims trailing newlines.
  std::string out;
  for (size_t i = 0; i < html.size(); ++i) {
    if (html[i] == '<') {
      const size_t close = html.find('>', i);
      if (close == std::string_view::npos) break;
      // At most three characters of the tag name are examined: "<br/>" gives "br/".
      const std::string tag = asciiLower(html.substr(i + 1, std::min<size_t>(close - i - 1, 3)));
      if (startsWith(tag, "br") || startsWith(tag, "p") || startsWith(tag, "/p")) out += '\n';
      i = close;
      continue;
    }
    size_t len = 0;
    const char32_t cp = html[i] == '&' ? text::decodeReference(html, i, &len) : 0;
    if (cp) {
      appendUtf8(out, cp);
      i += len - 1;
    } else if (html[i] != '\r') {
      out += html[i];
    }
  }
  // Lines trimmed, no blank lines at the ends.
  std::string lines;
  size_t start = 0;
  // The <= bound also processes the empty piece after a final '\n'. For example, "\na\n\nb\n"
  // becomes "a\n\nb".
  while (start <= out.size()) {
    size_t nl = out.find('\n', start);
    if (nl == std::string::npos) nl = out.size();
    const std::string line = collapseSpaces(std::string_view(out).substr(start, nl - start));
    if (!line.empty() || !lines.empty()) lines += line + "\n";
    start = nl + 1;
  }
  while (!lines.empty() && lines.back() == '\n') lines.pop_back();
  return lines;
}

// One .mdx or .mdd file, read whole, with the numbers its header gives.
class MdictFile {
 public:
  // Reads the whole file into data_ and parses the header before returning, so attributes and
  // decoder() are ready afterwards; any read or format error throws. opt_ is kept by reference, so
  // the caller's ReadOptions must outlive this object.
  MdictFile(const std::string& path, bool resources, const ReadOptions& opt)
      : path_(path), resources_(resources), opt_(opt), data_(readFileBytes(path)) {
    readHeader();
  }

  const std::map<std::string, std::string>& attributes() const { return attrs_; }
  std::string attribute(const char* name) const {
    auto it = attrs_.find(name);
    return it == attrs_.end() ? std::string() : it->second;
  }

  // Calls f(headwords, record) for every record, with the keys at its offset, in order
  // of the records; the keys are UTF-8, the record raw bytes.
  template <typename F>
  void forEachRecord(ArticleSink& sink, F&& f);

  // decoder_ is always set by readHeader during construction.
  Decoder& decoder() { return *decoder_; }
  // Running count of repaired bytes, shared by key decoding in readKeys and by record decoding in
  // readMdict's callback.
  size_t repaired = 0;

 private:
  // offset is the key's position in the concatenated decompressed record data; text is already
  // converted to UTF-8.
  struct Key {
    uint64_t offset;
    std::string text;
  };

  void readHeader();
  // Throws InputError, with offsetAt giving the location text for file offset at.
  [[noreturn]] void fail(uint64_t at, const std::string& why) const {
    throw InputError(path_, offsetAt(at), why);
  }
  // Throws unless n bytes follow pos.
  void need(uint64_t pos, uint64_t n, const char* what) const {
    // Compares n against the bytes left rather than computing pos + n, so huge values cannot wrap.
    // With a 100-byte file, pos 90 and n 20 fail with "the file ends 10 bytes on"; a pos past the
    // end reports 0.
    if (pos > data_.size() || n > data_.size() - pos) {
      fail(pos, std::string(what) + " cut short: " + num(n) + " bytes needed, the file ends " +
                    num(data_.size() - std::min<uint64_t>(pos, data_.size())) + " bytes on");
    }
  }
  // Reads one count of width_ bytes (4 before version 2, 8 from 2); the caller must have checked
  // bounds.
  uint64_t number(size_t pos) const { return bigEndian(data_, pos, width_); }
  // The decompressed bytes of the block of size bytes at pos, which should be expected.
  std::string unpack(uint64_t pos, uint64_t size, uint64_t expected, const char* what,
                     bool decipher = false) const;
  std::vector<Key> readKeys(uint64_t* pos);

  std::string path_;
  bool resources_;
  const ReadOptions& opt_;
  std::string data_;
  std::map<std::string, std::string> attrs_;
  // Set by readHeader from the major version.
  size_t width_ = 8;  // of the numbers
  // Bit 2 of the Encrypted attribute; only version-2 key block indexes are deciphered.
  bool encipheredIndex_ = false;
  // File offset just past the header checksum.
  uint64_t keywordStart_ = 0;
  std::unique_ptr<Decoder> decoder_;
};

// The need() checks run in order so that every later read is in bounds. The size is 32-bit, so 4 +
// size cannot overflow.
void MdictFile::readHeader() {
  need(0, 4, "header size");
  const uint64_t size = bigEndian(data_, 0, 4);
  need(4, size, "header");
  need(4 + size, 4, "header checksum");
  const std::string_view raw = std::string_view(data_).substr(4, size);
  // The header's Adler-32 is stored little-endian right after it, unlike the big-endian block
  // sums.
  if (kCheckSums && adler(raw) != littleEndian32(data_, 4 + size))
    fail(4 + size, "header checksum mismatch");
  // UTF-16LE; some old files have it in UTF-8.
  std::string xml;
  // A 0 second byte is taken as UTF-16LE, as when the first character '<' is ASCII.
  if (raw.size() >= 2 && raw[1] == '\0') {
    Utf16Repairs fixed;
    xml = utf16ToUtf8(raw, false, &fixed);
  } else {
    xml = repairUtf8(raw);
  }
  // The root element tells .mdx from .mdd; attributes come from its first occurrence.
  const std::string root = resources_ ? "<Library_Data" : "<Dictionary";
  if (xml.find(root) == std::string::npos) {
    fail(4, resources_ ? "not an MDict resource file (no <Library_Data> header)"
                       : "not an MDict dictionary (no <Dictionary> header)");
  }
  attrs_ = headerAttributes(xml.substr(xml.find(root)));
  const std::string version = attribute("GeneratedByEngineVersion");
  // The major version, whatever the locale's decimal point.
  const int major = std::atoi(version.c_str());
  // atoi reads only leading digits, so "2.0" gives 2 and "1.2" gives 1. The digit test is needed
  // because atoi returns 0 for text without digits, which would otherwise pass as version 1.
  if (version.empty() || version[0] < '0' || version[0] > '9') {
    fail(4, "no GeneratedByEngineVersion in the header");
  }
  if (major >= 3) {
    fail(4, "format version " + version + " is not supported (only versions 1.x and 2.x are)");
  }
  // Versions 0 and 1 use 4-byte numbers; version 2 uses 8-byte ones.
  width_ = major < 2 ? 4 : 8;
  // "yes" means flag 1, empty or "no" means 0, and anything else is read as a number. "2" only
  // enciphers the key block index, while "1" or "3" are refused below.
  const std::string encrypted = asciiLower(attribute("Encrypted"));
  int flags = 0;
  if (encrypted == "yes") {
    flags = 1;
  } else if (!encrypted.empty() && encrypted != "no") {
    flags = std::atoi(encrypted.c_str());
  }
  if (flags & 1) {
    fail(4, "encrypted with a registration key (Encrypted=\"" + attribute("Encrypted") +
                "\", registered by " +
                (attribute("RegisterBy").empty() ? "its owner" : attribute("RegisterBy")) +
                "): it can only be read with its owner's key, which idxc does not take");
  }
  encipheredIndex_ = (flags & 2) != 0;
  // The keyword section starts after the 4-byte size, the header and its 4-byte checksum.
  keywordStart_ = 4 + size + 4;
  // Built last, after the version checks; the Decoder keeps a reference to path_.
  decoder_ = std::make_unique<Decoder>(path_, attribute("Encoding"), resources_);
}

// Works in a fixed order: bounds, the 8-byte head, optional deciphering, the expansion cap,
// decompression by type, then an Adler-32 check of the decompressed bytes against the head's
// big-endian sum.
std::string MdictFile::unpack(uint64_t pos, uint64_t size, uint64_t expected, const char* what,
                              bool decipher) const {
  need(pos, size, what);
  // The head is the 4-byte type and the 4-byte checksum.
  if (size < 8) fail(pos, std::string(what) + " shorter than its 8-byte head");
  const uint32_t type = littleEndian32(data_, pos);
  const uint32_t sum = static_cast<uint32_t>(bigEndian(data_, pos + 4, 4));
  std::string_view body = std::string_view(data_).substr(pos + 8, size - 8);
  std::string plain;
  if (decipher) {
    // The key: RIPEMD-128 of the checksum's bytes and 0x3695 (little-endian).
    std::string seed = data_.substr(pos + 4, 4);
    seed += std::string("\x95\x36\x00\x00", 4);
    const auto key = ripemd128(seed);
    plain.resize(body.size());
    // Each plain byte is the nibble-swapped cipher byte XORed with the previous cipher byte (0x36
    // before the first), the low 8 bits of its index, and the 16-byte key used cyclically.
    uint8_t previous = 0x36;
    for (size_t i = 0; i < body.size(); ++i) {
      const auto b = static_cast<uint8_t>(body[i]);
      const auto swapped = static_cast<uint8_t>((b >> 4) | (b << 4));
      plain[i] = static_cast<char>(swapped ^ previous ^ static_cast<uint8_t>(i) ^ key[i % 16]);
      previous = b;
    }
    // body now views plain, which lives until the function returns.
    body = plain;
  }
  // The cap is checked before any buffer of expected bytes is allocated, so a false size cannot
  // demand a huge allocation.
  const uint64_t bound = inflateBound(data_.size(), opt_);
  if (expected > bound) {
    fail(pos, std::string(what) + " says it decompresses to " + num(expected) + " bytes from " +
                  num(size) + ", more than a file of its size may hold (" + num(bound >> 20) +
                  " MiB; --max-expansion sets how far a file may grow)");
  }
  std::string out;
  switch (type) {
    // Stored data must be exactly the size the index gives.
    case 0:
      if (body.size() != expected) {
        fail(pos, std::string(what) + " is stored with " + num(body.size()) +
                      " bytes, its index says " + num(expected));
      }
      out.assign(body);
      break;
    case 1: {
      // A function-local static, so lzo_init runs once per process.
      static const bool ready = lzo_init() == LZO_E_OK;
      if (!ready) fail(pos, "the LZO library failed to start");
      out.resize(expected);
      // got holds the buffer's capacity on input and the bytes produced on output.
      lzo_uint got = expected;
      const int rc =
          lzo1x_decompress_safe(reinterpret_cast<const unsigned char*>(body.data()), body.size(),
                                reinterpret_cast<unsigned char*>(out.data()), &got, nullptr);
      if (rc == LZO_E_OUTPUT_OVERRUN) {
        fail(pos, std::string(what) + " decompresses to more than the " + num(expected) +
                      " bytes its index says");
      }
      if (rc == LZO_E_INPUT_OVERRUN) fail(pos, std::string(what) + ": LZO data cut short");
      // Leftover input after a complete stream is accepted, as long as the output size matches.
      if (rc != LZO_E_OK && rc != LZO_E_INPUT_NOT_CONSUMED) {
        fail(pos, std::string(what) + ": damaged LZO data (error " + std::to_string(rc) + ")");
      }
      if (got != expected) {
        fail(pos, std::string(what) + " decompresses to " + num(got) + " bytes, its index says " +
                      num(expected));
      }
      break;
    }
    case 2: {
      // One byte more than expected shows a size that is a lie.
      out.resize(expected + 1);
      // For example, with expected 100 and data inflating to 150, inflate stops at 101 bytes, and
      // the block fails as "more than" rather than "cut short".
      z_stream z{};
      if (inflateInit(&z) != Z_OK) fail(pos, "zlib failed");
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
      z.next_out = reinterpret_cast<Bytef*>(out.data());
      int rc = Z_OK;
      size_t inLeft = body.size(), outLeft = out.size();
      // Each call passes at most 2^30 bytes of input and output; the avail fields are reset from
      // the remaining counts every turn.
      while (rc == Z_OK) {
        // zlib counts in 32 bits.
        const uInt in = static_cast<uInt>(std::min<size_t>(inLeft, 1u << 30));
        const uInt o = static_cast<uInt>(std::min<size_t>(outLeft, 1u << 30));
        z.avail_in = in;
        z.avail_out = o;
        rc = inflate(&z, Z_NO_FLUSH);
        inLeft -= in - z.avail_in;
        outLeft -= o - z.avail_out;
        // A call that consumes nothing and writes nothing ends the loop as Z_BUF_ERROR: input
        // exhausted or output full.
        if (rc == Z_OK && (in == z.avail_in && o == z.avail_out)) rc = Z_BUF_ERROR;
      }
      // z.msg is copied before inflateEnd releases the stream.
      const std::string why = z.msg ? z.msg : "";
      const uint64_t got = z.total_out;
      inflateEnd(&z);
      // Too much output is reported first, then truncation, then damage, then too little output.
      if (got > expected) {
        fail(pos, std::string(what) + " decompresses to more than the " + num(expected) +
                      " bytes its index says");
      }
      if (rc == Z_BUF_ERROR) fail(pos, std::string(what) + ": compressed data cut short");
      if (rc != Z_STREAM_END) {
        fail(pos, std::string(what) + ": damaged compressed data" +
                      (why.empty() ? "" : " (" + why + ")"));
      }
      if (got != expected) {
        fail(pos, std::string(what) + " decompresses to " + num(got) + " bytes, its index says " +
                      num(expected));
      }
      // Drops the spare byte that was allocated for overflow detection.
      out.resize(expected);
      break;
    }
    default:
      fail(pos, std::string(what) + " has unknown compression type " + num(type));
  }
  // The checksum covers the decompressed bytes, after deciphering and decompression.
  if (kCheckSums && adler(out) != sum) fail(pos, std::string(what) + " checksum mismatch");
  return out;
}

// The version-2 head holds five 8-byte numbers: blocks, keys, the index's decompressed size, its
// packed size and the key blocks' size. It is followed by a big-endian Adler-32 of those 40 bytes.
// Version 1 has four 4-byte numbers without the index's decompressed size, and its index is stored
// raw. Keys come back in file order.
std::vector<MdictFile::Key> MdictFile::readKeys(uint64_t* posOut) {
  const bool v2 = width_ == 8;
  uint64_t pos = keywordStart_;
  const size_t counts = v2 ? 5 : 4;
  need(pos, counts * width_, "keyword section head");
  const uint64_t blocks = number(pos);
  const uint64_t entries = number(pos + width_);
  uint64_t infoPlain = 0, infoSize, keysSize;
  if (v2) {
    infoPlain = number(pos + 2 * width_);
    infoSize = number(pos + 3 * width_);
    keysSize = number(pos + 4 * width_);
    // 40 is five 8-byte numbers.
    need(pos + 40, 4, "keyword section checksum");
    if (kCheckSums &&
        adler(std::string_view(data_).substr(pos, 40)) != bigEndian(data_, pos + 40, 4)) {
      fail(pos + 40, "keyword section checksum mismatch");
    }
    pos += 44;
  } else {
    infoSize = number(pos + 2 * width_);
    keysSize = number(pos + 3 * width_);
    pos += 16;
  }
  need(pos, infoSize, "key block index");
  const uint64_t infoAt = pos;
  const std::string info =
      v2 ? unpack(pos, infoSize, infoPlain, "key block index", encipheredIndex_)
         : data_.substr(pos, infoSize);
  pos += infoSize;
  const uint64_t keysAt = pos;
  need(pos, keysSize, "key blocks");
  // Every key block takes some bytes of the index and of the data: a count past both
  // is a lie, found before anything is reserved for it.
  if (blocks > info.size() || blocks > keysSize / 8 + 1) {
    fail(keywordStart_, "says " + num(blocks) + " key blocks, more than its " + num(info.size()) +
                            " bytes of key block index hold");
  }

  // Lengths of key text are counted in units: 2 bytes for UTF-16, otherwise 1.
  const size_t unit = decoder_->unit();
  // Version-2 index entries give key lengths as 2-byte counts followed by a 0 character; version 1
  // uses 1-byte counts without one. A 3-character UTF-16 key takes 2 + 6 + 2 = 10 bytes in version
  // 2.
  const size_t sizeWidth = v2 ? 2 : 1;
  const size_t term = v2 ? unit : 0;
  struct Block {
    uint64_t entries, packed, plain;
  };
  std::vector<Block> list;
  list.reserve(blocks);
  size_t p = 0;
  // p never passes info.size(), so the subtraction cannot wrap.
  auto needInfo = [&](size_t n) {
    if (n > info.size() - p) {
      fail(infoAt, "key block index cut short at its byte " + num(p) + " (of " + num(info.size()) +
                       ", " + num(list.size()) + " of " + num(blocks) + " blocks read)");
    }
  };
  uint64_t packedSum = 0, entrySum = 0, plainSum = 0;
  const uint64_t bound = inflateBound(data_.size(), opt_);
  for (uint64_t b = 0; b < blocks; ++b) {
    Block blk{};
    needInfo(width_);
    blk.entries = bigEndian(info, p, width_);
    p += width_;
    for (int k = 0; k < 2; ++k) {  // the first and the last key, which are not needed
      needInfo(sizeWidth);
      const uint64_t chars = bigEndian(info, p, sizeWidth);
      p += sizeWidth;
      // chars is at most 65535, so this product cannot overflow.
      needInfo(chars * unit + term);
      p += chars * unit + term;
    }
    needInfo(2 * width_);
    blk.packed = bigEndian(info, p, width_);
    blk.plain = bigEndian(info, p + width_, width_);
    p += 2 * width_;
    // The min keeps the subtraction from wrapping; packedSum stays within keysSize because of this
    // check.
    if (blk.packed > keysSize - std::min(packedSum, keysSize)) {
      fail(keysAt + std::min(packedSum, keysSize),
           "key block " + num(b) + " of " + num(blk.packed) + " bytes passes the end of the " +
               num(keysSize) + " bytes of key blocks");
    }
    // A key takes its number and at least its terminating 0.
    if (blk.entries > blk.plain / (width_ + unit)) {
      // With 8-byte numbers and 1-byte units, a 90-byte block can hold at most 10 keys.
      fail(infoAt, "key block " + num(b) + " says " + num(blk.entries) + " keys in " +
                       num(blk.plain) + " bytes");
    }
    // Running totals are checked against what is left of the cap, so they never wrap.
    if (blk.plain > bound - std::min(plainSum, bound)) {
      fail(infoAt, "key blocks say they decompress to more than " + num(bound >> 20) +
                       " MiB, more than a file of its size may hold "
                       "(--max-expansion sets how far a file may grow)");
    }
    plainSum += blk.plain;
    packedSum += blk.packed;
    entrySum += blk.entries;
    list.push_back(blk);
  }
  // The blocks must fill the key block area exactly, and their key counts must add up to the
  // head's count.
  if (packedSum != keysSize) {
    fail(keysAt,
         "key blocks take " + num(packedSum) + " bytes, the keyword section says " + num(keysSize));
  }
  if (entrySum != entries) {
    fail(keywordStart_ + width_, "says " + num(entries) + " keys, its key blocks " + num(entrySum));
  }

  std::vector<Key> keys;
  // entries equals entrySum, which the per-block checks bound by the decompressed sizes.
  keys.reserve(entries);
  uint64_t at = keysAt;
  for (size_t b = 0; b < list.size(); ++b) {
    // Key blocks lie back to back from keysAt, in the order of the index.
    const std::string block = unpack(at, list[b].packed, list[b].plain, "key block");
    size_t q = 0;
    for (uint64_t e = 0; e < list[b].entries; ++e) {
      if (block.size() - q < width_) fail(at, "key block " + num(b) + " cut short");
      const uint64_t offset = bigEndian(block, q, width_);
      q += width_;
      size_t end = q;
      // Scans by whole units, so in UTF-16 only an aligned 00 00 ends a key. In "61 00 00 00" the
      // end is at byte 2, not at the 00 00 across bytes 1 and 2.
      while (end + unit <= block.size() && block.compare(end, unit, std::string(unit, '\0')) != 0) {
        end += unit;
      }
      // No terminator was found before the block ended.
      if (end + unit > block.size()) {
        fail(at, "key " + num(e) + " of key block " + num(b) + " lacks its terminating 0");
      }
      // Decoding errors name the key block's file offset.
      keys.push_back(Key{offset, (*decoder_)(std::string_view(block).substr(q, end - q),
                                             offsetAt(at), &repaired)});
      q = end + unit;
    }
    // Bytes left after the declared keys are refused.
    if (q != block.size()) {
      fail(at, "key block " + num(b) + " holds more than its " + num(list[b].entries) + " keys");
    }
    at += list[b].packed;
  }
  *posOut = at;
  // posOut was set to just past the last key block, where the record section starts.
  return keys;
}

// Reads the keys, then validates the record section head and the whole block table before
// decompressing anything. Keys are stably sorted by offset. Record blocks are then decompressed
// one at a time into a window. A group of keys sharing an offset is passed to f once its record's
// end (the next distinct offset, or the total size) lies in the window. After each block the
// window is trimmed to the first pending record, so it holds that record's start plus the newest
// block.
template <typename F>
void MdictFile::forEachRecord(ArticleSink& sink, F&& f) {
  uint64_t pos = 0;
  std::vector<Key> keys = readKeys(&pos);

  const uint64_t start = pos;
  need(pos, 4 * width_, "record section head");
  const uint64_t blocks = number(pos);
  const uint64_t entries = number(pos + width_);
  const uint64_t infoSize = number(pos + 2 * width_);
  const uint64_t dataSize = number(pos + 3 * width_);
  pos += 4 * width_;
  need(pos, infoSize, "record block table");
  // The table must be exactly two numbers per block; the first test keeps blocks * 2 * width_ from
  // overflowing. Three version-2 blocks need 48 bytes.
  if (blocks > infoSize / (2 * width_) || infoSize != blocks * 2 * width_) {
    fail(start, "says " + num(blocks) + " record blocks in a table of " + num(infoSize) + " bytes");
  }
  // Each key has exactly one entry in the record count.
  if (entries != keys.size()) {
    fail(start + width_, "record section says " + num(entries) + " entries, the keyword section " +
                             num(keys.size()));
  }
  const uint64_t table = pos;
  pos += infoSize;
  need(pos, dataSize, "record blocks");
  uint64_t packedSum = 0, total = 0;
  const uint64_t bound = inflateBound(data_.size(), opt_);
  for (uint64_t b = 0; b < blocks; ++b) {
    const uint64_t packed = number(table + b * 2 * width_);
    const uint64_t plain = number(table + b * 2 * width_ + width_);
    // packedSum never exceeds dataSize because of this check, so dataSize - packedSum cannot wrap.
    if (packed > dataSize - packedSum) {
      fail(pos + packedSum, "record block " + num(b) + " of " + num(packed) +
                                " bytes passes the end of the " + num(dataSize) +
                                " bytes of record blocks");
    }
    packedSum += packed;
    if (plain > bound - std::min(total, bound)) {
      fail(table, "record blocks say they decompress to more than " + num(bound >> 20) +
                      " MiB, more than a file of its size may hold "
                      "(--max-expansion sets how far a file may grow)");
    }
    total += plain;
  }
  if (packedSum != dataSize) {
    fail(pos, "record blocks take " + num(packedSum) + " bytes, the record section says " +
                  num(dataSize));
  }
  // An offset equal to total is allowed and gives an empty record.
  for (const Key& k : keys) {
    if (k.offset > total) {
      fail(keywordStart_, "key \"" + k.text + "\" points at record offset " + num(k.offset) +
                              ", past the " + num(total) + " bytes of records");
    }
  }
  // Keys by their records' offsets; keys of one offset share the record.
  std::vector<uint32_t> order(keys.size());
  // The stable sort keeps keys that share an offset in key block order, which becomes the order of
  // their headwords.
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
  std::stable_sort(order.begin(), order.end(),
                   [&](uint32_t a, uint32_t b) { return keys[a].offset < keys[b].offset; });

  std::string window;  // record bytes from windowStart on
  uint64_t windowStart = 0;
  size_t next = 0;
  std::vector<std::string> headwords;
  uint64_t at = pos;
  // The extra pass at b == blocks adds no data. When there are blocks, the last block's pass
  // already emits every group; with no blocks, this pass emits keys at offset 0 with empty records
  // and reports progress.
  for (uint64_t b = 0; b <= blocks; ++b) {
    if (b < blocks) {
      const uint64_t packed = number(table + b * 2 * width_);
      const uint64_t plain = number(table + b * 2 * width_ + width_);
      window += unpack(at, packed, plain, "record block");
      at += packed;
    }
    const uint64_t windowEnd = windowStart + window.size();
    while (next < order.size()) {
      const uint64_t offset = keys[order[next]].offset;
      size_t group = next;
      while (group < order.size() && keys[order[group]].offset == offset) ++group;
      const uint64_t end = group < order.size() ? keys[order[group]].offset : total;
      // A record that runs past the bytes read so far waits for the next block. If block 1 holds
      // bytes 0–999 and a key at 900 is followed by one at 1200, it waits for block 2.
      if (end > windowEnd) break;
      headwords.clear();
      // Texts are moved out of keys; afterwards only the offsets are read.
      for (size_t i = next; i < group; ++i) headwords.push_back(std::move(keys[order[i]].text));
      // The record view points into window and is valid only during the call. headwords is passed
      // non-const, so f may edit it.
      f(headwords, std::string_view(window).substr(offset - windowStart, end - offset));
      next = group;
    }
    // Keeps bytes from the first pending record on, and empties the window when none is pending.
    const uint64_t keep = next < order.size() ? keys[order[next]].offset : windowEnd;
    window.erase(0, keep - windowStart);
    windowStart = keep;
    // Progress is counted in decompressed record bytes.
    sink.progress(windowEnd, total);
  }
}

// A resource name as the dictionary's files are named: "\img\cat.png" is
// "img/cat.png". Empty when the name leads out of the dictionary.
std::string resourceName(const std::string& key) {
  // Turns backslashes into slashes and drops one leading slash. It refuses a second leading slash,
  // an empty name, a NUL, or a drive prefix like "C:". It drops empty and "." parts and refuses
  // any "..". So "\\img\\.\\cat.png" gives "img/cat.png", while "a/../b" and "//x" give empty.
  std::string name = key;
  std::replace(name.begin(), name.end(), '\\', '/');
  if (startsWith(name, "/")) name.erase(0, 1);
  if (name.empty() || name[0] == '/' || name.find('\0') != std::string::npos ||
      (name.size() >= 2 && name[1] == ':')) {
    return {};
  }
  std::string out;
  size_t start = 0;
  while (start <= name.size()) {
    size_t slash = name.find('/', start);
    if (slash == std::string::npos) slash = name.size();
    const std::string part = name.substr(start, slash - start);
    if (part == "..") return {};
    if (!part.empty() && part != ".") {
      if (!out.empty()) out += '/';
      out += part;
    }
    start = slash + 1;
  }
  return out;
}

// The style sheet of the header: numbers, each followed by the text that opens and
// the text that closes its style, one a line.
std::map<std::string, std::pair<std::string, std::string>> styleSheet(const std::string& sheet) {
  // Splits on '\n' and removes a trailing '\r' from each line. It reads groups of three lines as
  // number, opening text and closing text, ignores an incomplete last group, and lets a later
  // duplicate number win. "1\n<b>\n</b>" maps "1" to ("<b>", "</b>").
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < sheet.size()) {
    size_t nl = sheet.find('\n', start);
    if (nl == std::string::npos) nl = sheet.size();
    std::string line = sheet.substr(start, nl - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = nl + 1;
  }
  std::map<std::string, std::pair<std::string, std::string>> styles;
  for (size_t i = 0; i + 2 < lines.size(); i += 3) {
    styles[collapseSpaces(lines[i])] = {lines[i + 1], lines[i + 2]};
  }
  return styles;
}

// A record's `N` marks replaced by their style around the text up to the next mark.
std::string applyStyles(std::string_view text,
                        const std::map<std::string, std::pair<std::string, std::string>>& styles) {
  // Each known mark closes the open style, if any, and opens its own. The last style closes at the
  // end of the text. For an unknown mark, only its first backtick is copied and the scan resumes
  // after it, so its closing backtick can start the next mark. With 1 as <b>…</b>, "`1`big`1`x"
  // gives "<b>big</b><b>x</b>".
  std::string out;
  const std::string* close = nullptr;
  size_t pos = 0;
  for (size_t tick; (tick = text.find('`', pos)) != std::string_view::npos;) {
    const size_t end = text.find('`', tick + 1);
    if (end == std::string_view::npos) break;
    auto it = styles.find(std::string(text.substr(tick + 1, end - tick - 1)));
    if (it == styles.end()) {
      out.append(text.substr(pos, tick + 1 - pos));
      pos = tick + 1;
      continue;
    }
    out.append(text.substr(pos, tick - pos));
    if (close) out += *close;
    out += it->second.first;
    close = &it->second.second;
    pos = end + 1;
  }
  out.append(text.substr(pos));
  if (close) out += *close;
  return out;
}

}  // namespace

// Opens the .mdx and takes the name and description from its header. Each record group is turned
// into an article through sink. The resource files are then read, and their files go to sink under
// their resource names. Any format error throws InputError and stops the read.
SourceMeta readMdict(const std::string& path, ArticleSink& sink, const ReadOptions& opt) {
  // NAME.mdx, or its NAME.mdd, or a file of another name with the resources of the
  // same name beside it.
  std::string base = path;
  std::string mdxPath = path;
  // Extensions are matched in any case: "Foo.MDD" gives base "Foo" and opens "Foo.mdx". For other
  // names, the path itself is read as the .mdx and resources are looked for at path + ".mdd".
  if (endsWith(asciiLower(base), ".mdx") || endsWith(asciiLower(base), ".mdd")) {
    base.resize(base.size() - 4);
    if (endsWith(asciiLower(path), ".mdd")) mdxPath = base + ".mdx";
  }
  MdictFile mdx(mdxPath, false, opt);
  SourceMeta meta;
  meta.format = "mdict";
  meta.name = collapseSpaces(htmlToText(mdx.attribute("Title")));
  // This exact text is treated as having no title, as the description's text is below.
  if (meta.name == "Title (No HTML code allowed)") meta.name.clear();
  meta.info = htmlToText(mdx.attribute("Description"));
  meta.description = collapseSpaces(meta.info);
  if (meta.description == "Description (HTML code allowed)") meta.description = meta.info = "";

  const auto styles = styleSheet(mdx.attribute("StyleSheet"));
  const size_t unit = mdx.decoder().unit();
  std::string html;
  uint64_t recordNo = 0;
  mdx.forEachRecord(sink, [&](std::vector<std::string>& headwords, std::string_view record) {
    ++recordNo;
    // Records end in a 0 character.
    while (record.size() >= unit &&
           record.substr(record.size() - unit) == std::string_view("\0\0", unit)) {
      // Removes every trailing 0 unit: a UTF-16 record ending in 00 00 00 00 loses both units.
      record.remove_suffix(unit);
    }
    // Uses the same repaired counter as key decoding, so meta.repairedBytes covers both.
    const std::string text = mdx.decoder()(record, "record " + num(recordNo), &mdx.repaired);
    // Keys that decode to empty text are removed; a record left with no keys is warned about and
    // skipped.
    headwords.erase(std::remove(headwords.begin(), headwords.end(), std::string()),
                    headwords.end());
    if (headwords.empty()) {
      sink.warning(mdxPath + ": record " + num(recordNo) + " has no key; left out");
      return;
    }
    // The target is the text after "@@@LINK=" up to the first line break, with spaces collapsed,
    // written as a single escaped link.
    if (startsWith(text, "@@@LINK=")) {
      std::string_view target = std::string_view(text).substr(8);
      target = target.substr(0, target.find_first_of("\r\n"));
      const std::string key = collapseSpaces(target);
      html = "<a class=\"ref\" href=\"" + referenceHref(key) + "\">";
      appendEscaped(html, key);
      html += "</a>";
    } else {
      // Styles are applied only when the header has a style sheet.
      html = linkEntries(styles.empty() ? text : applyStyles(text, styles));
    }
    sink.article(headwords, html);
  });
  // Repairs made while decoding resource names are not included.
  meta.repairedBytes = mdx.repaired;

  // The resources: NAME.mdd, then NAME.1.mdd, NAME.2.mdd, ... as long as they go on.
  for (int n = 0;; ++n) {
    // n = 0 tries NAME.mdd, and n ≥ 1 tries NAME.n.mdd. A missing NAME.mdd does not stop the
    // search, but the first missing numbered file does. With Foo.mdd absent and Foo.1.mdd and
    // Foo.2.mdd present, both are read.
    const std::string mddPath = base + (n == 0 ? std::string() : "." + std::to_string(n)) + ".mdd";
    if (!fileExists(mddPath)) {
      if (n == 0) continue;
      break;
    }
    // Each resource file uses its own header's encoding, UTF-16 when none is given.
    MdictFile mdd(mddPath, true, opt);
    mdd.forEachRecord(sink, [&](std::vector<std::string>& names, std::string_view bytes) {
      // Every name of a record gets the same bytes; a single bad name throws and ends the whole
      // read.
      for (const std::string& key : names) {
        const std::string name = resourceName(key);
        if (name.empty()) {
          throw InputError(mddPath, "",
                           "resource name \"" + key + "\" leads out of the dictionary's folder");
        }
        sink.resource(name, bytes);
      }
    });
  }
  return meta;
}

}  // namespace idxc
