/*
 * Builds MDict .mdx and .mdd files in memory. write emits a UTF-16LE XML header framed by its
 * length and Adler-32, then a keyword section (counts, key block index, key blocks), then a record
 * section (counts, a table of packed and plain sizes, record blocks). packBlock frames every block
 * with its compression type and a checksum of the plain bytes. encode converts text through iconv,
 * and version 2 indexes are zlib-packed and optionally enciphered. Some Options falsify counts,
 * sizes or offsets, and Layout returns section offsets so callers can damage chosen bytes.
 * sampleArticles, sampleResources and variants supply fixed content and option sets.
 */
#include "tools/idxc/tests/mdictwriter.h"

#include <iconv.h>
#include <lzo/lzo1x.h>
#include <zlib.h>

#include <stdexcept>

#include "tools/idxc/ripemd128.h"

namespace mdictwriter {
namespace {

// Keeps the low `bytes` bytes of v, most significant first: be(0x0102, 4) gives 00 00 01 02.
// Higher bits are dropped.
std::string be(uint64_t v, int bytes) {
  std::string s(bytes, '\0');
  for (int i = bytes - 1; i >= 0; --i, v >>= 8) s[i] = static_cast<char>(v & 0xFF);
  return s;
}

std::string le32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

// zlib's Adler-32, starting from the initial value adler32 returns for no data.
uint32_t adler(const std::string& s) {
  return static_cast<uint32_t>(
      adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(s.data()), s.size()));
}

// Newlines and carriage returns become numeric references, so a multi-line style sheet survives
// inside an attribute.
std::string xmlEscape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\n':
        out += "&#10;";
        break;
      case '\r':
        out += "&#13;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Enciphers the body of a key block index as the reader deciphers it: each byte is
// the nibble swap of plain ^ previous cipher byte ^ its position ^ the key.
std::string encipher(const std::string& block) {
  // The key comes from bytes 4 to 7 of the packed block, its checksum, followed by four fixed
  // bytes.
  std::string seed = block.substr(4, 4) + std::string("\x95\x36\x00\x00", 4);
  const auto key = idxc::ripemd128(seed);
  // The type and checksum stay plain because the reader needs them to derive the key.
  std::string out = block.substr(0, 8);
  uint8_t previous = 0x36;
  for (size_t i = 8; i < block.size(); ++i) {
    const size_t k = i - 8;
    const auto t = static_cast<uint8_t>(static_cast<uint8_t>(block[i]) ^ previous ^
                                        static_cast<uint8_t>(k) ^ key[k % 16]);
    // Swaps the two nibbles: 0xA5 becomes 0x5A.
    const auto c = static_cast<uint8_t>((t >> 4) | (t << 4));
    out += static_cast<char>(c);
    previous = c;
  }
  return out;
}

}  // namespace

// UTF-8 input is returned unchanged. For other encodings the output buffer of four times the input
// plus 8 bytes is trimmed to what iconv wrote, and a missing converter or unconvertible text
// throws.
std::string encode(const std::string& utf8, const std::string& encoding) {
  if (encoding == "UTF-8") return utf8;
  iconv_t cd = iconv_open(encoding.c_str(), "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no encoding " + encoding);
  std::string out(utf8.size() * 4 + 8, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size();
  char* o = out.data();
  size_t oLeft = out.size();
  const size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1)) throw std::runtime_error("cannot encode in " + encoding);
  out.resize(out.size() - oLeft);
  return out;
}

// Compression 0 stores the block, 1 uses LZO1X-1 and any other value zlib at level 6. A stored
// "ab" gives 4 + 4 + 2 = 10 bytes.
std::string packBlock(const std::string& plain, int compression) {
  std::string data;
  if (compression == 0) {
    data = plain;
  } else if (compression == 1) {
    if (lzo_init() != LZO_E_OK) throw std::runtime_error("lzo_init");
    std::string work(LZO1X_1_MEM_COMPRESS, '\0');
    // The output buffer allows for LZO's growth on data that does not compress.
    data.resize(plain.size() + plain.size() / 16 + 64 + 3);
    lzo_uint len = data.size();
    lzo1x_1_compress(reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
                     reinterpret_cast<unsigned char*>(data.data()), &len, work.data());
    data.resize(len);
  } else {
    uLongf len = compressBound(plain.size());
    data.resize(len);
    compress2(reinterpret_cast<Bytef*>(data.data()), &len,
              reinterpret_cast<const Bytef*>(plain.data()), plain.size(), 6);
    data.resize(len);
  }
  return le32(static_cast<uint32_t>(compression)) + be(adler(plain), 4) + data;
}

