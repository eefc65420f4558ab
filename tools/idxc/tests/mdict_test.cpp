// MDict dictionaries: files the test writer makes in every variant, read by the reader
// with a sink that records what it is handed, and compiled by idxc and read back
// through Keyscan.so; damaged and hostile files refused with their cause.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <zlib.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "client/resources.h"
#include "testsupport.h"
#include "tools/idxc/ripemd128.h"
#include "tools/idxc/source.h"
#include "tools/idxc/tests/mdictwriter.h"
#include "vellum/keyscan.h"

namespace fs = std::filesystem;
using testsupport::binDir;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

// Records what a reader hands over so it can be compared with map literals. The boolean from
// emplace fails the test when a headword or resource name arrives twice.
class Recorder : public idxc::ArticleSink {
 public:
  std::map<std::string, std::string> articles;  // headword -> HTML
  std::map<std::string, std::string> resources;
  std::vector<std::string> warnings;

  void article(const std::vector<std::string>& headwords, std::string_view html) override {
    for (const auto& h : headwords) {
      // Every headword of one article maps to the same HTML.
      EXPECT_TRUE(articles.emplace(h, html).second) << "twice: " << h;
    }
  }
  void resource(const std::string& name, std::string_view bytes) override {
    EXPECT_TRUE(resources.emplace(name, bytes).second) << "twice: " << name;
  }
  void warning(const std::string& text) override { warnings.push_back(text); }
};

// What the reader should make of the sample's articles.
std::map<std::string, std::string> expectedArticles(bool styled) {
  std::map<std::string, std::string> m = {
      {"apple",
       "<b>apple</b> a fruit, see <a href=\"vlref:pear\">pear</a> and "
       "<a href=\"vlref:Sweet%20%26%20sour\">sweet</a> <img src=\"img/cat.png\">"},
      {"pear",
       "<link rel=\"stylesheet\" href=\"s.css\">груша <a href=\"sound://pear.spx\">say</a> "
       "<a href=\"#top\">top</a>"},
      {"fruit", "<a class=\"ref\" href=\"vlref:apple\">apple</a>"},
      {"苹果", "<i>píng guǒ</i>"},
      {"Sweet & sour", "two tastes\r\nin one"},
  };
  // The styled record "`1`big`2`small" is expanded with the variant's style sheet, whose style 1
  // is <b>…</b> and style 2 is <i>…</i>.
  if (styled) m["styled"] = "<b>big</b><i>small</i>";
  return m;
}

