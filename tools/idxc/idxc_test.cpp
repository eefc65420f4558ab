// idxc as a user runs it: the program on small dictionaries of every input format,
// its output read back through Keyscan.so and Reader.so as the programs load them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "client/resources.h"
#include "testsupport.h"
#include "vellum/keyscan.h"
#include "vellum/reader.h"

namespace fs = std::filesystem;
using testsupport::binDir;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

// The outcome of one idxc run. status stays -1 when the pipe could not be opened or the program
// did not end through exit (a signal, for example), so a test that expects 0 or 1 fails on either.
struct RunResult {
  int status = -1;
  std::string output;  // stdout and stderr
};

// Wraps s in single quotes for /bin/sh, which takes everything between them literally; each quote
// inside becomes '\'' (close, escaped quote, reopen). Example: it's becomes 'it'\''s'.
std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'') {
      q += "'\\''";
    } else {
      q += c;
    }
  }
  return q + "'";
}

// Runs the built idxc with args through popen, so under sh -c: each argument is quoted, and 2>&1
// sends stderr into the same pipe, which puts warnings, errors and the summary into one string in
// the order they were written.
RunResult idxc(const std::vector<std::string>& args) {
  std::string cmd = quote((binDir() / "idxc").string());
  for (const auto& a : args) cmd += " " + quote(a);
  cmd += " 2>&1";
  RunResult r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  const int st = pclose(p);
  // WIFEXITED is false when the child was killed by a signal, which maps to -1 rather than to a
  // status a test could mistake for success.
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

// Compresses data as one gzip member: windowBits 16 + MAX_WBITS asks deflate for the gzip header
// and trailer instead of the zlib wrapper. The result has no dictzip chunk index, so a .dz written
// from it is read whole, as plain gzip.
std::string gzip(const std::string& data) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // A margin over deflateBound, so that one deflate call with Z_FINISH has room for everything and
  // returns Z_STREAM_END instead of Z_OK.
  std::string out(deflateBound(&z, data.size()) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  // total_out is the number of bytes deflate wrote; the rest of the buffer is cut off.
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// dictd's base-64 numbers.
std::string b64(uint64_t v) {
  // Digits are put in front, so the most significant comes first. Example: 100 = 1*64 + 36 gives
  // digits[1] 'B' then digits[36] 'k', "Bk". The do-while runs once for 0, which gives "A".
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string s;
  do {
    s.insert(s.begin(), digits[v % 64]);
    v /= 64;
  } while (v);
  return s;
}

// Big-endian, most significant byte first, as StarDict's .idx and .syn numbers and PNG chunk
// lengths are written. Example: be32(3) is three zero bytes, then 0x03.
std::string be32(uint32_t v) {
  return {char(v >> 24), char((v >> 16) & 0xFF), char((v >> 8) & 0xFF), char(v & 0xFF)};
}
// The high 32 bits first, then the low ones, so the eight bytes are big-endian too.
std::string be64(uint64_t v) { return be32(uint32_t(v >> 32)) + be32(uint32_t(v)); }

// Counts occurrences of needle in hay; the search resumes one byte after each match, so
// overlapping matches count too. Used to check that a body shared by several keys is stored once
// in the index file.
int count(const std::string& hay, const std::string& needle) {
  int n = 0;
  for (size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1)) ++n;
  return n;
}

// One record copied out of Keyscan's list. searchIndex is 0 for metadata, 1 for the ordinary
// entries and 2 for full text (see use); source is the number of the input the record came from,
// in command-line order; key and text are empty where Keyscan gave a null pointer.
struct Rec {
  int searchIndex;
  int source;
  std::string key;
  std::string text;
};

// An index opened through Keyscan.so.
class Index {
 public:
  // Each Index loads Keyscan.so through its own Library member. The file-mapping setting is made
  // before openIndex, so it applies to this open; mapped = false lets a test read the same index
  // both ways.
  explicit Index(const fs::path& file, bool mapped = true) {
    if (!lib.loaded()) {
      ADD_FAILURE() << lib.error();
      return;
    }
    setInt("Keyscan.fileMappingReader", mapped ? 1 : 0);
    handle_ = openIndex(file.c_str());
    // A handle of 0 means the open failed; it is also what the destructor checks before closing.
    EXPECT_NE(handle_, 0) << file;
  }
  ~Index() {
    if (handle_) id_closeIndex(handle_);
  }

  // Only the ordinary entries (1), only the full-text entries (2), or the metadata (0).
  void use(int searchIndex) {
    // Both search indexes are taken away first, so afterwards exactly the one asked for is
    // searched; use(0) adds none, and metadata() then expects every record it reads to carry
    // searchIndex 0.
    for (int i : {1, 2}) id_removeSearchIndex(handle_, i);
    if (searchIndex) id_addSearchIndex(handle_, searchIndex);
  }
  // take copies and frees Keyscan's list, so the returned Recs own their strings.
  std::vector<Rec> read(const std::string& key) { return take(id_readByKey(handle_, key.c_str())); }
  std::vector<Rec> readPrefix(const std::string& p) {
    return take(id_readByPartialKey(handle_, p.c_str()));
  }
  // Only the keys of a partial-key query are kept; their texts are not looked at.
  std::vector<std::string> keys(const std::string& prefix) {
    std::vector<std::string> out;
    for (auto& r : take(id_queryByPartialKey(handle_, prefix.c_str()))) out.push_back(r.key);
    return out;
  }
  std::vector<std::string> texts(const std::string& key) {
    std::vector<std::string> out;
    for (auto& r : read(key)) out.push_back(r.text);
    return out;
  }
  // Every metadata entry: name without the prefix -> value.
  std::map<std::string, std::string> metadata() {
    // Selects no search index for the metadata read; use(1) at the end leaves the headword index
    // selected whatever was selected before, so a caller that had chosen full text must choose it
    // again.
    use(0);
    std::map<std::string, std::string> m;
    for (auto& r : readPrefix("_METADATA.")) {
      EXPECT_EQ(r.searchIndex, 0);
      // substr(10) drops the prefix "_METADATA.", which is ten characters; emplace fails on a
      // second entry of one name, and the test reports it.
      EXPECT_TRUE(m.emplace(r.key.substr(10), r.text).second) << "twice: " << r.key;
    }
    use(1);
    return m;
  }

 private:
  // Walks the list through next pointers. text is copied with its length rather than up to a zero
  // byte, so a body is taken whole; freeIndexRecords runs once, after every record has been
  // copied.
  static std::vector<Rec> take(IndexRecord* list) {
    std::vector<Rec> out;
    for (const IndexRecord* r = list; r; r = r->next)
      out.push_back(Rec{r->searchIndex, r->source, r->key ? r->key : "",
                        r->text ? std::string(r->text, size_t(r->length)) : ""});
    freeIndexRecords(list);
    return out;
  }

  testsupport::Library lib{binDir() / "Keyscan.so"};
  TESTSUPPORT_BIND(setInt);
  TESTSUPPORT_BIND(openIndex);
  TESTSUPPORT_BIND(id_closeIndex);
  TESTSUPPORT_BIND(id_readByKey);
  TESTSUPPORT_BIND(id_readByPartialKey);
  TESTSUPPORT_BIND(id_queryByPartialKey);
  TESTSUPPORT_BIND(id_addSearchIndex);
  TESTSUPPORT_BIND(id_removeSearchIndex);
  // 0 until openIndex succeeds; it stays 0 when Keyscan.so did not load, since the constructor
  // returns before opening.
  int handle_ = 0;
};

// A dictd dictionary: articles (headword line + text) with their headwords, and the
// database entries first, as dictfmt writes them.
struct Dictd {
  // data is the .dict text; index holds one line "headword TAB offset TAB length" per headword,
  // both numbers in dictd base 64. Headwords given together share offset and length, so they point
  // at one body.
  std::string index, data;
  void add(const std::vector<std::string>& headwords, const std::string& text) {
    // The offset is taken before the text is appended, so it is where this article begins.
    const size_t off = data.size();
    data += text;
    for (const auto& h : headwords) index += h + "\t" + b64(off) + "\t" + b64(text.size()) + "\n";
  }
  // The four database entries come first, so their offsets start at 0 and the articles added later
  // have larger offsets; idxc turns them into metadata rather than keys.
  Dictd() {
    add({"00-database-short"}, "00-database-short\n     Test \"Dict\" <one>\n");
    add({"00-database-info"}, "00-database-info\n  About this:\n    two lines\n");
    add({"00-database-url"}, "00-database-url\n   http://example.org/\n");
    add({"00-database-utf8"}, "\n");
  }
};

// Articles that test the reader: two headwords differing only in case, brace references (one
// across a line break, one with an unmatched brace before it), a non-ASCII headword, and two
// spellings of one article.
Dictd sampleDictd() {
  Dictd d;
  d.add({"apple", "Apple"}, "apple\n   fruit & tree <Malus>\n");
  d.add({"pear"}, "pear\n   груша, see {Apple}, {sweet\n   pear} & {x{y}\n");
  // Past the first 64 bytes, so offsets take more than one digit.
  d.add({"café"}, "café\n   coffee house\n" + std::string(100, '.') + "\n");
  d.add({"colour", "color"}, "colour\n   colour AND color\n");
  return d;
}

// Runs once with a plain .dict and once with a gzip'ed .dict.dz; both must give the same index.
TEST(IdxcDictd, HeadwordsArticlesAndDatabaseEntries) {
  for (bool dz : {false, true}) {
    SCOPED_TRACE(dz ? ".dict.dz" : ".dict");
    TempDir dir;
    Dictd d = sampleDictd();
    writeFile(dir / "t.index", d.index);
    writeFile(dir / (dz ? "t.dict.dz" : "t.dict"), dz ? gzip(d.data) : d.data);
    RunResult r = idxc({(dir / "t.index").string(), "-o", (dir / "t.idx").string()});
    ASSERT_EQ(r.status, 0) << r.output;
    // Four articles: the database entries are not counted.
    EXPECT_NE(r.output.find("4 articles"), std::string::npos) << r.output;

    Index idx(dir / "t.idx");
    idx.use(1);
    auto apple = idx.read("apple");
    ASSERT_EQ(apple.size(), 1u);
    EXPECT_EQ(apple[0].searchIndex, 1);
    EXPECT_EQ(apple[0].source, 0);
    // The headword line stays in the body; line breaks become <br> and the HTML special characters
    // are escaped.
    EXPECT_EQ(apple[0].text, "apple<br>   fruit &amp; tree &lt;Malus&gt;<br>");
    // References in braces become links to their key.
    EXPECT_EQ(idx.texts("pear"),
              std::vector<std::string>{"pear<br>   груша, see <a href=\"vlref:Apple\">Apple</a>, "
                                       "<a href=\"vlref:sweet%20pear\">sweet<br>   pear</a> &amp; "
                                       "{x<a href=\"vlref:y\">y</a><br>"});
    // colour and color were listed for one article, so they must lead to the same text.
    EXPECT_EQ(idx.texts("colour"), idx.texts("color"));
    EXPECT_EQ(idx.texts("café").size(), 1u);
    // The database entries are metadata, not keys.
    EXPECT_TRUE(idx.keys("00").empty());
    auto m = idx.metadata();
    EXPECT_EQ(m["INFO.DictionaryName"], "Test \"Dict\" <one>");
    EXPECT_EQ(m["SOURCES.0.SourceURL"], "http://example.org/");
    EXPECT_EQ(m["SOURCES.0.SourceInfo"], "About this:\n  two lines");
    EXPECT_EQ(m["SOURCES.0.SourceFormat"], "dictd");
    // One body for the two keys of an article.
    EXPECT_EQ(count(readFile(dir / "t.idx"), "colour AND color"), 1);
  }
}

// A StarDict dictionary with 32- or 64-bit offsets.
struct StarDict {
  // idx holds one entry per word: the word, a zero byte, the offset into dict (64 bits when bits
  // is 64) and the size in 32 bits. bits must be set before add is called, since add picks the
  // offset width then.
  std::string ifoExtra, idx, dict, syn;
  int bits = 32;
  int words = 0;
  // The offset is dict.size() before the article is appended; words counts entries for wordcount
  // in the .ifo.
  void add(const std::string& word, const std::string& article) {
    idx += word + std::string(1, '\0') + (bits == 64 ? be64(dict.size()) : be32(dict.size())) +
           be32(uint32_t(article.size()));
    dict += article;
    ++words;
  }
  // entry is the 0-based number of an .idx entry, in the order add was called.
  void synonym(const std::string& word, uint32_t entry) {
    syn += word + std::string(1, '\0') + be32(entry);
  }
  // Writes the .ifo, .idx, an optional .syn and the .dict or a gzip'ed .dict.dz. The .ifo's
  // idxfilesize is the real size of idx, and 64-bit offsets get version 3.0.0 with
  // idxoffsetbits=64.
  void write(const fs::path& base, bool dz) const {
    std::string ifo =
        "StarDict's dict ifo file\nversion=" + std::string(bits == 64 ? "3.0.0" : "2.4.2") +
        "\nbookname=Star Test\nwordcount=" + std::to_string(words) +
        "\nidxfilesize=" + std::to_string(idx.size()) + "\n" + ifoExtra;
    if (bits == 64) ifo += "idxoffsetbits=64\n";
    writeFile(base.string() + ".ifo", ifo);
    writeFile(base.string() + ".idx", idx);
    // A .syn is written only when synonym was called.
    if (!syn.empty()) writeFile(base.string() + ".syn", syn);
    if (dz) {
      writeFile(base.string() + ".dict.dz", gzip(dict));
    } else {
      writeFile(base.string() + ".dict", dict);
    }
  }
};

// The 32-bit run uses a plain .dict and the 64-bit run a .dict.dz (bits == 64 is passed as dz), so
// both offset widths and both data files are covered in two runs.
TEST(IdxcStarDict, OffsetsTypesAndSynonyms) {
  for (int bits : {32, 64}) {
    SCOPED_TRACE(bits);
    TempDir dir;
    StarDict s;
    s.bits = bits;
    // sametypesequence=m makes every article plain text: its markup characters are escaped and its
    // line breaks become <br>.
    s.ifoExtra = "sametypesequence=m\ndescription=A test<br>dictionary\n";
    s.add("alpha", "first & <letter>\nof the alphabet");
    s.add("beta", "second");
    s.synonym("ALPHA", 0);
    // A synonym reaches the article of its entry (0, alpha) with the same text, not a copy of it.
    s.synonym("αλφα", 0);
    s.write(dir / "st", bits == 64);
    RunResult r = idxc({(dir / "st.ifo").string(), "-o", (dir / "st-out.idx").string()});
    ASSERT_EQ(r.status, 0) << r.output;
    Index idx(dir / "st-out.idx");
    idx.use(1);
    const std::string alpha = "first &amp; &lt;letter&gt;<br>of the alphabet";
    EXPECT_EQ(idx.texts("alpha"), std::vector<std::string>{alpha});
    EXPECT_EQ(idx.texts("αλφα"), std::vector<std::string>{alpha});
    EXPECT_EQ(idx.texts("beta"), std::vector<std::string>{"second"});
    auto m = idx.metadata();
    EXPECT_EQ(m["INFO.DictionaryName"], "Star Test");
    // The <br> of the description becomes a space in the dictionary's info.
    EXPECT_EQ(m["INFO.DictionaryInfo"], "A test dictionary");
    EXPECT_EQ(count(readFile(dir / "st-out.idx"), "of the alphabet"), 1);
  }
}

// Without sametypesequence each field of an article starts with its type letter. A lower-case type
// ends at a zero byte; an upper-case one, as W here, is followed by a 32-bit big-endian size and
// that many bytes.
TEST(IdxcStarDict, TypedFieldsWithoutSameTypeSequence) {
  TempDir dir;
  StarDict s;
  const std::string html =
      "h<b>bold</b>, see <a href=\"bword://sweet pear\">pear</a>, "
      "<a href='bword://R&amp;D'>R&amp;D</a>, bword://text";
  // Fields here: t "w3:d", h (the html, whose first character h is its type), m "plain <text>",
  // and W with three bytes. The expectation shows the t field in brackets, the html kept as
  // markup, the m text escaped, the fields joined by <br> and nothing of the W field.
  s.add("word", std::string("tw3:d\0", 6) + html + '\0' + std::string("mplain <text>\0", 14) + "W" +
                    be32(3) + "xyz");
  s.write(dir / "ty", false);
  RunResult r = idxc({(dir / "ty.ifo").string(), "-o", (dir / "ty-out.idx").string()});
  ASSERT_EQ(r.status, 0) << r.output;
  Index idx(dir / "ty-out.idx");
  EXPECT_EQ(idx.texts("word"),
            std::vector<std::string>{
                "[w3:d]<br><b>bold</b>, see <a href=\"vlref:sweet%20pear\">pear</a>, "
                "<a href='vlref:R%26D'>R&amp;D</a>, bword://text<br>plain &lt;text&gt;"});
}

// Writes the byte-order mark FF FE, then each character as two bytes, low first. Only UTF-8
// sequences of one to three bytes are decoded. Example: д is D0 B4, so cp = (0x10 << 6) | 0x34 =
// 0x434, written 34 04.
std::string utf16le(const std::string& utf8) {
  // Enough for the test texts: characters of the Basic Multilingual Plane.
  std::string out = "\xFF\xFE";
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    uint32_t cp;
    if (c < 0x80) {
      cp = c;
      i += 1;
    } else if (c < 0xE0) {
      cp = ((c & 0x1F) << 6) | (utf8[i + 1] & 0x3F);
      i += 2;
    } else {
      cp = ((c & 0x0F) << 12) | ((utf8[i + 1] & 0x3F) << 6) | (utf8[i + 2] & 0x3F);
      i += 3;
    }
    out += char(cp & 0xFF);
    out += char(cp >> 8);
  }
  return out;
}

