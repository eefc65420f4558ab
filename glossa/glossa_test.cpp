// Glossa.so driven through its exports, loaded by file name as the engine loads it.
#include "vellum/glossa.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "testsupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::binDir;
using testsupport::Library;
using testsupport::TempDir;
using testsupport::writeFile;

// Binds each export by name into the member of the same name. When the library fails to load, the
// early return leaves every member null. Language data taken through load is freed by the
// destructor, so a test need not release it.
struct Glossa {
  explicit Glossa(const fs::path& path) : lib(path) {
    EXPECT_TRUE(lib.loaded()) << lib.error();
    if (!lib.loaded()) return;
    isEmptyStr = lib.fn<GlossaIsEmptyStr>("isEmptyStr");
    isBlank = lib.fn<GlossaIsBlank>("isBlank");
    isEmpty = lib.fn<GlossaIsEmpty>("isEmpty");
    getLangData = lib.fn<GlossaGetLangData>("getLangData");
    freeLangData = lib.fn<GlossaFreeLangData>("freeLangData");
    isAlpha = lib.fn<GlossaIsAlpha>("isAlpha");
    isUpper = lib.fn<GlossaIsUpper>("isUpper");
    isLower = lib.fn<GlossaIsLower>("isLower");
    toUpper = lib.fn<GlossaToUpper>("toUpper");
    invertCase = lib.fn<GlossaInvertCase>("invertCase");
    toLowerStr = lib.fn<GlossaToLowerStr>("toLowerStr");
    toUpperStr = lib.fn<GlossaToUpperStr>("toUpperStr");
    toLower = lib.fn<GlossaToLower>("toLower");
    indexOf = lib.fn<GlossaIndexOf>("indexOf");
    compareSymbols = lib.fn<GlossaCompareSymbols>("compareSymbols");
    normalizeKey = lib.fn<GlossaNormalizeKey>("normalizeKey");
    normalizeStr = lib.fn<GlossaNormalizeStr>("normalizeStr");
  }

  // Loads a file as language data; released when this object dies.
  void* load(const std::string& file) {
    void* data = getLangData(file.c_str());
    // Only non-null results are kept, so the destructor frees exactly the data that exists.
    if (data) loaded.push_back(data);
    return data;
  }
  ~Glossa() {
    // freeLangData is null when the library did not load, and loaded is then empty as well.
    if (freeLangData) {
      for (void* d : loaded) freeLangData(d);
    }
  }

  Library lib;
  std::vector<void*> loaded;
  GlossaIsEmptyStr isEmptyStr = nullptr;
  GlossaIsBlank isBlank = nullptr;
  GlossaIsEmpty isEmpty = nullptr;
  GlossaGetLangData getLangData = nullptr;
  GlossaFreeLangData freeLangData = nullptr;
  GlossaIsAlpha isAlpha = nullptr;
  GlossaIsUpper isUpper = nullptr;
  GlossaIsLower isLower = nullptr;
  GlossaToUpper toUpper = nullptr;
  GlossaInvertCase invertCase = nullptr;
  GlossaToLowerStr toLowerStr = nullptr;
  GlossaToUpperStr toUpperStr = nullptr;
  GlossaToLower toLower = nullptr;
  GlossaIndexOf indexOf = nullptr;
  GlossaCompareSymbols compareSymbols = nullptr;
  GlossaNormalizeKey normalizeKey = nullptr;
  GlossaNormalizeStr normalizeStr = nullptr;
};

class GlossaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // g is built before SetUp runs, so a missing library skips each test instead of calling null
    // pointers.
    if (!g.lib.loaded()) GTEST_SKIP() << "Glossa.so not loadable";
  }
  Glossa g{binDir() / "Glossa.so"};
};

using Table = std::array<int, 256>;

Table identity() {
  Table t;
  for (int i = 0; i < 256; ++i) t[i] = i;
  return t;
}

Table asciiLetters() {
  Table t = identity();
  // 'a' (0x61) maps to 0x41, and so on through 'z'; every other byte stays its own upper case.
  for (int c = 'a'; c <= 'z'; ++c) t[c] = c - 0x20;
  return t;
}