// Two lower-case hex digits per byte, high nibble first, so byte 0xc1 gives "c1".
std::string hex(const std::array<uint8_t, 16>& d) {
  std::string s;
  for (uint8_t b : d) {
    static const char* digits = "0123456789abcdef";
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s;
}

TEST(IdxcMdictCipher, DigestOfTheKeyIndexKey) {
  // The published test vectors of the digest.
  EXPECT_EQ(hex(idxc::ripemd128("")), "cdf26213a150dc3ecb610f18f6b38b46");
  EXPECT_EQ(hex(idxc::ripemd128("abc")), "c14a12199c66e4ba84636b0f69144c77");
  EXPECT_EQ(hex(idxc::ripemd128(std::string(1000000, 'a'))), "4a7f5723f954eba1216c9d8f6320431f");
  EXPECT_EQ(hex(idxc::ripemd128("12345678901234567890123456789012345678901234567890123456789012"
                                "345678901234567890")),
            "3f45ef194732c2dbb2c4a2c769795fa3");
}

// readMdict is given only d.mdx, yet the expected resources come from d.mdd beside it. Their
// leading backslash is dropped and the other backslashes become slashes, so "\img\cat.png" becomes
// "img/cat.png".
TEST(IdxcMdictReader, EveryVersionCompressionCipherAndEncoding) {
  for (const auto& v : mdictwriter::variants()) {
    SCOPED_TRACE(v.name);
    TempDir dir;
    const bool styled = !v.options.styleSheet.empty();
    writeFile(dir / "d.mdx", mdictwriter::write(mdictwriter::sampleArticles(styled), v.options));
    mdictwriter::Options res = v.options;
    res.resources = true;
    writeFile(dir / "d.mdd", mdictwriter::write(mdictwriter::sampleResources(), res));
    Recorder sink;
    idxc::SourceMeta meta;
    ASSERT_NO_THROW(meta = idxc::readMdict((dir / "d.mdx").string(), sink, {}));
    EXPECT_EQ(sink.articles, expectedArticles(styled));
    EXPECT_EQ(sink.resources, (std::map<std::string, std::string>{
                                  {"img/cat.png", std::string("\x89PNG\r\n\x1a\n\0\0cat", 13)},
                                  {"pear.spx", "Speex sound"},
                                  {"s.css", "b { color: red }"}}));
    EXPECT_TRUE(sink.warnings.empty());
    EXPECT_EQ(meta.format, "mdict");
    EXPECT_EQ(meta.name, "Test MDict");
    // The description "A <b>test</b> dictionary<br>in two lines &amp; more" is expected back with
    // its tags removed, <br> turned into a space and &amp; decoded.
    EXPECT_EQ(meta.description,
              v.options.description.empty() ? "" : "A test dictionary in two lines & more");
    EXPECT_EQ(meta.repairedBytes, 0u);
  }
}

// d.mdd, d.1.mdd and d.2.mdd are read, but d.4.mdd is not, because no d.3.mdd precedes it. Names
// lose "." segments and a leading slash or backslash: "\sub\.\two.wav" becomes "sub/two.wav". A
// name with no separator, such as "four", stays as it is.
TEST(IdxcMdictReader, ResourcesOfEveryNumberedFileAndTheirNames) {
  TempDir dir;
  writeFile(dir / "d.mdx", mdictwriter::write({{"a", "b"}}, {}));
  mdictwriter::Options res;
  res.resources = true;
  writeFile(dir / "d.mdd", mdictwriter::write({{"\\one.png", "1"}}, res));
  writeFile(dir / "d.1.mdd", mdictwriter::write({{"\\sub\\.\\two.wav", "2"}}, res));
  writeFile(dir / "d.2.mdd", mdictwriter::write({{"/three.css", "3"}, {"four", "4"}}, res));
  writeFile(dir / "d.4.mdd", mdictwriter::write({{"\\not-read", "5"}}, res));
  Recorder sink;
  idxc::readMdict((dir / "d.mdx").string(), sink, {});
  EXPECT_EQ(sink.resources,
            (std::map<std::string, std::string>{
                {"one.png", "1"}, {"sub/two.wav", "2"}, {"three.css", "3"}, {"four", "4"}}));
}

// An index opened through Keyscan.so.
class Index {
 public:
  // A handle of 0 means the library did not load or the index did not open. The destructor closes
  // only a non-zero handle.
  explicit Index(const fs::path& file) {
    EXPECT_TRUE(lib.loaded()) << lib.error();
    if (lib.loaded()) handle_ = openIndex(file.c_str());
    EXPECT_NE(handle_, 0) << file;
  }
  ~Index() {
    if (handle_) id_closeIndex(handle_);
  }
  // With metadata set, returns the texts of records whose searchIndex is 0; otherwise returns the
  // others. Each text is copied out before the list is freed.
  std::vector<std::string> texts(const std::string& key, bool metadata = false) {
    std::vector<std::string> out;
    IndexRecord* list = id_readByKey(handle_, key.c_str());
    for (const IndexRecord* r = list; r; r = r->next) {
      if ((r->searchIndex == 0) == metadata) out.emplace_back(r->text, size_t(r->length));
    }
    freeIndexRecords(list);
    return out;
  }

 private:
  // Declared first, so it is constructed before the bound functions that follow it.
  testsupport::Library lib{binDir() / "Keyscan.so"};
  TESTSUPPORT_BIND(openIndex);
  TESTSUPPORT_BIND(id_closeIndex);
  TESTSUPPORT_BIND(id_readByKey);
  int handle_ = 0;
};

struct RunResult {
  int status = -1;
  std::string output;
};

// Runs the idxc binary through the shell with each argument in single quotes and stderr merged
// into output. The status stays -1 when popen fails or the process did not exit normally.
RunResult idxc(const std::vector<std::string>& args) {
  std::string cmd = "'" + (binDir() / "idxc").string() + "'";
  for (const auto& a : args) cmd += " '" + a + "'";
  cmd += " 2>&1";
  RunResult r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  const int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

TEST(IdxcMdict, HeadwordsArticlesReferencesAndMetadata) {
  // Covers an enciphered UTF-16 LZO file, a version 1.2 zlib file and a GBK file.
  for (const char* variant : {"enciphered-utf16-lzo", "v1.2-z", "gbk"}) {
    SCOPED_TRACE(variant);
    mdictwriter::Options opt;
    for (const auto& v : mdictwriter::variants()) {
      if (v.name == variant) opt = v.options;
    }
    TempDir dir;
    writeFile(dir / "sample.mdx", mdictwriter::write(mdictwriter::sampleArticles(false), opt));
    RunResult r = idxc({(dir / "sample.mdx").string(), "-o", (dir / "out.idx").string()});
    ASSERT_EQ(r.status, 0) << r.output;
    Index idx(dir / "out.idx");
    for (const auto& [key, html] : expectedArticles(false)) {
      // The index's keys are folded to lower case, as the programs look them up.
      std::string folded = key;
      // std::tolower in the default C locale changes only ASCII letters, so "Sweet & sour" is
      // looked up as "sweet & sour" and "苹果" as written.
      for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      EXPECT_EQ(idx.texts(folded), std::vector<std::string>{html}) << key;
    }
    EXPECT_EQ(idx.texts("_METADATA.INFO.DictionaryName", true),
              std::vector<std::string>{"Test MDict"});
    // Without a description, as in the enciphered and GBK variants, DictionaryInfo falls back to
    // the title.
    EXPECT_EQ(idx.texts("_METADATA.INFO.DictionaryInfo", true),
              std::vector<std::string>{opt.description.empty()
                                           ? "Test MDict"
                                           : "A test dictionary in two lines & more"});
    EXPECT_EQ(idx.texts("_METADATA.SOURCES.0.SourceFormat", true),
              std::vector<std::string>{"mdict"});
  }
}

// x.mdx and x.mdd are recognised by extension and "renamed" by its content. Compiling x.mdd still
// yields the article, taken from x.mdx beside it. All three runs write the same out.idx and
// out.res, and "renamed" runs last.
TEST(IdxcMdict, FoundByItsNameOrItsHeader) {
  TempDir dir;
  writeFile(dir / "x.mdx", mdictwriter::write({{"key", "the article"}}, {}));
  mdictwriter::Options res;
  res.resources = true;
  writeFile(dir / "x.mdd", mdictwriter::write({{"\\a.png", "png"}}, res));
  fs::copy_file(dir / "x.mdx", dir / "renamed");
  for (const char* input : {"x.mdx", "x.mdd", "renamed"}) {
    SCOPED_TRACE(input);
    RunResult r = idxc({(dir / input).string(), "-o", (dir / "out.idx").string()});
    ASSERT_EQ(r.status, 0) << r.output;
    Index idx(dir / "out.idx");
    EXPECT_EQ(idx.texts("key"), std::vector<std::string>{"the article"});
    EXPECT_EQ(idx.texts("_METADATA.SOURCES.0.SourceFormat", true),
              std::vector<std::string>{"mdict"});
    // The .mdd beside x.mdx lands in the resource file beside the index; "renamed" has
    // none beside it, and an old resource file goes.
    std::string error;
    auto kept = resources::TResourceFile::open((dir / "out.res").string(), &error);
    std::string_view bytes;
    if (std::string(input) == "renamed") {
      EXPECT_FALSE(fs::exists(dir / "out.res"));
    } else {
      ASSERT_TRUE(kept) << error;
      ASSERT_TRUE(kept->find("a.png", &bytes));
      EXPECT_EQ(bytes, "png");
    }
  }
}

// Sets the 8-byte big-endian number at pos.
void patch64(std::string& s, size_t pos, uint64_t v) {
  // Writes the low byte at pos + 7, moving toward pos as v shifts right.
  for (int i = 7; i >= 0; --i, v >>= 8) s[pos + i] = static_cast<char>(v & 0xFF);
}

TEST(IdxcMdict, DamagedAndHostileFilesAreRefusedWithTheirCause) {
  using mdictwriter::Entry;
  using mdictwriter::Options;
  const std::vector<Entry> two = {{"a", "first article"}, {"b", "second article"}};
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    std::vector<std::string> expected;  // parts of the message
  };
  // Builds a case that writes d.mdx, optionally damaged in place, with the Layout giving the
  // offsets of its sections.
  auto mdx = [](std::vector<Entry> entries, Options o,
                std::function<void(std::string&, const mdictwriter::Layout&)> damage = {}) {
    return [=](const fs::path& d) {
      mdictwriter::Layout l;
      std::string bytes = mdictwriter::write(entries, o, &l);
      if (damage) damage(bytes, l);
      writeFile(d / "d.mdx", bytes);
    };
  };
  // A valid d.mdx with a d.mdd holding one good resource name and the one under test.
  auto mddNamed = [&](const std::string& name) {
    return [=](const fs::path& d) {
      writeFile(d / "d.mdx", mdictwriter::write(two, {}));
      Options o;
      o.resources = true;
      writeFile(d / "d.mdd", mdictwriter::write({{"\\ok.png", "x"}, {name, "y"}}, o));
    };
  };
  Options keyed;
  keyed.encrypted = "1";
  Options v3;
  v3.version = "3.0";
  Options manyKeys;
  // The header then claims 2 + 1000000000 = 1000000002 keys while the key blocks hold 2.
  manyKeys.keyCountDelta = 1000000000;
  Options bigger, smaller, stored, lzo;
  // The delta changes only the declared plain size of record block 0. The two records take 13 + 1
  // and 14 + 1 = 29 bytes, so "bigger" declares 34.
  bigger.recordSizeDelta = 5;
  smaller.recordSizeDelta = -5;
  lzo.compression = 1;
  lzo.recordSizeDelta = -3;
  stored.compression = 0;
  Options farKey;
  // The last key's record offset becomes 1 << 20 = 1048576.
  farKey.keyOffsetOverride = 1u << 20;
  Options bomb;
  // One record per block puts the 80 MiB run of zeros in a block of its own, which zlib packs
  // small while its declared size is huge.
  bomb.recordsPerBlock = 1;
  // "compressed size past the file" overwrites the first number of the record table, block 0's
  // packed size. "stored block damaged" flips a bit at offset 9 of the record blocks, past the
  // 4-byte type and 4-byte checksum. "header damaged" flips a byte inside the header XML.
  const std::vector<Case> cases = {
      {"registration key", mdx(two, keyed), {"d.mdx: offset 4:", "registration key"}},
      {"version 3", mdx(two, v3), {"d.mdx: offset 4:", "version 3.0 is not supported"}},
      {"not an MDict file",
       [](const fs::path& d) { writeFile(d / "d.mdx", std::string("\0\0\0\4<a/>", 8)); },
       {"d.mdx: offset", "cut short"}},
      {"truncated in the record blocks",
       mdx(two, {}, [](std::string& s, const auto&) { s.resize(s.size() - 10); }),
       {"d.mdx: offset", "record blocks cut short"}},
      {"truncated in the key blocks",
       mdx(two, {}, [](std::string& s, const auto& l) { s.resize(l.keyBlocks + 3); }),
       {"d.mdx: offset", "cut short"}},
      {"compressed size past the file",
       mdx(two, {},
           [](std::string& s, const auto& l) { patch64(s, l.recordTable, uint64_t{1} << 40); }),
       {"d.mdx: offset", "record block 0 of 1099511627776 bytes passes the end"}},
      {"decompressed size larger than said",
       mdx(two, smaller),
       {"d.mdx: offset", "decompresses to more than the"}},
      {"decompressed size smaller than said",
       mdx(two, bigger),
       {"d.mdx: offset", "decompresses to 29 bytes, its index says 34"}},
      {"LZO decompressed size a lie", mdx(two, lzo), {"d.mdx: offset", "more than the"}},
      {"key count past the data",
       mdx(two, manyKeys),
       {"d.mdx: offset", "says 1000000002 keys, its key blocks 2"}},
      {"key offset past the records",
       mdx(two, farKey),
       {"d.mdx: offset", "points at record offset 1048576, past the"}},
      {"stored block damaged",
       mdx(two, stored, [](std::string& s, const auto& l) { s[l.recordBlocks + 9] ^= 1; }),
       {"d.mdx: offset", "record block checksum mismatch"}},
      {"header damaged",
       mdx(two, {}, [](std::string& s, const auto&) { s[10] ^= 1; }),
       {"d.mdx: offset", "header checksum mismatch"}},
      {"zlib bomb",
       mdx({{"a", std::string(80 << 20, '\0')}, {"b", "x"}}, bomb),
       {"d.mdx: offset", "record blocks say they decompress to more than", "--max-expansion"}},
      {"resource name with ..",
       mddNamed("\\..\\evil.png"),
       {"d.mdd:", "\"\\..\\evil.png\" leads out of the dictionary"}},
      {"absolute resource name", mddNamed("\\\\etc\\passwd"), {"d.mdd:", "leads out"}},
      {"resource name with a drive", mddNamed("C:\\x.png"), {"d.mdd:", "leads out"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // Every case gets a fresh folder, so no file from an earlier case is left lying around.
    c.make(dir.path());
    RunResult r = idxc({(dir / "d.mdx").string(), "-o", (dir / "out.idx").string()});
    EXPECT_NE(r.status, 0) << r.output;
    for (const auto& part : c.expected) {
      EXPECT_NE(r.output.find(part), std::string::npos) << part << "\n" << r.output;
    }
    // A refused input must leave no index behind.
    EXPECT_FALSE(fs::exists(dir / "out.idx"));
  }
}

}  // namespace