// One DSL source read as UTF-16LE with a byte-order mark and as UTF-8. It checks headword forms
// (colo(u)r gives colour and color, the braced part of hue is shown, not looked up), ~ replaced by
// the first headword, comments dropped, escaped brackets, references, margins from [m1]/[m2],
// sounds and URLs.
TEST(IdxcDsl, CardsMarkupAndHeadwordForms) {
  const std::string dsl =
      "#NAME \"DSL Test\"\n"
      "#INDEX_LANGUAGE \"English\"\n"
      "\n"
      "colo(u)r\n"
      "hue{/hjuː/}\n"
      "\t[m1][b]~[/b] [p]n.[/p] {{a comment}}[c red]red[/c] \\[sic\\] & <<shade>>[/m]\n"
      "\t[m2][ex]a [i]bright[/i] ~[/ex] [ref]д[i]о[/i]м[/ref][/m]\n"
      "\n"
      "дом\n"
      " house[s]house.wav[/s]\n"
      " [url]http://example.org/a?b&c[/url]\n";
  for (bool wide : {true, false}) {
    SCOPED_TRACE(wide ? "UTF-16" : "UTF-8");
    TempDir dir;
    writeFile(dir / "d.dsl", wide ? utf16le(dsl) : dsl);
    RunResult r = idxc({(dir / "d.dsl").string(), "-o", (dir / "d.idx").string()});
    ASSERT_EQ(r.status, 0) << r.output;
    Index idx(dir / "d.idx");
    idx.use(1);
    const std::string card =
        "<div style=\"margin-left:1em\"><b>colour</b> <i class=\"p\">n.</i> "
        "<span style=\"color:red\">red</span> [sic] &amp; "
        "<a class=\"ref\" href=\"vlref:shade\">shade</a></div>"
        "<div style=\"margin-left:2em\"><span class=\"ex\">a <i>bright</i> colour</span> "
        "<a class=\"ref\" href=\"vlref:%D0%B4%D0%BE%D0%BC\">дом</a></div>";
    for (const char* k : {"colour", "color", "hue"}) {
      EXPECT_EQ(idx.texts(k), std::vector<std::string>{card}) << k;
    }
    // The braced part of a headword is not part of its key.
    EXPECT_TRUE(idx.read("hue/hjuː/").empty());
    EXPECT_EQ(idx.texts("дом"),
              std::vector<std::string>{
                  "house<a class=\"sound\" href=\"sound://house.wav\" title=\"house.wav\">▶</a><br>"
                  "<a href=\"http://example.org/a?b&amp;c\">http://example.org/a?b&amp;c</a>"});
    EXPECT_EQ(idx.metadata()["INFO.DictionaryName"], "DSL Test");
    EXPECT_EQ(idx.metadata()["INFO.KeyLanguage"], "en");
  }
}

// Damage in a DSL file is repaired where the rest can still be read, with a warning
// that names the place: a comment left open ends with its card; a lone UTF-16
// surrogate becomes U+FFFD (at its offset in the file); tags without a name are text
// markers like any unknown tag.
TEST(IdxcDsl, DamageIsRepairedWithAWarning) {
  TempDir dir;
  writeFile(dir / "open.dsl",
            "#NAME \"x\"\n\none\n\tfirst {{ never closed\n\tstill first\ntwo\n\tsecond\n"
            "three\n\tthird {{a closed one}} card\n");
  RunResult r = idxc({(dir / "open.dsl").string(), "-o", (dir / "open.idx").string()});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("open.dsl: line 4: a comment"), std::string::npos) << r.output;
  // All three headwords are kept despite the damage.
  EXPECT_NE(r.output.find(": 3 keys,"), std::string::npos) << r.output;
  {
    Index idx(dir / "open.idx");
    idx.use(1);
    EXPECT_EQ(idx.texts("one"), std::vector<std::string>{"first "});
    EXPECT_EQ(idx.texts("two"), std::vector<std::string>{"second"});
    // Two spaces: the closed comment between them is removed, the spaces around it stay.
    EXPECT_EQ(idx.texts("three"), std::vector<std::string>{"third  card"});
  }

  // 0xD800 alone, after the mark and "w\n\t" (8 bytes).
  writeFile(dir / "lone.dsl",
            utf16le("w\n\t") + std::string("\x00\xD8", 2) + utf16le("ok\n").substr(2));
  r = idxc({(dir / "lone.dsl").string(), "-o", (dir / "lone.idx").string()});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("lone.dsl: offset 8: 1 UTF-16 code units"), std::string::npos)
      << r.output;
  {
    Index idx(dir / "lone.idx");
    idx.use(1);
    EXPECT_EQ(idx.texts("w"), std::vector<std::string>{"\xEF\xBF\xBDok"});
  }

  // Tags with no name, [] and [/], and names after a space are dropped like unknown tags, leaving
  // only their text.
  writeFile(dir / "tags.dsl", "t\n\t[]a[/]b[ x]c[/ x]\n");
  r = idxc({(dir / "tags.dsl").string(), "-o", (dir / "tags.idx").string()});
  ASSERT_EQ(r.status, 0) << r.output;
  Index idx(dir / "tags.idx");
  idx.use(1);
  EXPECT_EQ(idx.texts("t"), std::vector<std::string>{"abc"});
}