std::string write(const std::vector<Entry>& entries, const Options& opt, Layout* layout) {
  // Only the first character of the version counts: "1.2" writes 4-byte numbers, "2.0" and "3.0"
  // write 8-byte numbers.
  const bool v2 = opt.version[0] >= '2';
  const int width = v2 ? 8 : 4;
  // UTF-16 is little-endian and without a byte-order mark.
  const std::string encoding =
      opt.resources || opt.encoding == "UTF-16" ? "UTF-16LE" : opt.encoding;
  // Wide encodings end each string with two zero bytes and count index lengths in 2-byte units.
  const bool wide = encoding.rfind("UTF-16", 0) == 0;
  const std::string zero = wide ? std::string(2, '\0') : std::string(1, '\0');
  auto num = [&](uint64_t v) { return be(v, width); };

  std::string xml = std::string(opt.resources ? "<Library_Data" : "<Dictionary") +
                    " GeneratedByEngineVersion=\"" + opt.version + "\" RequiredEngineVersion=\"" +
                    opt.version + "\" Encrypted=\"" +
                    (opt.encrypted.empty() ? (opt.encipherIndex ? "2" : "0") : opt.encrypted) +
                    "\" Encoding=\"" + (opt.resources ? "" : opt.encoding) +
                    "\" Format=\"Html\" CreationDate=\"2026-12-17\" Compact=\"No\" Compat=\"No\" "
                    "KeyCaseSensitive=\"No\" Description=\"" +
                    xmlEscape(opt.description) + "\" Title=\"" + xmlEscape(opt.title) +
                    "\" DataSourceFormat=\"106\" StyleSheet=\"" + xmlEscape(opt.styleSheet) +
                    "\"/>\r\n";
  // The header is always UTF-16LE plus a 2-byte terminator. Its length is big-endian and 4 bytes
  // even in version 1, and its Adler-32 is little-endian.
  const std::string header = encode(xml, "UTF-16LE") + std::string(2, '\0');
  std::string out = be(header.size(), 4) + header + le32(adler(header));

  // The records and each key's offset in them.
  std::vector<std::string> records;
  std::vector<uint64_t> offsets;
  uint64_t offset = 0;
  for (const Entry& e : entries) {
    // Resource bytes are stored raw without a terminator, while articles are encoded and
    // terminated. Offsets accumulate: the records "first article" and "second article" start at 0
    // and 14.
    std::string r = opt.resources ? e.record : encode(e.record, encoding) + zero;
    offsets.push_back(offset);
    offset += r.size();
    records.push_back(std::move(r));
  }
  // Points only the last key past its record.
  if (opt.keyOffsetOverride && !offsets.empty()) offsets.back() = opt.keyOffsetOverride;

  // Key blocks and their index.
  std::string index, keyBlocks;
  size_t blockCount = 0;
  for (size_t first = 0; first < entries.size(); first += opt.keysPerBlock) {
    const size_t last = std::min(entries.size(), first + opt.keysPerBlock);
    std::string plain;
    for (size_t i = first; i < last; ++i) {
      plain += num(offsets[i]) + encode(entries[i].key, encoding) + zero;
    }
    const std::string packed = packBlock(plain, opt.compression);
    keyBlocks += packed;
    index += num(last - first);
    // Each block's index entry gives its key count and its first and last keys. Version 2 uses a
    // 2-byte length plus a terminator, version 1 a 1-byte length and none. Then come the packed
    // and plain sizes.
    for (size_t i : {first, last - 1}) {
      const std::string text = encode(entries[i].key, encoding);
      const size_t chars = text.size() / zero.size();
      index += v2 ? be(chars, 2) + text + zero : be(chars, 1) + text;
    }
    index += num(packed.size()) + num(plain.size());
    ++blockCount;
  }
  // The version 2 index is always zlib-packed whatever opt.compression is, and is enciphered only
  // after packing. Version 1 stores it plain.
  std::string packedIndex = index;
  if (v2) {
    packedIndex = packBlock(index, 2);
    if (opt.encipherIndex) packedIndex = encipher(packedIndex);
  }
  Layout l;
  l.keywordSection = out.size();
  const uint64_t keyCount = entries.size() + opt.keyCountDelta;
  // Version 2 writes five numbers, including the unpacked index size, followed by the Adler-32 of
  // those numbers. Version 1 writes four numbers and no checksum.
  if (v2) {
    const std::string counts = num(blockCount) + num(keyCount) + num(index.size()) +
                               num(packedIndex.size()) + num(keyBlocks.size());
    out += counts + be(adler(counts), 4);
  } else {
    out += num(blockCount) + num(keyCount) + num(packedIndex.size()) + num(keyBlocks.size());
  }
  // Each Layout offset is taken just before its part is appended.
  l.keyBlockIndex = out.size();
  out += packedIndex;
  l.keyBlocks = out.size();
  out += keyBlocks;

  // Record blocks.
  std::string table, recordBlocks;
  size_t recordBlockCount = 0;
  for (size_t first = 0; first < records.size(); first += opt.recordsPerBlock) {
    const size_t last = std::min(records.size(), first + opt.recordsPerBlock);
    std::string plain;
    for (size_t i = first; i < last; ++i) plain += records[i];
    const std::string packed = packBlock(plain, opt.compression);
    recordBlocks += packed;
    // Only block 0's declared plain size is skewed by recordSizeDelta.
    table +=
        num(packed.size()) + num(plain.size() + (recordBlockCount == 0 ? opt.recordSizeDelta : 0));
    ++recordBlockCount;
  }
  l.recordSection = out.size();
  // The record section starts with the block count, record count, table size and total record
  // block size, all of the version's width.
  out += num(recordBlockCount) + num(entries.size()) + num(table.size()) + num(recordBlocks.size());
  l.recordTable = out.size();
  out += table;
  l.recordBlocks = out.size();
  out += recordBlocks;
  if (layout) *layout = l;
  return out;
}

}  // namespace mdictwriter