Table russian1251() {
  Table t = asciiLetters();
  // Bytes 0xE0..0xFF fold to 0xC0..0xDF (0xE0 to 0xC0), and 0xB8 alone folds to 0xA8.
  for (int c = 0xE0; c <= 0xFF; ++c) t[c] = c - 0x20;
  t[0xB8] = 0xA8;
  return t;
}

// Every derived function agrees with the expected upper-case table on all 256 bytes.
void expectFolds(const Glossa& g, void* data, const Table& upper) {
  // lower is upper inverted: upper[0x61] = 0x41 gives lower[0x41] = 0x61. If two bytes shared one
  // upper case, the later one would win here; the tables above are one-to-one.
  Table lower = identity();
  for (int b = 0; b < 256; ++b) {
    if (upper[b] != b) lower[upper[b]] = b;
  }
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << b);
    // A byte is lower case when it folds to another byte, and upper case when another byte folds
    // to it. 0x31 is neither, so it must not be alphabetic, and invertCase must return it
    // unchanged.
    bool isLower = upper[b] != b, isUpper = lower[b] != b;
    EXPECT_EQ(g.toUpper(data, b), upper[b]);
    EXPECT_EQ(g.toLower(data, b), lower[b]);
    EXPECT_EQ(g.isLower(data, b), isLower ? 1 : 0);
    EXPECT_EQ(g.isUpper(data, b), isUpper ? 1 : 0);
    EXPECT_EQ(g.isAlpha(data, b), isLower || isUpper ? 1 : 0);
    EXPECT_EQ(g.invertCase(data, b), isLower ? upper[b] : lower[b]);
    // This also holds for caseless bytes, where upper[b] is b itself.
    EXPECT_EQ(g.compareSymbols(data, b, upper[b]), 0);
  }
}

TEST_F(GlossaTest, ShippedLanguageFilesFoldTheirLetters) {
  struct Case {
    const char* file;
    Table upper;
  };
  // Both english.lang and utf8.lang are expected to fold ASCII letters alone.
  for (const Case& c : {Case{"english.lang", asciiLetters()}, Case{"utf8.lang", asciiLetters()},
                        Case{"russian-1251.lang", russian1251()}}) {
    SCOPED_TRACE(c.file);
    // load keeps the pointer for the fixture's destructor; ASSERT_NE ends the loop at the first
    // file that fails.
    void* data = g.load((binDir() / c.file).string());
    ASSERT_NE(data, nullptr);
    expectFolds(g, data, c.upper);
  }
}

TEST_F(GlossaTest, WithoutLanguageDataOnlyAsciiLettersFold) {
  // A null language data pointer must act exactly as the ASCII table.
  expectFolds(g, nullptr, asciiLetters());
}

TEST_F(GlossaTest, StringsFoldInPlace) {
  void* ru = g.load((binDir() / "russian-1251.lang").string());
  void* utf8 = g.load((binDir() / "utf8.lang").string());
  ASSERT_NE(ru, nullptr);
  ASSERT_NE(utf8, nullptr);

  // "ёжик Yo" in windows-1251.
  char text[] = "\xB8\xE6\xE8\xEA Yo";
  // Folding happens in place and returns the same pointer; bytes outside the table, such as the
  // space, stay as they are.
  EXPECT_EQ(g.toUpperStr(ru, text), text);
  EXPECT_STREQ(text, "\xA8\xC6\xC8\xCA YO");
  EXPECT_EQ(g.toLowerStr(ru, text), text);
  EXPECT_STREQ(text, "\xB8\xE6\xE8\xEA yo");

  // Byte-wise folding leaves multi-byte UTF-8 characters ("ёж") alone.
  char mixed[] = "\xD1\x91\xD0\xB6 abc";
  // utf8.lang folds only ASCII letters, so the bytes 0xD1 0x91 0xD0 0xB6 are left unchanged.
  g.toUpperStr(utf8, mixed);
  EXPECT_STREQ(mixed, "\xD1\x91\xD0\xB6 ABC");

  // A null text comes back null with or without language data; an empty text comes back as the
  // same pointer.
  EXPECT_EQ(g.toUpperStr(ru, nullptr), nullptr);
  EXPECT_EQ(g.toLowerStr(nullptr, nullptr), nullptr);
  char empty[] = "";
  EXPECT_EQ(g.toUpperStr(nullptr, empty), empty);
}