// What a headword cannot be is left out and not counted; a pair of headword and
// article is one record however often it is listed; a .txt in UTF-16 is text.
// An XDXF file in the visual format: line breaks in the text are line breaks, the
// header gives the name, the description and the abbreviations' full forms.
const char* const kVisualXdxf = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE xdxf SYSTEM "http://xdxf.sourceforge.net/xdxf_lousy.dtd">
<xdxf lang_from="ENG" lang_to="RUS" format="visual">
<full_name>Visual &amp; Test</full_name>
<description>First line
second line</description>
<abbreviations><abr_def><k>n.</k><k>nn.</k><v>noun</v></abr_def></abbreviations>
<ar><k>colo<opt>u</opt>r</k>
<tr>ˈkʌlə</tr> <abr>n.</abr> <abr>adj.</abr> <c c="red">red</c> &amp; <kref>house</kref>
<ex>a <i>bright</i> colour</ex> <co>rare</co></ar>
<ar><k>house</k><k><nu>(</nu>home<nu>)</nu></k>
<dtrn>дом</dtrn>, <kref>дом</kref>&nbsp;!</ar>
<ar><k>дом</k>house</ar>
</xdxf>
)";

// The same kind of content in the logical format: the header in <meta_info>, the
// meanings as nested <def> blocks, whitespace only a separator.
const char* const kLogicalXdxf = R"(<?xml version="1.0" encoding="UTF-8"?>
<xdxf lang_from="rus" lang_to="eng" format="logical" revision="33">
  <meta_info>
    <title>Short</title>
    <full_title>Logical Test</full_title>
    <description>About
      it</description>
    <abbreviations>
      <abbr_def type="grm"><abbr_k>ж.</abbr_k><abbr_v>женский род</abbr_v></abbr_def>
    </abbreviations>
  </meta_info>
  <lexicon>
    <ar>
      <k>дом<opt>ик</opt></k>
      <def>
        <gr><abbr>ж.</abbr></gr>
        <def><deftext><dtrn>house</dtrn></deftext>
          <ex type="exm"><ex_orig>мой дом</ex_orig><ex_tran>my house</ex_tran></ex></def>
        <def><dtrn>home</dtrn>, see <kref>жильё</kref></def>
      </def>
    </ar>
    <ar><k>жильё</k><def>dwelling</def></ar>
  </lexicon>
</xdxf>
)";

// Four files: the visual and logical sources, each plain and gzip'ed; the first letter of the name
// picks the source and ".xdxf." in the name picks compression (.dz and .gz are both written as
// plain gzip).
TEST(IdxcXdxf, VisualAndLogicalFormatsPlainAndCompressed) {
  // Visual format: an abbreviation with a definition in the header gets its full form as title,
  // adj. without one gets none; <tr> is put in brackets, and a line break in the source becomes
  // <br>.
  const std::string colour =
      "<b class=\"k\">colour</b><br><span class=\"tr\">[ˈkʌlə]</span> "
      "<span class=\"abr\" title=\"noun\">n.</span> <span class=\"abr\">adj.</span> "
      "<span style=\"color:red\">red</span> &amp; "
      "<a class=\"ref\" href=\"vlref:house\">house</a><br>"
      "<span class=\"ex\">a <i>bright</i> colour</span> <span class=\"com\">rare</span>";
  const std::string house =
      "<b class=\"k\">house</b>, <b class=\"k\">(home)</b><br><span class=\"dtrn\">дом</span>, "
      "<a class=\"ref\" href=\"vlref:%D0%B4%D0%BE%D0%BC\">дом</a>\u00A0!";
  // Logical format: the key with its <opt> part is shown whole, meanings are nested <div
  // class="def"> blocks, and an example's original and translation are joined by a dash.
  const std::string dom =
      "<b class=\"k\">домик</b><div class=\"def\"><span class=\"gr\">"
      "<span class=\"abr\" title=\"женский род\">ж.</span></span>"
      "<div class=\"def\" style=\"margin-left:1em\"><span class=\"dtrn\">house</span> "
      "<span class=\"ex\">мой дом — <span class=\"ex_tran\">my house</span></span></div>"
      "<div class=\"def\" style=\"margin-left:1em\"><span class=\"dtrn\">home</span>, see "
      "<a class=\"ref\" href=\"vlref:%D0%B6%D0%B8%D0%BB%D1%8C%D1%91\">жильё</a></div></div>";
  for (const char* name : {"v.xdxf", "v.xdxf.dz", "l.xdxf", "l.xdxf.gz"}) {
    SCOPED_TRACE(name);
    const bool visual = name[0] == 'v';
    const std::string xml = visual ? kVisualXdxf : kLogicalXdxf;
    TempDir dir;
    writeFile(dir / name, std::string(name).find(".xdxf.") != std::string::npos ? gzip(xml) : xml);
    RunResult r = idxc({(dir / name).string(), "-o", (dir / "x.idx").string()});
    ASSERT_EQ(r.status, 0) << r.output;
    Index idx(dir / "x.idx");
    idx.use(1);
    auto meta = idx.metadata();
    if (visual) {
      // <opt> in the key gives one key with the optional part and one without.
      for (const char* k : {"colour", "color"}) EXPECT_EQ(idx.texts(k), std::vector{colour}) << k;
      // The parts of a key in <nu> are shown but not looked up.
      EXPECT_EQ(idx.texts("home"), std::vector{house});
      EXPECT_TRUE(idx.read("(home)").empty());
      EXPECT_EQ(meta["INFO.DictionaryName"], "Visual & Test");
      // The description's line break becomes a space in the dictionary's info, but stays in the
      // source's info.
      EXPECT_EQ(meta["INFO.DictionaryInfo"], "First line second line");
      EXPECT_EQ(meta["SOURCES.0.SourceInfo"], "First line\nsecond line");
      // lang_from ENG becomes en here, and rus becomes ru in the logical source.
      EXPECT_EQ(meta["INFO.KeyLanguage"], "en");
    } else {
      for (const char* k : {"дом", "домик"}) EXPECT_EQ(idx.texts(k), std::vector{dom}) << k;
      EXPECT_EQ(meta["INFO.DictionaryName"], "Logical Test");
      EXPECT_EQ(meta["INFO.DictionaryInfo"], "About it");
      EXPECT_EQ(meta["INFO.KeyLanguage"], "ru");
    }
    EXPECT_EQ(meta["SOURCES.0.SourceFormat"], "xdxf");
    // Every cross-reference leads to an article of the dictionary.
    for (const auto& [from, to] :
         visual ? std::vector<std::pair<std::string, std::string>>{{"colour", "house"},
                                                                   {"house", "дом"}}
                : std::vector<std::pair<std::string, std::string>>{{"дом", "жильё"}}) {
      // The article holds exactly one reference, and its target is a key with one article.
      EXPECT_EQ(count(idx.texts(from).at(0), "class=\"ref\""), 1) << from;
      EXPECT_EQ(idx.texts(to).size(), 1u) << from << " -> " << to;
    }
  }

  // A single-byte encoding expat does not know itself.
  TempDir dir;
  // The file declares a single-byte encoding that expat does not know, so idxc converts it; the
  // key and the text must come out as the UTF-8 word the expectation shows.
  writeFile(dir / "w.xdxf",
            "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
            "<xdxf><ar><k>\xE4\xEE\xEC</k>\xE4\xEE\xEC</ar></xdxf>\n");
  RunResult r = idxc({(dir / "w.xdxf").string(), "-o", (dir / "w.idx").string()});
  ASSERT_EQ(r.status, 0) << r.output;
  Index idx(dir / "w.idx");
  idx.use(1);
  EXPECT_EQ(idx.texts("дом"), std::vector<std::string>{"<b class=\"k\">дом</b>дом"});
}

