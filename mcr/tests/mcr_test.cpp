// mcr.so through its exports, loaded by file name, with the zal.mcr of the build and
// with small dictionaries of its own.
#include "vellum/mcr.h"

#include <optional>
#include <string>

#include "testsupport.h"

namespace {

using testsupport::binDir;
using testsupport::TempDir;
using testsupport::writeFile;

class McrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(lib.loaded()) << lib.error();
    open = lib.fn<McrOpen>("mcr_open");
    normalize = lib.fn<McrNormalize>("mcr_normalize");
    close = lib.fn<McrClose>("mcr_close");
    ASSERT_TRUE(open && normalize && close);
  }

  // The form as a value, nullopt for null.
  std::optional<std::string> form(void* h, const std::string& word) {
    const char* r = normalize(h, word.c_str());
    return r ? std::optional<std::string>(r) : std::nullopt;
  }

  testsupport::Library lib{binDir() / "mcr.so"};
  McrOpen open = nullptr;
  McrNormalize normalize = nullptr;
  McrClose close = nullptr;
};

TEST_F(McrTest, ReducesEnglishAndRussianWithTheInstalledDictionary) {
  void* h = open((binDir() / "zal.mcr").c_str());
  ASSERT_NE(h, nullptr);
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"dictionaries", "dictionary"},
      {"Dictionaries", "dictionary"},
      {"books", "book"},
      {"mice", "mouse"},
      {"went", "go"},
      {"Went", "go"},
      {"книгами", "книга"},
      {"книги", "книга"},
      // Already the dictionary form, unknown, or no word at all.
      {"dictionary", std::nullopt},
      {"книга", std::nullopt},
      {"qzxwvkj", std::nullopt},
      {"фывапролдж", std::nullopt},
      {"!!!", std::nullopt},
      {"", std::nullopt},
      {"two words", std::nullopt},
      {" mice", std::nullopt},
      {"mi\xff"
       "ce",
       std::nullopt},
      {"\xd0", std::nullopt},
      {"\xed\xa0\x80", std::nullopt},  // a UTF-16 surrogate
      {std::string(300, 'a'), std::nullopt},
  };
  for (const auto& [word, expected] : cases)
    EXPECT_EQ(form(h, word), expected) << word.substr(0, 20);

  // A megabyte of text is refused at once.
  EXPECT_EQ(form(h, std::string(1 << 20, 'm')), std::nullopt);
  EXPECT_EQ(normalize(h, nullptr), nullptr);
  EXPECT_EQ(normalize(nullptr, "mice"), nullptr);

  // The text stays as it was until the next call.
  const char* first = normalize(h, "mice");
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first, "mouse");
  close(h);
  close(nullptr);
}

TEST_F(McrTest, SourcesBesideTheDictionaryFileAndOtherCharacterSets) {
  TempDir dir;
  writeFile(dir / "zal.mcr",
            "# ours\n"
            "exceptions geese.exc\n"
            "hunspell missing_XX\n"
            "exceptions missing.exc\n"
            "unknown line\n"
            "hunspell latin\n");
  writeFile(dir / "geese.exc", "geese goose\nteeth tooth\n");
  // A Latin-1 dictionary: its words reach it and leave it in UTF-8 all the same.
  writeFile(dir / "latin.aff", "SET ISO8859-1\nSFX S Y 1\nSFX S 0 s .\n");
  writeFile(dir / "latin.dic", "1\ncaf\xe9/S\n");
  void* h = open((dir / "zal.mcr").c_str());
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(form(h, "geese"), "goose");
  EXPECT_EQ(form(h, "caf\xc3\xa9s"), "caf\xc3\xa9");
  EXPECT_EQ(form(h, "книгами"), std::nullopt) << "not in Latin-1, so not this dictionary's";
  EXPECT_EQ(form(h, "mice"), std::nullopt);
  close(h);
}

// A dictionary is asked only about words written in its TRY letters (either case),
// which its own character set spells, and loaded at the first of them or when a
// program warms the morphology up with an empty word.
TEST_F(McrTest, DictionariesOfOtherLettersWaitForTheirWords) {
  TempDir dir;
  writeFile(dir / "zal.mcr", "hunspell koi\nhunspell lat\n");
  // "книга" with -ми, in KOI8-R; its TRY letters (кнгиам) in KOI8-R too.
  writeFile(dir / "koi.aff",
            "SET KOI8-R\nTRY \xcb\xce\xc7\xc9\xc1\xcd\nSFX A Y 1\n"
            "SFX A 0 \xcd\xc9 .\n");
  writeFile(dir / "koi.dic", "2\n\xcb\xce\xc9\xc7\xc1/A\ntest/A\n");
  writeFile(dir / "lat.aff", "SET UTF-8\nTRY abcdeklmnoprst\nSFX S Y 1\nSFX S 0 s .\n");
  writeFile(dir / "lat.dic", "1\nbook/S\n");
  void* h = open((dir / "zal.mcr").c_str());
  ASSERT_NE(h, nullptr);
  // An empty word loads them all at once: their files may go after that.
  EXPECT_EQ(form(h, ""), std::nullopt);
  for (const char* f : {"koi.aff", "koi.dic", "lat.aff", "lat.dic"})
    std::filesystem::remove(dir / f);
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(form(h, "Books"), "book");
    EXPECT_EQ(form(h, "книгами"), "книга");
    EXPECT_EQ(form(h, "Книгами"), "книга");
    EXPECT_EQ(form(h, "testми"), std::nullopt) << "t, e and s are not its letters";
  }
  close(h);
}

TEST_F(McrTest, NoHandleWithoutAnySource) {
  TempDir dir;
  writeFile(dir / "none.mcr", "hunspell missing_XX\nexceptions missing.exc\n");
  // Hunspell would make a handle of missing files; mcr.so must not count it.
  writeFile(dir / "half.mcr", "hunspell half\n");
  writeFile(dir / "half.aff", "SET UTF-8\n");
  EXPECT_EQ(open((dir / "none.mcr").c_str()), nullptr);
  EXPECT_EQ(open((dir / "half.mcr").c_str()), nullptr);
  EXPECT_EQ(open((dir / "absent.mcr").c_str()), nullptr);
  EXPECT_EQ(open(""), nullptr);
  EXPECT_EQ(open(nullptr), nullptr);
}

}  // namespace