TEST_F(GlossaTest, BytesAreTheLowEightBits) {
  void* ru = g.load((binDir() / "russian-1251.lang").string());
  ASSERT_NE(ru, nullptr);
  // A signed char passed as int, and a value with bits above the byte.
  EXPECT_EQ(g.toUpper(ru, static_cast<char>(0xE0)), 0xC0);
  // 0x1E0 & 0xFF is 0xE0, hence 0xC0. Likewise 0x161 becomes 0x61, which folds to 'A' with no
  // language data.
  EXPECT_EQ(g.toUpper(ru, 0x1E0), 0xC0);
  EXPECT_EQ(g.toUpper(nullptr, 0x161), 'A');
  // -1 has 0xFF as its low byte; 0xFF is lower case in this table, so toLower returns it as it is.
  EXPECT_EQ(g.toLower(ru, -1), 0xFF);
  EXPECT_EQ(g.isAlpha(ru, static_cast<char>(0xB8)), 1);
  // 0x100 has 0 as its low byte, which counts as empty.
  EXPECT_EQ(g.isEmpty(0x100), 1);
  // The searched byte is compared by its low 8 bits, so a negative char still matches 0xE1 at
  // position 1.
  EXPECT_EQ(g.indexOf("a\xE1z", static_cast<char>(0xE1)), 1);
}

TEST_F(GlossaTest, CompareSymbolsOrdersAfterFolding) {
  void* ru = g.load((binDir() / "russian-1251.lang").string());
  ASSERT_NE(ru, nullptr);
  // With the table, 0xE0 and 0xC0 fold to the same byte, 'a' folds to 0x41 (below 'B'), and 0xFF
  // folds to 0xDF (above 0xC0).
  EXPECT_EQ(g.compareSymbols(ru, 0xE0, 0xC0), 0);
  EXPECT_LT(g.compareSymbols(ru, 'a', 'B'), 0);
  EXPECT_GT(g.compareSymbols(ru, 0xFF, 0xC0), 0);
  // Without language data 0xE0 does not fold, so it differs from 0xC0, while ASCII letters still
  // fold.
  EXPECT_NE(g.compareSymbols(nullptr, 0xE0, 0xC0), 0);
  EXPECT_LT(g.compareSymbols(nullptr, 'a', 'B'), 0);
}

TEST_F(GlossaTest, TextPredicatesAndSearch) {
  EXPECT_EQ(g.isEmptyStr(nullptr), 1);
  EXPECT_EQ(g.isEmptyStr(""), 1);
  // A single space is not empty here, though isBlank accepts it.
  EXPECT_EQ(g.isEmptyStr(" "), 0);

  EXPECT_EQ(g.isBlank(nullptr), 1);
  EXPECT_EQ(g.isBlank(""), 1);
  EXPECT_EQ(g.isBlank(" \t\r\n\v\f"), 1);
  EXPECT_EQ(g.isBlank("  x "), 0);
  // Only ASCII white space counts, so 0xA0 makes the text non-blank.
  EXPECT_EQ(g.isBlank("\xA0"), 0);

  for (int c : {0, +' ', +'\t', +'\n', +'\r', +'\v', +'\f'}) EXPECT_EQ(g.isEmpty(c), 1) << c;
  for (int c : {+'a', +'0', 0xA0, 0xFF}) EXPECT_EQ(g.isEmpty(c), 0) << c;

  EXPECT_EQ(g.indexOf("abcabc", 'c'), 2);
  EXPECT_EQ(g.indexOf("abc", 'a'), 0);
  EXPECT_EQ(g.indexOf("abc", 'x'), -1);
  // The terminating NUL is never found as a byte of the text.
  EXPECT_EQ(g.indexOf("abc", 0), -1);
  EXPECT_EQ(g.indexOf("", 'a'), -1);
  EXPECT_EQ(g.indexOf(nullptr, 'a'), -1);
  EXPECT_EQ(g.indexOf("abc", 'A'), -1);  // exact bytes, no folding
}