// Hostile or damaged XDXF: a message with the file and the line (or offset), exit
// status 1, no output; expanding entities are refused before they expand.
TEST(IdxcXdxf, DamagedAndHostileInputIsRefused) {
  // 80 MiB of spaces inside a valid XDXF article compress to little on disk, so the run reaches
  // the 64 MiB limit while inflating, not while parsing.
  const std::string bomb = gzip("<xdxf><ar><k>a</k>" + std::string(80 << 20, ' ') + "</ar></xdxf>");
  const std::string full = gzip(kVisualXdxf);
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> expected;
  } cases[] = {
      {"m.xdxf", "<xdxf>\n<ar><k>a</k>x</b></ar>\n</xdxf>", {"m.xdxf: line 2:", "mismatched tag"}},
      {"t.xdxf", std::string(kVisualXdxf).substr(0, 400), {"t.xdxf: line ", "cut short"}},
      {"e.xdxf",
       "<?xml version=\"1.0\"?>\n<!DOCTYPE xdxf [\n<!ENTITY a \"aaaaaaaaaa\">\n"
       "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n]>\n<xdxf><ar><k>&b;</k>x</ar></xdxf>",
       {"e.xdxf: line 3:", "entity declarations are refused"}},
      {"k.xdxf",
       "<xdxf>\n<ar><k>a</k>x</ar>\n<ar><k> <opt> </opt><nu>x</nu> </k>text</ar>\n</xdxf>",
       {"k.xdxf: line 3:", "a key <k> with nothing in it"}},
      {"n.xdxf", "<xdxf>\n<ar>no key</ar></xdxf>", {"n.xdxf: line 2:", "without a key"}},
      {"h.xdxf", "<html><ar><k>a</k>x</ar></html>", {"h.xdxf: line 1:", "not an XDXF file"}},
      {"z.xdxf", "", {"z.xdxf:", "empty file"}},
      {"c.xdxf.dz", full.substr(0, full.size() / 2), {"c.xdxf.dz: offset", "cut short"}},
      {"b.xdxf.gz", bomb, {"b.xdxf.gz: offset", "decompresses to more than 64 MiB"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeFile(dir / c.name, c.bytes);
    RunResult r = idxc({(dir / c.name).string(), "-o", (dir / "out.idx").string()});
    // Every case ends with status 1, every expected part of the message in the output and no
    // out.idx.
    EXPECT_EQ(r.status, 1) << r.output;
    for (const auto& part : c.expected) {
      EXPECT_NE(r.output.find(part), std::string::npos) << "want \"" << part << "\" in\n"
                                                        << r.output;
    }
    EXPECT_FALSE(fs::exists(dir / "out.idx"));
  }
}

TEST(IdxcTab, LeftOutHeadwordsRepeatsAndUtf16) {
  TempDir dir;
  // The length 8 keeps the zero byte inside the first headword, "a", zero, "z". The b lines give
  // one article twice and another once.
  writeFile(dir / "w.txt", std::string("a\x00z\tnul\n", 8) + "b\tsame\nb\tsame\nb\tother\n");
  RunResult r = idxc({(dir / "w.txt").string(), "-o", (dir / "w.idx").string(), "--no-fulltext"});
  ASSERT_EQ(r.status, 0) << r.output;
  // The message writes the zero byte as \0, and the headword is not counted as a key.
  EXPECT_NE(r.output.find("w.txt: headword \"a\\0z\" holds a zero byte; left out"),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find(": 1 keys,"), std::string::npos) << r.output;
  {
    Index idx(dir / "w.idx");
    idx.use(1);
    // The repeated pair is filed once; the other article of b follows it in input order.
    EXPECT_EQ(idx.texts("b"), (std::vector<std::string>{"same", "other"}));
    EXPECT_TRUE(idx.read("a").empty());
    EXPECT_EQ(idx.metadata()["STATISTICS.KeyCount"], "1");
  }

  // utf16le prepends a byte-order mark, from which the .txt is read as UTF-16.
  writeFile(dir / "wide.txt", utf16le("дом\thouse\n"));
  r = idxc({(dir / "wide.txt").string(), "-o", (dir / "wide.idx").string()});
  ASSERT_EQ(r.status, 0) << r.output;
  Index idx(dir / "wide.idx");
  idx.use(1);
  EXPECT_EQ(idx.texts("дом"), std::vector<std::string>{"house"});
  EXPECT_EQ(idx.metadata()["SOURCES.0.SourceFormat"], "tab");
}

// An article is filed once under a key for each input that lists the pair, however
// often and in whatever order the input repeats it (the same pair may come back after
// other articles of the key); another input's records of the key stay apart.
TEST(IdxcTab, EachArticleOnceUnderAKeyForEachInput) {
  struct Case {
    const char* name;
    std::vector<std::string> inputs;
    std::vector<std::pair<int, std::string>> records;  // of "b": source, text
    std::vector<std::string> sourceKeys;               // SOURCES.j.KeyCount
  } cases[] = {
      {"one input",
       {"b\tsame\nb\tother\nb\tsame\nB\tother\nc\tsame\n"},
       {{0, "same"}, {0, "other"}},
       {"2"}},
      {"two inputs",
       {"b\tsame\n", "b\tother\nc\tx\nb\tsame\nb\tother\nb\tsame\n"},
       {{0, "same"}, {1, "other"}, {1, "same"}},
       {"1", "2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::vector<std::string> args;
    for (size_t j = 0; j < c.inputs.size(); ++j) {
      const fs::path in = dir / ("in" + std::to_string(j) + ".txt");
      writeFile(in, c.inputs[j]);
      args.push_back(in.string());
    }
    args.insert(args.end(), {"-o", (dir / "out.idx").string(), "--no-fulltext"});
    const RunResult r = idxc(args);
    ASSERT_EQ(r.status, 0) << r.output;
    Index idx(dir / "out.idx");
    const auto meta = idx.metadata();
    std::vector<std::pair<int, std::string>> records;
    // Records come back in the order idxc filed them: by source, then by first appearance.
    for (const Rec& rec : idx.read("b")) records.emplace_back(rec.source, rec.text);
    EXPECT_EQ(records, c.records);
    for (size_t j = 0; j < c.sourceKeys.size(); ++j) {
      EXPECT_EQ(meta.at("SOURCES." + std::to_string(j) + ".KeyCount"), c.sourceKeys[j]) << j;
    }
    EXPECT_EQ(meta.at("STATISTICS.KeyCount"), "2");  // b and c
  }
}

#if defined(__SANITIZE_ADDRESS__)
// GCC defines __SANITIZE_ADDRESS__; clang reports the sanitizer through
// __has_feature(address_sanitizer) instead.
#define IDXC_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define IDXC_ASAN 1
#endif
#endif

// A compressed input that inflates beyond the memory there is: the file and the cause
// are named, nothing is written.
TEST(IdxcErrors, InputTooLargeForMemoryIsNamed) {
#ifdef IDXC_ASAN
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#else
  TempDir dir;
  // One dictd line: offset A (0), length C (2).
  writeFile(dir / "t.index", "apple\tA\tC\n");
  // Sixteen members of 64 MiB each: 1 GiB of zeros, a megabyte on disk.
  const std::string member = gzip(std::string(64 << 20, '\0'));
  std::string dz;
  // The members are concatenated; gunzip inflates one member after another, so the file inflates
  // to 1 GiB in all.
  for (int i = 0; i < 16; ++i) dz += member;
  writeFile(dir / "t.dict.dz", dz);
  // ulimit -v takes KiB: 786432 KiB is 768 MiB of address space for the shell and the idxc it
  // starts, less than the 1 GiB the data would need.
  const std::string cmd = "ulimit -v 786432; " + quote((binDir() / "idxc").string()) + " " +
                          quote((dir / "t.index").string()) + " -o " +
                          quote((dir / "t.idx").string()) + " 2>&1";
  RunResult r;
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  const int st = pclose(p);
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 1) << st << r.output;
  // The message names the compressed file and says that memory is the cause.
  EXPECT_NE(r.output.find("t.dict.dz: "), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("memory"), std::string::npos) << r.output;
  EXPECT_FALSE(fs::exists(dir / "t.idx"));
#endif
}

// A small file that inflates far beyond what a dictionary of its size holds is refused
// with the file, the bound and the option that moves it named; the option lets the
// same file through.
TEST(IdxcErrors, CompressedInputIsBoundedByItsSize) {
  TempDir dir;
  writeFile(dir / "t.index", "apple\tA\tC\n");
  // 80 MiB of spaces after "apple pie" compress to a tiny file, far more expansion than the
  // default allows.
  writeFile(dir / "t.dict.dz", gzip("apple pie" + std::string(80 << 20, ' ')));
  const std::string in = (dir / "t.index").string(), out = (dir / "t.idx").string();
  RunResult r = idxc({in, "-o", out});
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("t.dict.dz: offset "), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("decompresses to more than 64 MiB"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("--max-expansion"), std::string::npos) << r.output;
  EXPECT_FALSE(fs::exists(out));

  // A larger factor lets the same file through, and the run writes the index.
  r = idxc({"--max-expansion", "5000", in, "-o", out});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(fs::exists(out));
  // A factor that is not a number is a usage error, status 2, not an input error.
  EXPECT_EQ(idxc({"--max-expansion", "x", in, "-o", out}).status, 2);
}

// Inputs that hold no headword give a warning and no index; an index already there
// stays as it was.
TEST(IdxcErrors, NoHeadwordMeansNoIndex) {
  TempDir dir;
  // An empty file and one of blank lines both hold no headword.
  writeFile(dir / "empty.txt", "");
  writeFile(dir / "blank.txt", "\n\n");
  writeFile(dir / "old.idx", "the old index");
  for (const char* name : {"empty.txt", "blank.txt"}) {
    SCOPED_TRACE(name);
    const std::string in = (dir / name).string();
    RunResult r = idxc({in, "-o", (dir / "new.idx").string()});
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("idxc: warning: " + in + ": no headword; no index written"),
              std::string::npos)
        << r.output;
    EXPECT_FALSE(fs::exists(dir / "new.idx"));
    // The refusal leaves an index already at the output path as it was.
    EXPECT_EQ(idxc({in, "-o", (dir / "old.idx").string()}).status, 1);
    EXPECT_EQ(readFile(dir / "old.idx"), "the old index");
  }
}

// The index just written is on disk and out of the page cache, so that its first
// readers map it in large units.
TEST(IdxcOutput, LeavesTheIndexOutOfThePageCache) {
  TempDir dir;
  struct statfs fsInfo;
  ASSERT_EQ(statfs(dir.path().c_str(), &fsInfo), 0);
  // A tmpfs file lives only in the page cache, so its pages cannot be dropped and the check would
  // always fail.
  if (fsInfo.f_type == TMPFS_MAGIC) GTEST_SKIP() << "a tmpfs file has no disk to be dropped to";
  std::string text;
  // 20000 lines make an index of many pages, so the ratio below means something.
  for (int i = 0; i < 20000; ++i)
    text += "word" + std::to_string(i) + "\tarticle " + std::to_string(i) + "\n";
  writeFile(dir / "words.txt", text);
  const fs::path out = dir / "words.idx";
  ASSERT_EQ(idxc({(dir / "words.txt").string(), "-o", out.string()}).status, 0);
  const int fd = ::open(out.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  const size_t size = static_cast<size_t>(fs::file_size(out));
  // Mapping the file does not read it in; mincore then fills one byte per page, whose low bit is
  // set when the page is resident, without touching the pages.
  void* map = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  ASSERT_NE(map, MAP_FAILED);
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> resident((size + page - 1) / page);
  ASSERT_EQ(mincore(map, size, resident.data()), 0);
  size_t in = 0;
  for (unsigned char c : resident) in += c & 1;
  // Fewer than one page in ten may still be in the cache after idxc exits.
  EXPECT_LT(in, resident.size() / 10) << in << " of " << resident.size() << " pages resident";
  ::munmap(map, size);
  ::close(fd);
}

TEST(IdxcTab, EscapesLineBreaksRepeatsAndMetadataOptions) {
  TempDir dir;
  // \n written as a backslash and n is a line break in tab text; the blank line is skipped; two
  // and three share one body.
  writeFile(dir / "words.txt",
            "one\tfirst <line>\\nsecond & \"last\"\n"
            "one\tanother article\n"
            "\n"
            "two\tshared text\n"
            "three\tshared text\n");
  // --meta with an empty value takes the entry out: SourceURL is absent from the expected map,
  // which is the whole metadata.
  RunResult r = idxc({"--name", "Words", "--info", "A word list", "--icon-text", "WL",
                      "--case-sensitive", "--meta", "SOURCES.0.SourceName=List", "--meta",
                      "SOURCES.0.SourceURL=", (dir / "words.txt").string(), "-o",
                      (dir / "w.idx").string(), "--no-fulltext"});
  ASSERT_EQ(r.status, 0) << r.output;
  Index idx(dir / "w.idx");
  idx.use(1);
  EXPECT_EQ(idx.texts("one"),
            (std::vector<std::string>{"first &lt;line&gt;<br>second &amp; &quot;last&quot;",
                                      "another article"}));
  // The shared text is stored once though two keys point at it.
  EXPECT_EQ(count(readFile(dir / "w.idx"), "shared text"), 1);
  const std::map<std::string, std::string> expected = {
      {"INFO.DictionaryName", "Words"},
      {"INFO.DictionaryInfo", "A word list"},
      {"INFO.IconText", "WL"},
      {"OPTIONS.CaseSensitive", "1"},
      {"OPTIONS.LanguageFile", "utf8.lang"},
      {"STATISTICS.IndexCount", "2"},
      {"STATISTICS.SourceCount", "1"},
      {"STATISTICS.KeyCount", "3"},
      {"STATISTICS.ArticleCount", "3"},
      {"STATISTICS.FullTextWordCount", "0"},
      {"INDEXES.0.IndexName", "Metadata"},
      {"INDEXES.1.IndexName", "Headwords"},
      {"INDEXES.1.KeyCount", "3"},
      {"SOURCES.0.SourceName", "List"},
      {"SOURCES.0.SourceFile", "words.txt"},
      {"SOURCES.0.SourceFormat", "tab"},
      {"SOURCES.0.KeyCount", "3"},
      {"SOURCES.0.ArticleCount", "4"},
  };
  EXPECT_EQ(idx.metadata(), expected);
}

TEST(IdxcTab, StrayLegacyBytesAreReadAsWindows1252) {
  TempDir dir;
  // Two bytes are not valid UTF-8 and are read as windows-1252; the properly encoded curly quotes
  // around fine stay as they are.
  writeFile(dir / "mixed.txt",
            "caf\xE9\tit\x92s \xE2\x80\x9C"
            "fine\xE2\x80\x9D\n");
  RunResult r = idxc({(dir / "mixed.txt").string(), "-o", (dir / "m.idx").string()});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("2 bytes were not UTF-8"), std::string::npos) << r.output;
  Index idx(dir / "m.idx");
  idx.use(1);
  EXPECT_EQ(idx.texts("café"), std::vector<std::string>{"it’s “fine”"});
}

// Keyscan follows the first child that matches a folded byte and never goes back, so
// a case-insensitive index must not hold two children that differ only in case.
TEST(IdxcCase, EveryKeyOfACaseInsensitiveIndexIsReachable) {
  TempDir dir;
  // Pairs of keys that share a prefix and differ in case only (ABB and abbacy, -N3 and -ness,
  // Apple and apple), so that a lookup that follows a wrong child in a case-insensitive index
  // would miss one.
  writeFile(dir / "c.txt",
            "ABB\tabbreviation\n"
            "abbacy\tan abbot's office\n"
            "-N3\tazide\n"
            "-ness\ta suffix\n"
            "_m.\tmasculine\n"
            "Apple\tthe fruit\n"
            "apple\tthe tree\n");
  RunResult r = idxc({(dir / "c.txt").string(), "-o", (dir / "ci.idx").string()});
  ASSERT_EQ(r.status, 0) << r.output;
  r = idxc({"--case-sensitive", (dir / "c.txt").string(), "-o", (dir / "cs.idx").string()});
  ASSERT_EQ(r.status, 0) << r.output;
  const std::vector<std::pair<std::string, std::vector<std::string>>> reads = {
      {"abbacy", {"an abbot's office"}},
      {"-ness", {"a suffix"}},
      {"-n3", {"azide"}},
      {"_m.", {"masculine"}},
      {"APPLE", {"the fruit", "the tree"}},
  };
  {
    Index idx(dir / "ci.idx");
    idx.use(1);
    // In the case-insensitive index APPLE finds both articles, in file order.
    for (const auto& [key, texts] : reads) EXPECT_EQ(idx.texts(key), texts) << key;
    // Keys come back folded to lower case.
    EXPECT_EQ(idx.keys("ab"), (std::vector<std::string>{"abb", "abbacy"}));
    // Without --name the dictionary is named after its input, c.
    EXPECT_EQ(idx.metadata()["INFO.DictionaryName"], "c");
  }
  Index idx(dir / "cs.idx");
  idx.use(1);
  // The case-sensitive index keeps ABB and Apple as written, and apple finds only its own article.
  EXPECT_EQ(idx.keys("A"), (std::vector<std::string>{"ABB", "Apple"}));
  EXPECT_EQ(idx.texts("apple"), std::vector<std::string>{"the tree"});
}

// The defaults a user gets without options, as Reader hands them to the programs.
TEST(IdxcMetadata, ReaderSeesDefaultsIndexesAndSources) {
  TempDir dir;
  writeFile(dir / "a.txt", "apple\tA fruit\n");
  writeFile(dir / "b.txt", "berry\tAnother fruit\nberry\tA fruit\n");
  RunResult r = idxc(
      {(dir / "a.txt").string(), (dir / "b.txt").string(), "-o", (dir / "fruit.idx").string()});
  ASSERT_EQ(r.status, 0) << r.output;

  testsupport::Library reader(binDir() / "Reader.so");
  ASSERT_TRUE(reader.loaded()) << reader.error();
// Fetches each function from Reader.so with the type of its declaration in the included header.
#define BOUND(name) reader.fn<decltype(&::name)>(#name)
  // init is given the path of Keyscan.so and must succeed before any dictionary is opened; deinit
  // at the end releases it.
  ASSERT_EQ(BOUND(init)((binDir() / "Keyscan.so").c_str()), 1);
  const int id = BOUND(openDict)((dir / "fruit.idx").c_str());
  ASSERT_NE(id, 0);
  auto asMap = [](const NameValueTable* t) {
    std::map<std::string, std::string> m;
    for (int i = 0; t && i < t->count; ++i) m[t->names[i]] = t->values[i] ? t->values[i] : "";
    return m;
  };
  auto info = asMap(BOUND(getDictInfo)(id));
  // Without --name the dictionary is named from its inputs' names, joined with " + ".
  EXPECT_EQ(info["DictionaryName"], "a + b");
  EXPECT_EQ(info["IconText"], "FR");
  // Tab-separated text does not say what language its headwords are in.
  EXPECT_EQ(info.count("KeyLanguage"), 0u);
  auto options = asMap(BOUND(getDictOptions)(id));
  EXPECT_EQ(options["CaseSensitive"], "0");
  EXPECT_EQ(options["LanguageFile"], "utf8.lang");
  auto stats = asMap(BOUND(getDictStatistics)(id));
  EXPECT_EQ(stats["IndexCount"], "3");
  EXPECT_EQ(stats["SourceCount"], "2");
  // Two keys (apple, berry); two articles, since "A fruit" of a and of b is one body.
  EXPECT_EQ(stats["KeyCount"], "2");
  EXPECT_EQ(stats["ArticleCount"], "2");
  EXPECT_EQ(BOUND(getIndexCount)(id), 3);
  // Index 2 is the full-text index.
  EXPECT_EQ(asMap(BOUND(getIndexInfo)(id, 2))["IndexName"], "Full text");
  ASSERT_EQ(BOUND(getSourceCount)(id), 2);
  auto s1 = asMap(BOUND(getSourceInfo)(id, 1));
  EXPECT_EQ(s1["SourceID"], "1");
  EXPECT_EQ(s1["SourceName"], "b");
  // The source's ArticleCount counts its two records.
  EXPECT_EQ(s1["ArticleCount"], "2");
  BOUND(deinit)();
#undef BOUND
}

TEST(IdxcFulltext, WordsPointAtSharedBodiesUpToTheLimit) {
  TempDir dir;
  // quick occurs in four articles, so --fulltext-limit 3 keeps the first three; QUICK and Дом
  // twice in k2 give one record each.
  writeFile(dir / "f.txt",
            "k1\tThe Quick fox\n"
            "k2\tquick, QUICK! Дом и ДОМ\n"
            "k3\tquick <b>bold</b>\n"
            "fox\tA quick word\n");
  RunResult r =
      idxc({(dir / "f.txt").string(), "-o", (dir / "f.idx").string(), "--fulltext-limit", "3"});
  ASSERT_EQ(r.status, 0) << r.output;
  Index idx(dir / "f.idx");
  idx.use(2);
  // Lower-cased, once per article, at most three articles, in input order.
  auto quick = idx.read("quick");
  ASSERT_EQ(quick.size(), 3u);
  EXPECT_EQ(quick[0].searchIndex, 2);
  EXPECT_EQ(quick[0].text, "The Quick fox");
  EXPECT_EQ(quick[1].text, "quick, QUICK! Дом и ДОМ");
  // The text is returned escaped; its < and > are text, so b and bold are words.
  EXPECT_EQ(quick[2].text, "quick &lt;b&gt;bold&lt;/b&gt;");
  EXPECT_EQ(idx.read("дом").size(), 1u);
  // Markup escaped from the text is text: its words are words.
  EXPECT_EQ(idx.read("bold").size(), 1u);
  // In the full-text index fox leads to the article that holds the word, not to the article of the
  // headword fox.
  EXPECT_EQ(idx.texts("fox"), std::vector<std::string>{"The Quick fox"});
  EXPECT_EQ(idx.keys("th"), std::vector<std::string>{"the"});
  // Headwords themselves are not full-text words.
  EXPECT_TRUE(idx.read("k1").empty());
  // The ordinary entries are apart from them.
  idx.use(1);
  EXPECT_EQ(idx.texts("fox"), std::vector<std::string>{"A quick word"});
  EXPECT_TRUE(idx.read("quick").empty());
  EXPECT_EQ(count(readFile(dir / "f.idx"), "The Quick fox"), 1);
  // Nine distinct words: the, quick, fox, дом, и, b, bold, a, word.
  EXPECT_EQ(idx.metadata()["STATISTICS.FullTextWordCount"], "9");
}

TEST(IdxcOutput, SameInputSameBytes) {
  TempDir dir;
  std::string text;
  for (int i = 0; i < 300; ++i) {
    // 7919 mod 1000 is 919, which shares no factor with 1000, so i * 7919 % 1000 differs for every
    // i below 1000: the 300 keys are distinct and come in no order.
    text += "w" + std::to_string(i * 7919 % 1000) + "\tarticle " + std::to_string(i % 17) +
            " word" + std::to_string(i % 5) + "\n";
  }
  writeFile(dir / "x.txt", text);
  // The same name in two folders: the name is part of the metadata.
  fs::create_directory(dir / "a");
  fs::create_directory(dir / "b");
  for (const char* out : {"a/x.idx", "b/x.idx"}) {
    // -q silences the summary, so the output must be empty.
    RunResult r = idxc({"-q", (dir / "x.txt").string(), "-o", (dir / out).string()});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, "");
  }
  // Byte-identical output from two runs means nothing that changes between runs, such as time,
  // enters the index.
  EXPECT_TRUE(readFile(dir / "a/x.idx") == readFile(dir / "b/x.idx"));
  // Children in byte order: the keys come out sorted.
  Index idx(dir / "a/x.idx");
  idx.use(1);
  auto keys = idx.keys("w");
  // All 300 keys, sorted, since children are stored in byte order.
  EXPECT_EQ(keys.size(), 300u);
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
}

