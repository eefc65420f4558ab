// Case folding through the language service: which bytes a lookup compares, that the
// keys of a result are the keys as stored, and what decides the case rule.
#include <string>
#include <vector>

#include "keyscan_client.h"

namespace {

using kstest::Entry;
using kstest::keys;
using kstest::rec;
using kstest::take;
using Strings = std::vector<std::string>;

// ASCII letters and one high byte pair (E9 -> C9).
constexpr const char* kFoldTable =
    "# test table\n"
    "61 41\n62 42\n63 43\n64 44\n65 45\n66 46\n67 47\n68 48\n69 49\n6A 4A\n6B 4B\n6C 4C\n"
    "6D 4D\n6E 4E\n6F 4F\n70 50\n71 51\n72 52\n73 53\n74 54\n75 55\n76 56\n77 57\n78 58\n"
    "79 59\n7A 5A\nE9 C9\n";

class Folding : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(testsupport::binDir() / "Glossa.so"));
    testsupport::writeFile(dir / "fold.lang", kFoldTable);
    dir.enter();  // the log written at unload stays out of the build tree
    ks.useMapping(GetParam());
  }

  // Keys in byte order: "Apple" 'A' < "apricot" 'a', so a folded walk for "ap" takes
  // the first child that folds to 'A' and never reaches "apricot".
  int open(const char* languageFile, const char* caseSensitive, const char* name = "d.idx") {
    idxw::IndexWriter w;
    for (const char* k : {"Apple", "apricot", "cherry", "cheese", "\xE9t\xE9"}) {
      w.addRecord(k, 1, 0, std::string("text of ") + k);
    }
    if (languageFile) w.addMetadata("OPTIONS.LanguageFile", languageFile);
    if (caseSensitive) w.addMetadata("OPTIONS.CaseSensitive", caseSensitive);
    return ks.openIndex(kstest::writeIndex(dir, name, w.build()).c_str());
  }

  std::string table() const { return (dir / "fold.lang").string(); }

  testsupport::TempDir dir;
  kstest::Keyscan ks;
};

TEST_P(Folding, FoldedLookupsGiveTheKeysAsStored) {
  ASSERT_EQ(open(table().c_str(), nullptr), 1);
  EXPECT_EQ(take(ks.readByKey("cHeRrY")),
            (std::vector<Entry>{rec(1, 0, "cherry", "text of cherry")}));
  EXPECT_EQ(take(ks.readByKey("\xC9T\xC9")),
            (std::vector<Entry>{rec(1, 0, "\xE9t\xE9", "text of \xE9t\xE9")}));
  EXPECT_EQ(keys(ks.queryByPartialKeyLimited("ch", 10)), (Strings{"cheese", "cherry"}));
  EXPECT_EQ(keys(ks.queryByPartialKey("CH")), (Strings{"cheese", "cherry"}));
  EXPECT_EQ(keys(ks.readByPartialKeyLimited("cH", 1)), (Strings{"cheese"}));
  EXPECT_EQ(keys(ks.readByPartialKey("cH")), (Strings{"cheese", "cherry"}));
  EXPECT_EQ(keys(ks.id_queryByPartialKeyLimited(1, "CHE", 0)), (Strings{"cheese", "cherry"}));
  // The first child that folds to the byte is the only one followed.
  EXPECT_EQ(keys(ks.queryByPartialKey("ap")), (Strings{"Apple"}));
  EXPECT_EQ(keys(ks.readByKey("APPLE")), (Strings{"Apple"}));
  EXPECT_EQ(ks.readByKey("apricot"), nullptr);
  EXPECT_EQ(ks.readByKey("Apricot"), nullptr);
}

// Typing in a case-insensitive dictionary, whatever the letter case typed and whichever
// lookup serves it (the path cache included): the keys listed are the dictionary's.
TEST_P(Folding, TypedTextNeverShowsInTheKeys) {
  idxw::IndexWriter w;
  for (const char* k : {"house", "house allowance", "household", "hover"}) w.addRecord(k, 1, 0, k);
  w.addMetadata("OPTIONS.LanguageFile", table());
  ASSERT_EQ(ks.openIndex(kstest::writeIndex(dir, "h.idx", w.build()).c_str()), 1);
  const Strings hous{"house", "house allowance", "household"};
  const Strings ho{"house", "house allowance", "household", "hover"};
  const std::vector<std::pair<const char*, Strings>> cases = {
      {"h", ho},      {"HO", ho},     {"hOu", hous},
      {"HOUS", hous}, {"hous", hous}, {"HOUSE A", {"house allowance"}}};
  for (const auto& [typed, expected] : cases) {
    SCOPED_TRACE(typed);
    EXPECT_EQ(keys(ks.queryByPartialKeyLimited(typed, 50)), expected);
    EXPECT_EQ(keys(ks.queryByPartialKey(typed)), expected);
    EXPECT_EQ(keys(ks.readByPartialKeyLimited(typed, 50)), expected);
    EXPECT_EQ(keys(ks.readByPartialKey(typed)), expected);
  }
  EXPECT_EQ(keys(ks.readByKey("HOUSE")), (Strings{"house"}));
  EXPECT_EQ(keys(ks.readByKey("House Allowance")), (Strings{"house allowance"}));
}