namespace mdictwriter {

std::vector<Entry> sampleArticles(bool styled) {
  std::vector<Entry> e = {
      {"apple",
       "<b>apple</b> a fruit, see <a href=\"entry://pear\">pear</a> and "
       "<a href=\"entry://Sweet &amp; sour#top\">sweet</a> <img src=\"img/cat.png\">"},
      {"pear",
       "<link rel=\"stylesheet\" href=\"s.css\">груша <a href=\"sound://pear.spx\">say</a> "
       "<a href=\"entry://#top\">top</a>"},
      {"fruit", "@@@LINK=apple"},
      {"苹果", "<i>píng guǒ</i>"},
      {"Sweet & sour", "two tastes\r\nin one"},
  };
  if (styled) e.push_back({"styled", "`1`big`2`small"});
  return e;
}

std::vector<Entry> sampleResources() {
  return {{"\\img\\cat.png", std::string("\x89PNG\r\n\x1a\n\0\0cat", 13)},
          {"\\pear.spx", "Speex sound"},
          {"\\s.css", "b { color: red }"}};
}

// The loops give six variants: two versions times three compressions, named from "slz"[c] as in
// "v2.0-s" or "v1.2-z". Only these six carry a description.
std::vector<Variant> variants() {
  std::vector<Variant> v;
  for (const char* version : {"2.0", "1.2"}) {
    for (int c : {0, 1, 2}) {
      Options o;
      o.version = version;
      o.compression = c;
      o.description = "A <b>test</b> dictionary<br>in two lines &amp; more";
      v.push_back({std::string("v") + version + "-" + "slz"[c], o});
    }
  }
  Options o;
  o.encipherIndex = true;
  v.push_back({"enciphered", o});
  // o still has encipherIndex set, so this variant is enciphered as well.
  o.compression = 1;
  o.encoding = "UTF-16";
  v.push_back({"enciphered-utf16-lzo", o});
  o = Options();
  o.encoding = "GBK";
  o.compression = 1;
  v.push_back({"gbk", o});
  o = Options();
  o.styleSheet = "1\n<b>\n</b>\n2\n<i>\n</i>";
  // Splits the six sample entries into two key blocks and two record blocks.
  o.keysPerBlock = 3;
  o.recordsPerBlock = 4;
  v.push_back({"stylesheet", o});
  return v;
}

}  // namespace mdictwriter