TEST(IdxcEncoding, Windows1251KeysBodiesAndLeftOutHeadwords) {
  TempDir dir;
  writeFile(dir / "ru.txt",
            "дом\tдом — house, 日本 & €\n"
            "日本\tJapan\n"
            "Ёлка\tfir\n");
  RunResult r = idxc(
      {"--encoding", "windows-1251", (dir / "ru.txt").string(), "-o", (dir / "ru.idx").string()});
  ASSERT_EQ(r.status, 0) << r.output;
  // A headword the code page cannot hold is named in the output and left out.
  EXPECT_NE(r.output.find("日本"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("1 headwords left out"), std::string::npos) << r.output;
  Index idx(dir / "ru.idx");
  idx.use(1);
  // дом, the dash and the euro sign exist in the code page; 日本 does not.
  EXPECT_EQ(idx.texts("\xE4\xEE\xEC"),
            std::vector<std::string>{"\xE4\xEE\xEC \x97 house, &#26085;&#26412; &amp; \x88"});
  EXPECT_EQ(idx.texts("\xA8\xEB\xEA\xE0"), std::vector<std::string>{"fir"});
  EXPECT_TRUE(idx.keys("J").empty());
  idx.use(2);
  // The full-text index is in the same code page.
  EXPECT_EQ(idx.read("\xE4\xEE\xEC").size(), 1u);
  EXPECT_EQ(idx.read("house").size(), 1u);
  // --encoding windows-1251 picks russian-1251.lang as the language file.
  EXPECT_EQ(idx.metadata()["OPTIONS.LanguageFile"], "russian-1251.lang");
}

// The keys fold as the language data file the index names folds them, so that a
// letter that data adds cannot leave a case twin out of reach.
TEST(IdxcEncoding, KeysFoldByTheLanguageFileTheIndexNames) {
  TempDir dir;
  // The ASCII letters, and windows-1252's e acute (E9) with its capital (C9).
  std::string lang;
  // The language file gives a line per letter pair, the lower-case byte and then its capital in
  // hex; the ASCII letters first, then E9 C9.
  for (int c = 0x61; c <= 0x7A; ++c) {
    char line[16];
    std::snprintf(line, sizeof line, "%X %X\n", c, c - 0x20);
    lang += line;
  }
  lang += "E9 C9\n";
  writeFile(dir / "e.lang", lang);
  // The two headwords differ only in the case of their first letter, written in UTF-8.
  writeFile(dir / "a.txt",
            "\xC3\x89"
            "cole\tcapital\n\xC3\xA9"
            "cole\tsmall\n");
  RunResult r = idxc({"-e", "windows-1252", "--language-file", (dir / "e.lang").string(),
                      (dir / "a.txt").string(), "-o", (dir / "a.idx").string()});
  ASSERT_EQ(r.status, 0) << r.output;
  Index idx(dir / "a.idx");
  idx.use(1);
  // Both fold to one key, written with the small letter, and the key in capitals finds both
  // articles.
  EXPECT_EQ(idx.keys("\xE9"), std::vector<std::string>{"\xE9"
                                                       "cole"});
  EXPECT_EQ(idx.texts("\xC9"
                      "COLE")
                .size(),
            2u);
}

TEST(IdxcEncoding, RefusesUnknownCodePagesAndThoseThatChangeAscii) {
  TempDir dir;
  writeFile(dir / "a.txt", "a\tb\n");
  // UTF-16 is refused because it does not keep ASCII as single bytes, the other name because no
  // code page has it; both exit with 1 and name the encoding.
  for (const char* enc : {"UTF-16", "no-such-code-page"}) {
    RunResult r = idxc({"-e", enc, (dir / "a.txt").string(), "-o", (dir / "a.idx").string()});
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find(enc), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(dir / "a.idx"));
  }
}