// normalizeStr's answer as a value, nullopt for null.
std::optional<std::string> normalized(const Glossa& g, const std::string& text) {
  // The result is copied at once because the service reuses its buffer at the next call, and so
  // that EXPECT_EQ compares contents rather than pointers.
  const char* r = g.normalizeStr(text.c_str());
  return r ? std::optional<std::string>(r) : std::nullopt;
}

TEST_F(GlossaTest, NormalizeStrGivesTheDictionaryFormThroughMorphology) {
  // Null answers cover a word already in dictionary form, an unknown word, a non-word, several
  // words, empty and white-space-only texts, and texts of 300 bytes and 1 MiB.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"dictionaries", "dictionary"},
      {"mice", "mouse"},
      {"went", "go"},
      {"книгами", "книга"},
      {"  mice\r\n", "mouse"},  // as copied, with its surrounding white space
      {"dictionary", std::nullopt},
      {"qzxwvkj", std::nullopt},
      {"!!!", std::nullopt},
      {"two words", std::nullopt},
      {"", std::nullopt},
      {" \t ", std::nullopt},
      {"\xef\xbb", std::nullopt},
      {std::string(300, 'a'), std::nullopt},
      {std::string(1 << 20, 'a'), std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(normalized(g, text), expected) << text.substr(0, 20);
  }
  EXPECT_EQ(g.normalizeStr(nullptr), nullptr);
  EXPECT_EQ(g.normalizeKey("mice"), nullptr) << "keys are looked up as they are";
}

TEST_F(GlossaTest, NormalizeStrInAnEightBitCodePage) {
  auto setCodePage = g.lib.fn<GlossaSetCodePage>("setCodePage");
  ASSERT_NE(setCodePage, nullptr);
  // From here on, texts in and out are windows-1251 bytes; the test ends by setting "utf8", so the
  // code page is UTF-8 again when it finishes.
  EXPECT_EQ(setCodePage("windows-1251"), 1);
  const std::string knigami = "\xea\xed\xe8\xe3\xe0\xec\xe8";  // книгами
  const std::string kniga = "\xea\xed\xe8\xe3\xe0";            // книга
  EXPECT_EQ(normalized(g, knigami), kniga);
  EXPECT_EQ(normalized(g, "mice"), "mouse");
  EXPECT_EQ(normalized(g, "книгами"), std::nullopt) << "UTF-8 bytes are other letters here";

  // Neither an unknown name nor null is accepted, and windows-1251 stays in force.
  EXPECT_EQ(setCodePage("no-such-code-page"), 0);
  EXPECT_EQ(setCodePage(nullptr), 0);
  EXPECT_EQ(normalized(g, knigami), kniga) << "a refused code page changes nothing";

  EXPECT_EQ(setCodePage("utf8"), 1);
  EXPECT_EQ(normalized(g, "книгами"), "книга");
  // Back in UTF-8, the windows-1251 bytes no longer spell the word.
  EXPECT_EQ(normalized(g, knigami), std::nullopt);
}

// Glossa.so copied alone into a folder: mcr.so is found as the programs find
// libraries, zal.mcr only in the current folder.
TEST(GlossaMorphology, FindsTheDictionaryFileInTheCurrentFolder) {
  // Each round copies Glossa.so into a fresh folder, because the morphology is tried once per
  // loaded library and a failure is final. The copy in lib has no zal.mcr beside it, so the
  // dictionary can only come from the entered folder.
  for (bool withDict : {false, true}) {
    TempDir dir;
    fs::create_directory(dir / "lib");
    fs::copy_file(binDir() / "Glossa.so", dir / "lib" / "Glossa.so");
    if (withDict) fs::copy_file(binDir() / "zal.mcr", dir / "zal.mcr");
    dir.enter();
    // Loaded after enter, so the current folder is the one with or without zal.mcr.
    Glossa g{dir / "lib" / "Glossa.so"};
    ASSERT_TRUE(g.normalizeStr);
    if (withDict) {
      EXPECT_STREQ(g.normalizeStr("went"), "go");
    } else {
      EXPECT_EQ(g.normalizeStr("went"), nullptr) << "no zal.mcr: no morphology";
    }
  }
}