// Without language data, case-insensitive searching still compares bytes exactly.
TEST_P(Folding, NoLanguageDataMeansExactBytes) {
  for (const char* file : {static_cast<const char*>(nullptr), "n/a", "no-such-file.lang"}) {
    SCOPED_TRACE(file ? file : "(none)");
    const int h = open(file, nullptr, "exact.idx");
    ASSERT_GT(h, 0);
    EXPECT_EQ(ks.readByKey("CHERRY"), nullptr);
    EXPECT_EQ(keys(ks.readByKey("cherry")), (Strings{"cherry"}));
    EXPECT_EQ(keys(ks.queryByPartialKeyLimited("ap", 0)), (Strings{"apricot"}));
    EXPECT_EQ(keys(ks.queryByPartialKeyLimited("Ap", 0)), (Strings{"Apple"}));
    EXPECT_EQ(ks.id_closeIndex(h), 1);
  }
}

TEST_P(Folding, OnlyTheValueOneMakesSearchingCaseSensitive) {
  const std::vector<std::pair<const char*, bool>> cases = {
      {nullptr, false}, {"1", true}, {"yes", false}, {"true", false}, {"0", false}, {"11", false}};
  for (const auto& [value, sensitive] : cases) {
    SCOPED_TRACE(value ? value : "(none)");
    const int h = open(table().c_str(), value, "cs.idx");
    ASSERT_GT(h, 0);
    EXPECT_EQ(ks.getInt("Keyscan.caseSensitiveSearch"), 0);  // opening sets no parameter
    EXPECT_EQ(keys(ks.readByKey("CHEESE")), sensitive ? Strings{} : Strings{"cheese"});
    EXPECT_EQ(keys(ks.readByKey("cheese")), (Strings{"cheese"}));
    EXPECT_EQ(ks.id_closeIndex(h), 1);
  }
}

TEST_P(Folding, TheLastOpenedIndexDecidesForAll) {
  const int a = open(table().c_str(), "1", "a.idx");
  ASSERT_EQ(a, 1);
  EXPECT_EQ(ks.id_readByKey(a, "CHERRY"), nullptr);
  const int b = open(table().c_str(), nullptr, "b.idx");
  ASSERT_EQ(b, 2);
  EXPECT_EQ(keys(ks.id_readByKey(a, "CHEESE")), (Strings{"cheese"}));
  EXPECT_EQ(keys(ks.id_readByKey(b, "CHEESE")), (Strings{"cheese"}));
  const int c = open(table().c_str(), "1", "c.idx");
  ASSERT_EQ(c, 3);
  EXPECT_EQ(ks.id_readByKey(b, "\xC9T\xC9"), nullptr);
  EXPECT_EQ(keys(ks.id_readByKey(b, "\xE9t\xE9")), (Strings{"\xE9t\xE9"}));
}

TEST_P(Folding, TheParameterSwitchesTheRuleUntilTheNextOpening) {
  ASSERT_EQ(open(table().c_str(), nullptr), 1);
  EXPECT_EQ(ks.setInt("Keyscan.caseSensitiveSearch", 1), 1);
  EXPECT_EQ(ks.readByKey("CHEESE"), nullptr);
  EXPECT_EQ(keys(ks.queryByPartialKeyLimited("ch", 0)), (Strings{"cheese", "cherry"}));
  EXPECT_EQ(ks.setInt("Keyscan.caseSensitiveSearch", 0), 0);
  EXPECT_EQ(keys(ks.readByKey("\xC9T\xC9")), (Strings{"\xE9t\xE9"}));
  EXPECT_EQ(ks.setInt("Keyscan.caseSensitiveSearch", 1), 1);
  ASSERT_EQ(open(table().c_str(), nullptr, "e.idx"), 2);  // the metadata decides again
  EXPECT_EQ(keys(ks.readByKey("APPLE")), (Strings{"Apple"}));
}

// The language data files shipped beside Glossa.so, named without a folder.
TEST_P(Folding, ShippedLanguageData) {
  idxw::IndexWriter w;
  w.addRecord("apple", 1, 0, "a");
  w.addRecord("\xB8\xE6", 1, 0, "yo-zhe");  // cp1251 lower-case yo, zhe
  w.addMetadata("OPTIONS.LanguageFile", "russian-1251.lang");
  ASSERT_EQ(ks.openIndex(kstest::writeIndex(dir, "ru.idx", w.build()).c_str()), 1);
  EXPECT_EQ(keys(ks.readByKey("\xA8\xC6")), (Strings{"\xB8\xE6"}));
  EXPECT_EQ(keys(ks.readByKey("APPLE")), (Strings{"apple"}));

  idxw::IndexWriter e;
  e.addRecord("apple", 1, 0, "a");
  e.addRecord("\xB8\xE6", 1, 0, "yo-zhe");
  e.addMetadata("OPTIONS.LanguageFile", "english.lang");
  ASSERT_EQ(ks.openIndex(kstest::writeIndex(dir, "en.idx", e.build()).c_str()), 2);
  EXPECT_EQ(keys(ks.readByKey("APPLE")), (Strings{"apple"}));
  EXPECT_EQ(ks.readByKey("\xA8\xC6"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Keyscan, Folding, ::testing::Values(false, true), kstest::readerName);

}  // namespace