// Bad input stops the compiler with the file, the place and the cause, and leaves
// nothing behind: no index, no temporary file.
TEST(IdxcErrors, BadInputNamesFilePlaceAndCauseAndLeavesNoOutput) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* input;
    std::vector<std::string> expected;  // parts of the message
  };
  const std::vector<Case> cases = {
      {"truncated index line",
       [](const fs::path& d) {
         // The second line has a headword and an offset but no length.
         writeFile(d / "t.index", "apple\tA\tC\npear\tB");
         writeFile(d / "t.dict", "apple pear");
       },
       "t.index",
       {"t.index: line 2:", "expected a headword, an offset and a length"}},
      {"offset past the data",
       [](const fs::path& d) {
         // BA is 1 * 64 + 0 = 64, past the 10 bytes of t.dict.
         writeFile(d / "t.index", "apple\tA\tC\npear\tBA\tC\n");
         writeFile(d / "t.dict", "apple pear");
       },
       "t.index",
       {"t.index: line 2:", "offset 64", "passes the end"}},
      {"bad base-64 digit",
       [](const fs::path& d) {
         // * is not a base-64 digit.
         writeFile(d / "t.index", "apple\tA*\tC\n");
         writeFile(d / "t.dict", "apple pear");
       },
       "t.index",
       {"t.index: line 1:", "bad offset"}},
      {"cut dictzip data",
       [](const fs::path& d) {
         writeFile(d / "t.index", "apple\tA\tC\n");
         // Half of a gzip stream of 5010 bytes of text: the data ends inside the compressed
         // stream.
         std::string z = gzip(std::string(5000, 'a') + "apple pear");
         writeFile(d / "t.dict.dz", z.substr(0, z.size() / 2));
       },
       "t.index",
       {"t.dict.dz: offset", "cut short"}},
      {"ifo without its first line",
       [](const fs::path& d) {
         // The .ifo lacks its required first line.
         writeFile(d / "s.ifo", "version=2.4.2\nwordcount=1\n");
         writeFile(d / "s.idx", std::string("a\0", 2) + be32(0) + be32(1));
         writeFile(d / "s.dict", "x");
       },
       "s.ifo",
       {"s.ifo: line 1:", "not a StarDict .ifo file"}},
      {"ifo with bad offset bits",
       [](const fs::path& d) {
         writeFile(d / "s.ifo",
                   "StarDict's dict ifo file\nversion=3.0.0\nwordcount=1\nidxoffsetbits=48\n");
         // The .idx entry: "a", a zero byte, offset 0, size 1.
         writeFile(d / "s.idx", std::string("a\0", 2) + be32(0) + be32(1));
         writeFile(d / "s.dict", "x");
       },
       "s.ifo",
       {"s.ifo:", "idxoffsetbits must be 32 or 64"}},
      {"ifo word count wrong",
       [](const fs::path& d) {
         // wordcount says 2 but the .idx holds one entry; the message names the .idx.
         writeFile(d / "s.ifo", "StarDict's dict ifo file\nversion=2.4.2\nwordcount=2\n");
         writeFile(d / "s.idx", std::string("a\0", 2) + be32(0) + be32(1));
         writeFile(d / "s.dict", "x");
       },
       "s.ifo",
       {"s.idx:", "holds 1 entries", "wordcount=2"}},
      {"idx entry cut short",
       [](const fs::path& d) {
         writeFile(d / "s.ifo", "StarDict's dict ifo file\nversion=2.4.2\nwordcount=2\n");
         // The first entry is 2 + 4 + 4 = 10 bytes, so the second, which has no size, is cut short
         // at offset 10.
         writeFile(d / "s.idx",
                   std::string("a\0", 2) + be32(0) + be32(1) + std::string("b\0", 2) + be32(0));
         writeFile(d / "s.dict", "x");
       },
       "s.ifo",
       {"s.idx: offset 10:", "entry cut short"}},
      {"idx article past the data",
       [](const fs::path& d) {
         writeFile(d / "s.ifo", "StarDict's dict ifo file\nversion=2.4.2\nwordcount=1\n");
         // Size 2 from offset 0 passes the end of a one-byte .dict.
         writeFile(d / "s.idx", std::string("a\0", 2) + be32(0) + be32(2));
         writeFile(d / "s.dict", "x");
       },
       "s.ifo",
       {"s.idx: offset 0:", "passes the end"}},
      {"tab line without a tab",
       [](const fs::path& d) { writeFile(d / "w.txt", "a\tb\nc\tdd\nno tab here\n"); },
       "w.txt",
       {"w.txt: line 3:", "no tab"}},
      {"dsl article before a headword",
       [](const fs::path& d) { writeFile(d / "x.dsl", "#NAME \"x\"\n\tstray text\n"); },
       "x.dsl",
       {"x.dsl: line 2:", "before any headword"}},
      {"missing input", [](const fs::path&) {}, "nothing.txt", {"nothing.txt:", "No such file"}},
      // Read without waiting for a writer that never comes.
      {"a FIFO as input",
       [](const fs::path& d) { ASSERT_EQ(mkfifo((d / "w.txt").c_str(), 0600), 0); },
       "w.txt",
       {"w.txt:", "not a regular file"}},
      {"a FIFO as the data of a dictd dictionary",
       [](const fs::path& d) {
         writeFile(d / "t.index", "apple\tA\tC\n");
         ASSERT_EQ(mkfifo((d / "t.dict").c_str(), 0600), 0);
       },
       "t.index",
       {"t.dict:", "not a regular file"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    c.make(dir.path());
    std::vector<std::string> before;
    // The folder is listed before the run, with whatever make created, so any file the failed run
    // leaves behind shows up as a difference.
    for (auto& e : fs::directory_iterator(dir.path())) before.push_back(e.path().filename());
    RunResult r = idxc({(dir / c.input).string(), "-o", (dir / "out.idx").string()});
    EXPECT_EQ(r.status, 1) << r.output;
    for (const auto& part : c.expected) {
      EXPECT_NE(r.output.find(part), std::string::npos) << "want \"" << part << "\" in\n"
                                                        << r.output;
    }
    std::vector<std::string> after;
    for (auto& e : fs::directory_iterator(dir.path())) after.push_back(e.path().filename());
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before) << "the failed run left files behind";
  }
}