TEST_F(GlossaTest, MissingFilesGiveNoData) {
  TempDir dir;
  // Entering an empty folder keeps the relative names from matching files in the current
  // directory.
  dir.enter();
  EXPECT_EQ(g.getLangData(nullptr), nullptr);
  EXPECT_EQ(g.getLangData(""), nullptr);
  EXPECT_EQ(g.getLangData("no-such.lang"), nullptr);
  EXPECT_EQ(g.getLangData((dir / "no-such.lang").c_str()), nullptr);
  // Names that lead to no regular file; opening the FIFO must not wait for a writer.
  fs::create_directory(dir / "folder.lang");
  EXPECT_EQ(g.getLangData("folder.lang"), nullptr);
  ASSERT_EQ(mkfifo((dir / "fifo.lang").c_str(), 0600), 0);
  EXPECT_EQ(g.getLangData("fifo.lang"), nullptr);
  // /dev/zero exists, but it is a character device, not a regular file.
  EXPECT_EQ(g.getLangData("/dev/zero"), nullptr);
  // Freeing null must be accepted.
  g.freeLangData(nullptr);
}

// Each text goes to its own file and must be refused whole. The 70 KiB text exceeds the 64 KiB
// limit even though its first line is valid. In "61 41\n41 30\n", 0x61 folds to 0x41 and 0x41 to
// 0x30, so folding twice gives a different byte.
TEST_F(GlossaTest, MalformedFilesGiveNoData) {
  const std::vector<std::string> bad = {
      "6141\n",                       // one token
      "61\n",                         // no upper case
      "61 41 42\n",                   // a third field
      "61 41 # ok\nzz 41\n",          // not hexadecimal
      "100 41\n",                     // above FF
      "061 41\n",                     // three digits
      "61 -1\n",                      // sign
      "0x61 0x41\n",                  // prefix
      "61 41\n61 42\n",               // conflicting entries
      "61 41\n41 30\n",               // folding would take two steps
      "41 30\n61 41\n",               // the same chain listed the other way round
      std::string("61 41\n\0\n", 8),  // NUL byte
      "\x7F"
      "ELF\x02\x01\x01",                               // some binary file
      "61 41\n" + std::string(70 * 1024, '#') + "\n",  // too large to be language data
  };
  TempDir dir;
  int n = 0;
  for (const std::string& text : bad) {
    fs::path file = dir / ("bad" + std::to_string(n++) + ".lang");
    writeFile(file, text);
    EXPECT_EQ(g.load(file.string()), nullptr) << testing::PrintToString(text);
  }
}

TEST_F(GlossaTest, AcceptedFileVariants) {
  struct Case {
    std::string text;
    std::vector<std::pair<int, int>> upper;  // byte, upper case
    std::vector<std::pair<int, int>> lower;  // byte, lower case
  };
  // With no entries, every byte is its own case. "  a  1" maps 0x0A to 0x01, which makes 0x0A the
  // lower case of 0x01. A repeated entry with the same upper case is accepted, and "41 41" maps a
  // byte to itself without making it anyone's lower case.
  const std::vector<Case> good = {
      {"", {{'a', 'a'}, {0xE0, 0xE0}}, {{'A', 'A'}}},  // no entries: nothing folds
      {"# only a comment\n\n   \n", {{'a', 'a'}}, {}},
      {"e0 c0\r\nB8\tA8\r\n", {{0xE0, 0xC0}, {0xB8, 0xA8}, {'a', 'a'}}, {{0xC0, 0xE0}}},
      {"  a  1  # short forms\n", {{0x0A, 0x01}}, {{0x01, 0x0A}}},
      {"61 41\n61 41\n41 41\n", {{'a', 'A'}, {'A', 'A'}}, {{'A', 'a'}}},
      {"61 41", {{'a', 'A'}}, {{'A', 'a'}}},  // no final line end
      // Two lower cases of one letter: the first listed is the letter's lower case.
      {"F3 D3\nF2 D3\n", {{0xF2, 0xD3}, {0xF3, 0xD3}}, {{0xD3, 0xF3}}},
      {"F2 D3\nF3 D3\n", {{0xF3, 0xD3}}, {{0xD3, 0xF2}}},
  };
  TempDir dir;
  int n = 0;
  for (const Case& c : good) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    fs::path file = dir / ("good" + std::to_string(n++) + ".lang");
    writeFile(file, c.text);
    void* data = g.load(file.string());
    ASSERT_NE(data, nullptr);
    for (auto [b, up] : c.upper) EXPECT_EQ(g.toUpper(data, b), up) << b;
    for (auto [b, low] : c.lower) EXPECT_EQ(g.toLower(data, b), low) << b;
  }
}

