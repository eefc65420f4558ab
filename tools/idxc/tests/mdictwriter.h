// Writes small MDict files (.mdx articles, .mdd resources) for the tests, in every
// version, compression and cipher the reader takes, and with the damage the tests
// need laid in before the checksums are computed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mdictwriter {

struct Entry {
  std::string key;     // UTF-8 (written in the file's encoding)
  std::string record;  // .mdx: UTF-8 text; .mdd: the file's bytes as they are
};

struct Options {
  bool resources = false;       // an .mdd: keys in UTF-16LE, records as they are
  std::string version = "2.0";  // "1.2" writes 32-bit numbers
  int compression = 2;          // 0 stored, 1 LZO, 2 zlib
  bool encipherIndex = false;   // the key block index enciphered (Encrypted="2")
  std::string encrypted;        // the Encrypted attribute as given, when not empty
  std::string encoding = "UTF-8";
  std::string title = "Test MDict";
  std::string description;
  std::string styleSheet;
  size_t keysPerBlock = 2;
  size_t recordsPerBlock = 2;
  // Damage, written with consistent checksums.
  int64_t keyCountDelta = 0;       // to the key count of the keyword section
  int64_t recordSizeDelta = 0;     // to the decompressed size of record block 0
  uint64_t keyOffsetOverride = 0;  // when not 0: the record offset of the last key
};

// Where the parts of a written file begin.
struct Layout {
  size_t keywordSection = 0;
  size_t keyBlockIndex = 0;
  size_t keyBlocks = 0;
  size_t recordSection = 0;
  size_t recordTable = 0;
  size_t recordBlocks = 0;
};

std::string write(const std::vector<Entry>& entries, const Options& opt, Layout* layout = nullptr);

// UTF-8 text in an iconv encoding ("UTF-16LE", "GB18030", "windows-1251", ...).
std::string encode(const std::string& utf8, const std::string& encoding);

// A block as the files hold it: type, checksum, data compressed with compression.
std::string packBlock(const std::string& plain, int compression);

}  // namespace mdictwriter

namespace mdictwriter {

// The sample dictionary the tests write in every variant: articles with references,
// a redirection, pictures and sounds, text in several scripts.
std::vector<Entry> sampleArticles(bool styled);
// Its resources, under the names the .mdd gives them.
std::vector<Entry> sampleResources();

struct Variant {
  std::string name;
  Options options;
};
// Every version, compression, cipher and encoding the reader takes.
std::vector<Variant> variants();

}  // namespace mdictwriter