// An output that is one of the inputs, however it is named, is refused before anything
// is written: the sources stay as they were.
TEST(IdxcErrors, OutputThatIsAnInputIsRefused) {
  TempDir dir;
  writeFile(dir / "words.txt", "a\tb\n");
  writeFile(dir / "d.dsl", "w\n\tx\n");
  writeFile(dir / "t.index", "apple\tA\tC\n");
  writeFile(dir / "t.dict", "apple pear");
  fs::create_symlink("words.txt", dir / "link.txt");
  fs::create_hard_link(dir / "d.dsl", dir / "hard.dsl");
  const std::string w = (dir / "words.txt").string();
  struct Case {
    std::vector<std::string> args;
    std::string input;  // named in the message
  } cases[] = {
      {{w, "-o", w}, "words.txt"},
      {{w, "-o", (dir / "link.txt").string()}, "words.txt"},
      {{(dir / "d.dsl").string(), "-o", (dir / "." / "d.dsl").string()}, "d.dsl"},
      {{(dir / "d.dsl").string(), "-o", (dir / "hard.dsl").string()}, "d.dsl"},
      {{(dir / "t.index").string(), "-o", (dir / "t.dict").string()}, "t.dict"},
      {{w, (dir / "t.index").string(), "-o", (dir / "t.index").string()}, "t.index"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    std::map<std::string, std::string> before;
    // The whole folder, names and bytes, is read before each run and compared after it, so any
    // write to any file is caught.
    for (auto& e : fs::directory_iterator(dir.path())) before[e.path().filename()] = readFile(e);
    RunResult r = idxc(c.args);
    EXPECT_EQ(r.status, 1) << r.output;
    // The message names the input the output would have overwritten.
    EXPECT_NE(r.output.find(": is the input "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(c.input), std::string::npos) << r.output;
    std::map<std::string, std::string> after;
    for (auto& e : fs::directory_iterator(dir.path())) after[e.path().filename()] = readFile(e);
    EXPECT_EQ(after, before);
  }
}

// The output is written the way settings are saved: through a symbolic link to its
// target, never over a FIFO or a device, and a killed run's temporary file goes at the
// next run for the same output.
TEST(IdxcOutput, WrittenThroughTheSharedAtomicReplace) {
  TempDir dir;
  writeFile(dir / "w.txt", "a\tb\n");
  const std::string in = (dir / "w.txt").string();

  // link.idx points at real.idx, which does not exist yet; the index is written to the target and
  // the link stays a link.
  fs::create_symlink("real.idx", dir / "link.idx");
  RunResult r = idxc({in, "-o", (dir / "link.idx").string()});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(fs::is_symlink(dir / "link.idx"));
  EXPECT_TRUE(fs::is_regular_file(dir / "real.idx"));

  ASSERT_EQ(mkfifo((dir / "fifo.idx").c_str(), 0600), 0);
  r = idxc({in, "-o", (dir / "fifo.idx").string()});
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("fifo.idx: not a regular file"), std::string::npos) << r.output;
  EXPECT_TRUE(fs::is_fifo(dir / "fifo.idx"));
  // Root passes permission checks, so only root can make a device node and the read-only case
  // would not fail for root.
  if (::geteuid() == 0) {
    // A device node of its own (the one of /dev/null), never the system's.
    ASSERT_EQ(mknod((dir / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    r = idxc({in, "-o", (dir / "null").string()});
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_TRUE(fs::is_character_file(dir / "null"));
  } else {
    writeFile(dir / "locked.idx", "old");
    // Read-only to its owner: the run must fail and keep the old bytes.
    fs::permissions(dir / "locked.idx", fs::perms::owner_read);
    r = idxc({in, "-o", (dir / "locked.idx").string()});
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_EQ(readFile(dir / "locked.idx"), "old");
  }

  // Leftover temporary files of a killed run, in the two name patterns used for this output; the
  // next run for out.idx must remove both.
  writeFile(dir / "out.idx.tmp-Ab12Cd", std::string(1000, 'x'));
  writeFile(dir / ".out.idx.Ab12Cd", std::string(1000, 'x'));
  r = idxc({in, "-o", (dir / "out.idx").string()});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_FALSE(fs::exists(dir / "out.idx.tmp-Ab12Cd"));
  EXPECT_FALSE(fs::exists(dir / ".out.idx.Ab12Cd"));
}

// Help and the summary to a full disk: the loss is reported and the status says so.
TEST(IdxcErrors, OutputToAFullDiskIsAFailure) {
  TempDir dir;
  writeFile(dir / "w.txt", "a\tb\n");
  const std::string exe = quote((binDir() / "idxc").string());
  struct Case {
    std::string args;
    int status;
  } cases[] = {
      {"--help", 2},
      {quote((dir / "w.txt").string()) + " -o " + quote((dir / "w.idx").string()), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    // Order of redirections matters: 2>&1 first points stderr at the pipe, then >/dev/full points
    // only stdout at a device where every write fails with ENOSPC, so err receives the error
    // message alone.
    FILE* p = popen((exe + " " + c.args + " 2>&1 >/dev/full").c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string err;
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) err.append(buf, n);
    const int st = pclose(p);
    // Help exits with 2 as usual; a build whose summary could not be written exits with 1 although
    // the index was made.
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == c.status) << st;
    EXPECT_EQ(err, "idxc: standard output: No space left on device\n");
  }
}

TEST(IdxcErrors, AnOldIndexSurvivesAFailedRun) {
  TempDir dir;
  writeFile(dir / "good.txt", "a\tb\n");
  // The second line has no tab, which stops the run after the index of good.txt is in place.
  writeFile(dir / "bad.txt", "a\tb\nbroken\n");
  ASSERT_EQ(idxc({(dir / "good.txt").string(), "-o", (dir / "x.idx").string()}).status, 0);
  const std::string before = readFile(dir / "x.idx");
  EXPECT_EQ(idxc({(dir / "bad.txt").string(), "-o", (dir / "x.idx").string()}).status, 1);
  EXPECT_EQ(readFile(dir / "x.idx"), before);
}

// The sample dictionary the build makes, checked against its source key by key. It
// is case-insensitive: keys differing only in ASCII letter case are one key.
TEST(IdxcSample, EveryHeadwordOfTheSourceIsFoundWithItsArticle) {
  // sample.idx is made by the build; IDXC_SAMPLE_TXT is the path of its tab-separated source.
  const fs::path idxPath = binDir() / "dicts" / "sample.idx";
  ASSERT_TRUE(fs::exists(idxPath));
  // Folds only ASCII letters, as the index does; the articles of keys that fold alike are gathered
  // under one entry, in file order.
  auto fold = [](std::string k) {
    for (char& c : k) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return k;
  };
  std::vector<std::string> keys;
  std::map<std::string, std::vector<std::string>> articles;  // folded key -> articles
  const std::string text = readFile(IDXC_SAMPLE_TXT);
  // Each line is split at its first tab into headword and article; a line without a tab stops the
  // test.
  for (size_t pos = 0; pos < text.size();) {
    size_t end = text.find('\n', pos);
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    const size_t tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos);
    keys.push_back(line.substr(0, tab));
    articles[fold(keys.back())].push_back(line.substr(tab + 1));
  }
  // The index is read through file mapping and without it, and both must give the same answers.
  for (bool mapped : {true, false}) {
    Index idx(idxPath, mapped);
    idx.use(1);
    for (const auto& k : keys) {
      const auto texts = idx.texts(k);
      const auto& want = articles[fold(k)];
      ASSERT_EQ(texts.size(), want.size()) << k;
      // The article's first words, as stored (escaped, line breaks as <br>).
      for (size_t i = 0; i < want.size(); ++i) {
        // The stored text is escaped, so only the part before the first backslash, <, & or " is
        // compared, and at most 20 bytes of it.
        const std::string head = want[i].substr(0, want[i].find_first_of("\\<&\"")).substr(0, 20);
        EXPECT_EQ(texts[i].substr(0, head.size()), head) << k;
      }
    }
    const auto large = idx.texts("large");
    ASSERT_EQ(large.size(), 1u);
    // An article of more than 100000 bytes comes back whole.
    EXPECT_GT(large[0].size(), 100000u);
    EXPECT_EQ(idx.texts("colour"), idx.texts("colors"));
    // "bank" twice and "Bank" once: one key, in file order.
    EXPECT_EQ(idx.texts("Bank").size(), 3u);
    EXPECT_EQ(idx.keys("ban"), std::vector<std::string>{"bank"});
    EXPECT_EQ(idx.texts("escape")[0],
              "Less &lt;than&gt; &amp; &quot;quoted&quot; text: &lt;b&gt;not bold&lt;/b&gt;, "
              "a&amp;amp;b, 1 &lt; 2 &gt; 0.");
    EXPECT_EQ(idx.texts("Ångström").size(), 1u);
    EXPECT_EQ(idx.texts("домашний")[0], "домашний: domestic.<br>Пример: домашний адрес.");
    // Three keys begin with internation.
    EXPECT_EQ(idx.keys("internation").size(), 3u);
  }
}

}  // namespace

namespace {

// A zip archive as tools write them: local headers, data, central directory, end record.
struct ZipMember {
  // A member for makeZip. deflate selects method 8 (raw deflate) or 0 (stored); claimedSize, when
  // not -1, is written as the uncompressed size in both headers instead of the real one, to make
  // archives whose sizes lie.
  std::string name;
  std::string bytes;
  bool deflate = true;
  int64_t claimedSize = -1;  // the size the headers give, when not the real one
};

// These copy v's bytes as they lie in memory, so they are little-endian, as zip wants, only on a
// little-endian host.
std::string le16(uint16_t v) { return std::string(reinterpret_cast<char*>(&v), 2); }
std::string le32(uint32_t v) { return std::string(reinterpret_cast<char*>(&v), 4); }

// A negative windowBits makes zlib write raw deflate data with no header or trailer, as a zip
// member of method 8 holds.
std::string rawDeflate(const std::string& data) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out(deflateBound(&z, data.size()) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Writes each member's local header and data, then the central directory and the end record. The
// local header is 30 bytes and the central entry 46, each followed by the name; the end record is
// 22 bytes. No data descriptors and no ZIP64 fields are written.
std::string makeZip(const std::vector<ZipMember>& members) {
  std::string out, directory;
  for (const ZipMember& m : members) {
    const std::string data = m.deflate ? rawDeflate(m.bytes) : m.bytes;
    // The CRC is of the real bytes, even when claimedSize lies about their size.
    const uint32_t crc = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(m.bytes.data()), uInt(m.bytes.size())));
    const uint32_t size = m.claimedSize >= 0 ? uint32_t(m.claimedSize) : uint32_t(m.bytes.size());
    // Shared by both headers: version needed 20, flag 0x800 (names in UTF-8), method, zero time
    // and date, CRC, compressed size, uncompressed size and name length.
    const std::string common = le16(20) + le16(0x800) + le16(m.deflate ? 8 : 0) + le16(0) +
                               le16(0) + le32(crc) + le32(uint32_t(data.size())) + le32(size) +
                               le16(uint16_t(m.name.size()));
    const uint32_t local = uint32_t(out.size());
    // The local header: signature, the shared fields, an empty extra field, the name, then the
    // data.
    out += le32(0x04034b50) + common + le16(0) + m.name + data;
    // The central entry adds the version made by, empty extra and comment fields, disk 0, zero
    // attributes and the local header's offset.
    directory += le32(0x02014b50) + le16(20) + common + le16(0) + le16(0) + le16(0) + le16(0) +
                 le32(0) + le32(local) + m.name;
  }
  const uint32_t at = uint32_t(out.size());
  // The end record: signature, disk numbers 0, the member count twice, the directory's size and
  // offset, and no comment.
  out += directory + le32(0x06054b50) + le16(0) + le16(0) + le16(uint16_t(members.size())) +
         le16(uint16_t(members.size())) + le32(uint32_t(directory.size())) + le32(at) + le16(0);
  return out;
}

// A picture the article view can decode: a 2 x 2 PNG of one colour, made with zlib.
std::string tinyPng() {
  // A PNG chunk: the data's length in big endian, the type, the data, and a CRC over type and
  // data.
  auto chunk = [](const std::string& type, const std::string& data) {
    std::string body = type + data;
    const uint32_t crc =
        uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size())));
    return be32(uint32_t(data.size())) + body + be32(crc);
  };
  std::string rows;
  // Each of the two rows begins with filter byte 0, followed by the row's pixel bytes.
  for (int y = 0; y < 2; ++y) rows += std::string(1, '\0') + "\xff\x80\x00\xff\x80\x00";
  // compress writes a zlib stream, the form IDAT data takes.
  uLongf n = compressBound(uLong(rows.size()));
  std::string packed(n, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &n, reinterpret_cast<const Bytef*>(rows.data()),
           uLong(rows.size()));
  packed.resize(n);
  return std::string("\x89PNG\r\n\x1a\n", 8) +
         chunk("IHDR", be32(2) + be32(2) + std::string("\x08\x02\x00\x00\x00", 5)) +
         chunk("IDAT", packed) + chunk("IEND", "");
}

// The names and bytes of an index's resource file.
std::map<std::string, std::string> resourcesOf(const fs::path& index) {
  std::string error;
  // fileFor gives the resource file that belongs to the index (st.idx has st.res beside it); when
  // it cannot be opened the test fails and an empty map is returned.
  auto file = resources::TResourceFile::open(resources::fileFor(index.string()), &error);
  std::map<std::string, std::string> out;
  if (!file) {
    ADD_FAILURE() << error;
    return out;
  }
  for (size_t i = 0; i < file->size(); ++i) out[std::string(file->name(i))] = file->bytes(i);
  return out;
}