// A private copy of Glossa.so in <tmp>/lib, loaded through a relative path from <tmp>;
// the tests then move to <tmp>/work, so a lookup beside the library must not depend on
// the directory the library was loaded from.
class GlossaLookupTest : public ::testing::Test {
 protected:
  // Moving to work after loading makes "./lib" name work/lib, a folder that does not exist.
  void SetUp() override {
    fs::create_directories(root / "lib");
    fs::create_directories(root / "work");
    fs::copy_file(binDir() / "Glossa.so", root / "lib" / "Glossa.so");
    root.enter();
    g = std::make_unique<Glossa>("./lib/Glossa.so");
    ASSERT_TRUE(g->lib.loaded());
    fs::current_path(root / "work");
  }
  // g is released here, freeing its language data before root's folder is removed.
  void TearDown() override { g.reset(); }

  // Distinct tables: "beside" folds only 'a', "here" folds only 'b'.
  void writeBeside(const std::string& name) { writeFile(root / "lib" / name, "61 41\n"); }
  void writeHere(const std::string& name) { writeFile(root / "work" / name, "62 42\n"); }
  // 'a' for the file beside the library, 'b' for the one in the current directory.
  char which(void* data) {
    // 0 for no data; '?' for a table that folds neither letter.
    if (!data) return 0;
    if (g->toUpper(data, 'a') == 'A') return 'a';
    if (g->toUpper(data, 'b') == 'B') return 'b';
    return '?';
  }

  TempDir root;
  std::unique_ptr<Glossa> g;
};

TEST_F(GlossaLookupTest, CurrentDirectoryFirstThenBesideTheLibrary) {
  writeBeside("both.lang");
  writeHere("both.lang");
  writeBeside("beside.lang");
  writeHere("here.lang");
  fs::create_directories(root / "work" / "sub");
  writeFile(root / "work" / "sub" / "nested.lang", "62 42\n");
  fs::create_directories(root / "lib" / "sub");
  writeFile(root / "lib" / "sub" / "besidenested.lang", "61 41\n");

  // both.lang exists in work and in lib, and the one in the current directory wins. Relative names
  // with a folder part, such as sub/... and ./..., are also tried beside the library.
  EXPECT_EQ(which(g->load("both.lang")), 'b');
  EXPECT_EQ(which(g->load("here.lang")), 'b');
  EXPECT_EQ(which(g->load("beside.lang")), 'a');
  EXPECT_EQ(which(g->load("sub/nested.lang")), 'b');
  EXPECT_EQ(which(g->load("sub/besidenested.lang")), 'a');
  EXPECT_EQ(which(g->load("./beside.lang")), 'a');
  EXPECT_EQ(g->load("nowhere.lang"), nullptr);
  // An absolute name is only looked for where it points.
  EXPECT_EQ(g->load((root / "work" / "beside.lang").string()), nullptr);
}

TEST_F(GlossaLookupTest, TheFileFoundFirstIsTheOneUsed) {
  // The first file found, in work, is malformed. The valid one beside the library is not tried, so
  // load gives null.
  writeFile(root / "work" / "x.lang", "not a table\n");
  writeBeside("x.lang");
  EXPECT_EQ(g->load("x.lang"), nullptr);
}

}  // namespace