std::vector<std::string> filesIn(const fs::path& dir) {
  std::vector<std::string> out;
  // Sorted, so two listings of one folder compare equal whatever order the directory gives.
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

// The files a StarDict dictionary's res/ folder holds, and those of a DSL dictionary's
// .dsl.files.zip and .dsl.files/ folder, go into one resource file beside the index;
// nothing outside the folder is read, not even through a link.
TEST(IdxcResources, StarDictFolderAndDslZipAreCompiledIntoOneResourceFile) {
  TempDir dir;
  const std::string png = tinyPng();
  {
    SCOPED_TRACE("StarDict");
    StarDict s;
    s.ifoExtra = "sametypesequence=h\n";
    s.add("cat", "<img src=\"img/cat.png\">");
    fs::create_directories(dir / "sd" / "res" / "img");
    s.write(dir / "sd" / "st", false);
    writeFile(dir / "sd" / "res" / "img" / "cat.png", png);
    writeFile(dir / "sd" / "res" / "style.css", "b { color: red }");
    writeFile(dir / "secret.txt", "outside");
    // A link to a file outside res/ and a link to a folder above it; neither is followed, so
    // neither link.txt nor anything under up/ appears among the resources.
    fs::create_symlink(dir / "secret.txt", dir / "sd" / "res" / "link.txt");
    fs::create_directory_symlink(dir.path(), dir / "sd" / "res" / "up");
    RunResult r = idxc({(dir / "sd" / "st.ifo").string(), "-o", (dir / "st.idx").string()});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(resourcesOf(dir / "st.idx"),
              (std::map<std::string, std::string>{{"img/cat.png", png},
                                                  {"style.css", "b { color: red }"}}));
    auto file = resources::TResourceFile::open((dir / "st.res").string());
    ASSERT_TRUE(file);
    std::string_view found;
    // A lookup finds the resource with backslashes, a leading slash, a leading ./ or letters in
    // another case.
    for (const char* asked : {"img/cat.png", "img\\cat.png", "/img/cat.png", "./IMG/Cat.PNG"}) {
      EXPECT_TRUE(file->find(asked, &found) && found == png) << asked;
    }
    // The folder is part of the name, and the name must match whole.
    EXPECT_FALSE(file->find("cat.png", &found));
    EXPECT_FALSE(file->find("img/cat.pn", &found));
  }
  {
    SCOPED_TRACE("DSL");
    const std::string wav = "RIFF....WAVEfmt " + std::string(64, '\x01');
    writeFile(dir / "d.dsl",
              "#NAME \"Media\"\n\ncat\n\t[s]cat 1.png[/s] [s]meow.wav[/s] [s]notes.pdf[/s]\n");
    // Members: a stored name with a space, a folder entry (not a resource), a deflated WAV, a
    // document, a name with backslashes that becomes img/c.png, and an empty file.
    writeFile(dir / "d.dsl.files.zip", makeZip({{"cat 1.png", png, false},
                                                {"sounds/", "", false},
                                                {"meow.wav", wav, true},
                                                {"notes.pdf", "%PDF", true},
                                                {"\\img\\c.png", png, true},
                                                {"empty.txt", "", true}}));
    fs::create_directories(dir / "d.dsl.files");
    // meow.wav is also in the archive, which is read first, so this copy is dropped with a
    // warning; extra.ogg exists only here.
    writeFile(dir / "d.dsl.files" / "meow.wav", "the folder's copy");
    writeFile(dir / "d.dsl.files" / "extra.ogg", "OggS");
    RunResult r = idxc({(dir / "d.dsl").string(), "-o", (dir / "d.idx").string()});
    ASSERT_EQ(r.status, 0) << r.output;
    // Six resources, and the byte count in the summary is the size of the resource file written.
    EXPECT_NE(
        r.output.find("; 6 resources, " + std::to_string(fs::file_size(dir / "d.res")) + " bytes"),
        std::string::npos)
        << r.output;
    // Of two files of one name the first read (the archive's) is kept, with a warning.
    EXPECT_NE(r.output.find("\"meow.wav\" comes twice; the first one is kept"), std::string::npos)
        << r.output;
    EXPECT_EQ(resourcesOf(dir / "d.idx"),
              (std::map<std::string, std::string>{{"cat 1.png", png},
                                                  {"empty.txt", ""},
                                                  {"extra.ogg", "OggS"},
                                                  {"img/c.png", png},
                                                  {"meow.wav", wav},
                                                  {"notes.pdf", "%PDF"}}));
    Index idx(dir / "d.idx");
    idx.use(1);
    // [s] makes an image of a picture with its name percent-encoded, a sound link of a sound, and
    // a plain link of anything else.
    EXPECT_EQ(idx.texts("cat"),
              std::vector<std::string>{
                  "<img src=\"cat%201.png\" alt=\"cat 1.png\"> "
                  "<a class=\"sound\" href=\"sound://meow.wav\" title=\"meow.wav\">▶</a> "
                  "<a href=\"notes.pdf\">notes.pdf</a>"});
    // A build without resources takes the old resource file away.
    fs::remove(dir / "d.dsl.files.zip");
    fs::remove_all(dir / "d.dsl.files");
    r = idxc({(dir / "d.dsl").string(), "-o", (dir / "d.idx").string()});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(fs::exists(dir / "d.idx"));
    EXPECT_FALSE(fs::exists(dir / "d.res"));
  }
}

// Archives another tool wrote (Python's zipfile: stored, deflated, a folder entry,
// a ZIP64 local header) are read as it wrote them.
TEST(IdxcResources, ArchivesOfAnotherWriterAreRead) {
  // Archives from the corpus folder IDXC_ZIP_CORPUS; the DSL does not refer to their files, and
  // they are compiled in anyway.
  const std::map<std::string, std::map<std::string, std::string>> expected = {
      {"media.zip",
       {{"cat.png", "\x89PNG...."}, {"sounds/meow.wav", "RIFF" + std::string(200, '\x01')}}},
      {"zip64.zip",
       {{"a.ogg",
         [] {
           std::string s;
           for (int i = 0; i < 20; ++i) s += "OggS";
           return s;
         }()}}},
  };
  for (const auto& [zip, files] : expected) {
    SCOPED_TRACE(zip);
    TempDir dir;
    writeFile(dir / "d.dsl", "cat\n\tcat\n");
    fs::copy_file(fs::path(IDXC_ZIP_CORPUS) / zip, dir / "d.dsl.files.zip");
    RunResult r = idxc({(dir / "d.dsl").string(), "-o", (dir / "d.idx").string()});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(resourcesOf(dir / "d.idx"), files);
  }
}

// A hostile or damaged archive stops the compilation with a message that names it and
// the cause, and nothing is written: no index, no resource file, no temporary file.
TEST(IdxcResources, HostileArchivesAreRefusedAndNothingIsWritten) {
  const std::string png = tinyPng();
  const std::string good = makeZip({{"a.png", png, true}});
  // Counted back from the end of the one-member archive: the 22-byte end record, the 46-byte
  // central entry and the 5-byte name give the central entry's offset.
  const size_t directory = good.size() - 22 - 46 - 5;  // one entry, "a.png"
  std::string cutDirectory = good;
  // Byte 20 of the central entry is its compressed size; taking out 10 bytes there shortens the
  // archive, so the end record's offset and size point past it.
  cutDirectory.erase(directory + 20, 10);
  std::string tooMany = good;
  // Byte 8 of the end record starts the two member counts; both become 2 for a directory that
  // holds one entry.
  tooMany.replace(good.size() - 22 + 8, 4, le16(2) + le16(2));
  std::string pastData = good;
  // The central entry's compressed size becomes 1 MiB, more than the archive holds.
  pastData.replace(directory + 20, 4, le32(1 << 20));
  std::string badCrc = makeZip({{"a.png", png, false}});
  // The stored data begins after the 30-byte local header and the 5-byte name; one bit of its
  // eleventh byte is flipped, so the CRC no longer matches.
  badCrc[30 + 5 + 10] ^= 1;
  const struct {
    const char* what;
    std::string zip;
    std::string message;
  } cases[] = {
      {"bomb", makeZip({{"zeros.wav", std::string(size_t{65} << 20, '\0'), true}}),
       "inflate to more than 64 MiB"},
      {"size too small", makeZip({{"a.wav", std::string(5000, 'x'), true, 100}}),
       "\"a.wav\" inflates to more than the 100 bytes its directory entry gives"},
      {"size too large", makeZip({{"a.wav", std::string(100, 'x'), true, 5000}}),
       "\"a.wav\" inflates to 100 bytes, not the 5000 its directory entry gives"},
      {"stored size lie", makeZip({{"a.wav", "abc", false, 4}}), "is stored, but its sizes differ"},
      {"parent", makeZip({{"../evil.png", png, true}}),
       "\"../evil.png\" leads out of the dictionary"},
      {"deeper parent", makeZip({{"img/../../evil.png", png, true}}),
       "leads out of the dictionary"},
      {"absolute", makeZip({{"/tmp/evil.png", png, true}}),
       "\"/tmp/evil.png\" is an absolute path"},
      {"backslashes", makeZip({{"..\\evil.png", png, true}}), "\"../evil.png\" leads out"},
      {"cut directory", cutDirectory, "the central directory lies outside the archive"},
      {"count past the directory", tooMany, "more members than the central directory holds"},
      {"cut end", good.substr(0, good.size() - 10), "no end of central directory"},
      {"data past the directory", pastData, "\"a.png\" is larger than the archive holds"},
      {"crc", badCrc, "fails its CRC check"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    writeFile(dir / "d.dsl", "cat\n\t[s]a.png[/s]\n");
    writeFile(dir / "d.dsl.files.zip", c.zip);
    const std::vector<std::string> before = filesIn(dir.path());
    RunResult r = idxc({(dir / "d.dsl").string(), "-o", (dir / "d.idx").string()});
    // Any non-zero status; the message names the archive and the cause, and the folder holds the
    // same files as before.
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("d.dsl.files.zip"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    EXPECT_EQ(filesIn(dir.path()), before);
  }
}

// A damaged resource file is refused or read within its bounds, wherever it is cut.
TEST(IdxcResources, ACutOrDamagedResourceFileIsNeverReadPastItsEnd) {
  TempDir dir;
  writeFile(dir / "d.dsl", "cat\n\t[s]a.png[/s]\n");
  // Three small members, two deflated and one in a subfolder, so that the resource file has a
  // table of three entries.
  writeFile(dir / "d.dsl.files.zip",
            makeZip({{"a.png", "PNG", false}, {"b.wav", "WAV", true}, {"c/d.ogg", "OGG", true}}));
  ASSERT_EQ(idxc({(dir / "d.dsl").string(), "-o", (dir / "d.idx").string()}).status, 0);
  const std::string whole = readFile(dir / "d.res");
  ASSERT_EQ(resourcesOf(dir / "d.idx").size(), 3u);
  size_t opened = 0;
  for (size_t n = 0; n < whole.size(); ++n) {
    // Every proper prefix of the resource file, from empty to one byte short.
    writeFile(dir / "cut.res", whole.substr(0, n));
    opened += resources::TResourceFile::open((dir / "cut.res").string()) != nullptr;
  }
  EXPECT_EQ(opened, 0u);  // the table is at the end: every cut loses a part of it
  // Every byte of the table and the header changed in turn: what opens stays in bounds.
  const size_t table =
      whole.size() - 8 - 3 * resources::kEntrySize - std::string("a.pngb.wavc/d.ogg").size();
  // Two header bytes and bytes at several offsets inside the entries are each changed by adding
  // 0x41, one at a time.
  for (size_t at : {size_t{8}, size_t{9}, table, table + 4, table + 8, table + 12, table + 16,
                    table + 24, table + 32, table + 40}) {
    std::string bad = whole;
    bad[at] = char(bad[at] + 0x41);
    writeFile(dir / "bad.res", bad);
    auto file = resources::TResourceFile::open((dir / "bad.res").string());
    if (!file) continue;
    for (size_t i = 0; i < file->size(); ++i) {
      const std::string_view b = file->bytes(i);
      // Whatever still opens must keep every member's bytes before the first name, so no read
      // reaches into the names or past them.
      EXPECT_LE(b.data() + b.size(), file->name(0).data()) << at;
    }
  }
}
