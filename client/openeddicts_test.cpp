// TOpenedDicts over the built Reader over the built Keyscan, on dictionaries written
// by the index writer.
#include "client/openeddicts.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/tests/testdicts.h"
#include "testsupport.h"

namespace {

std::vector<std::string> keysOf(TRecordSet* set) {
  std::vector<std::string> keys;
  // A failed query (null) reads as no keys, so it compares equal to an empty list.
  if (!set) return keys;
  for (const IndexRecord* r = set->First(); r; r = set->Next()) keys.emplace_back(r->key);
  return keys;
}

// "<DictionaryName>: <source>=<text>, ..." per dictionary set of a read.
std::vector<std::string> describe(TOpenedDicts& dicts, TResult* result) {
  std::vector<std::string> out;
  if (!result) return out;
  for (TRecordSet* set = result->First(); set; set = result->Next()) {
    // The dictionary's name comes from its own info table; "?" appears when it has none.
    const char* name = dicts.GetDictInfo(set->DictId)->Value("DictionaryName");
    std::string line = std::string(name ? name : "?") + ":";
    for (int g = 0; g < set->Count(); ++g) {
      // Each group is a chain of records linked by next, and each record's text is taken by its
      // length.
      for (const IndexRecord* r = set->At(g); r; r = r->next) {
        line += " " + std::to_string(r->source) + "=" + std::string(r->text, r->length);
      }
      // ';' closes each group, so "0=dom in Second 0=again source 0; 1=second source;" shows two
      // groups: source 0 with two records, then source 1 with one.
      line += ";";
    }
    out.push_back(line);
  }
  return out;
}

std::vector<int> wrapperIds(const TOpenedDicts& dicts) {
  std::vector<int> ids;
  // The program's order of wrappers, for comparing with Reader's priorities.
  for (auto* w : dicts.Wrappers.Items<TDictWrapper>()) ids.push_back(w->Id);
  return ids;
}

class OpenedDicts : public ::testing::Test {
 protected:
  void SetUp() override {
    // Open returns init's result; 1 means Reader and Keyscan both loaded.
    ASSERT_EQ(dicts.Open("Reader.dll", "Keyscan.dll"), 1);
    testdicts::Dict first = testdicts::simple("First", {"dog", "dom", "door"});
    first.sources = {"Main", "Extra"};
    first.indexes = {"Words"};
    // The extra record "house" is found only once search index 2 is switched on, as
    // ActivityAndSearchIndexes shows.
    first.records.push_back({"house", "full text", 0, 2});
    testdicts::write(dir / "first.idx", first);
    // Second holds "dom" in two spellings plus two more "dom" records under sources 1 and 0.
    testdicts::Dict second = testdicts::simple("Second", {"Dom", "dom", "dot"});
    second.records.push_back({"dom", "second source", 1});
    second.records.push_back({"dom", "again source 0", 0});
    second.sources = {"Zero", "One"};
    testdicts::write(dir / "second.idx", second);
  }

  testsupport::TempDir dir;
  TOpenedDicts dicts;
};

TEST_F(OpenedDicts, QueryAndReadMergeInTheProgramsOrder) {
  int a = dicts.OpenDict((dir / "first.idx").c_str(), 1);
  int b = dicts.OpenDict((dir / "second.idx").c_str(), 1);
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  EXPECT_NE(a, b);
  EXPECT_EQ(dicts.Count(), 2);
  EXPECT_EQ(dicts.Find(b), dicts.WrapperAt(1));
  EXPECT_EQ(dicts.GetDictFileName(a), (dir / "first.idx").string());

  TRecordSet* keys = dicts.QueryLimited("do", 10);
  ASSERT_NE(keys, nullptr);
  // The merged key set belongs to no one dictionary, so its DictId is 0.
  EXPECT_EQ(keys->DictId, 0);
  // Keys differing in case are different; without language data "Dom" is no match.
  EXPECT_EQ(keysOf(keys), (std::vector<std::string>{"dog", "dom", "door", "dot"}));
  EXPECT_EQ(dicts.FreeRecordSet(keys), 1);

  // The limit holds per dictionary.
  keys = dicts.QueryLimited("do", 1);
  // First's first match is "dog". Second's first match is "dom", because "Dom" does not match
  // "do". Merged, that gives two keys.
  EXPECT_EQ(keysOf(keys), (std::vector<std::string>{"dog", "dom"}));
  dicts.FreeRecordSet(keys);

  TResult* result = dicts.Read("dom");
  EXPECT_EQ(
      describe(dicts, result),
      (std::vector<std::string>{"First: 0=dom in First;",
                                "Second: 0=dom in Second 0=again source 0; 1=second source;"}));
  EXPECT_EQ(dicts.FreeResult(result), 1);

  // A key that matches nothing gives null rather than an empty set, and so does a null key, which
  // is passed as "".
  EXPECT_EQ(dicts.QueryLimited("zzz", 10), nullptr);
  EXPECT_EQ(dicts.Read("zzz"), nullptr);
  EXPECT_EQ(dicts.QueryLimited(nullptr, 10), nullptr);
  EXPECT_EQ(dicts.Read(nullptr), nullptr);
}

TEST_F(OpenedDicts, PriorityMovesWrapperAndReaderTogether) {
  int a = dicts.OpenDict((dir / "first.idx").c_str(), 1);
  int b = dicts.OpenDict((dir / "second.idx").c_str(), 1);
  int c = dicts.OpenDict((dir / "first.idx").c_str(), 1);

  // The first one stays first, and Reader is still asked (it answers 1 when the
  // dictionary already leads; an uncalled Reader would give 0).
  EXPECT_EQ(dicts.IncreasePriority(a), 1);
  EXPECT_EQ(wrapperIds(dicts), (std::vector<int>{a, b, c}));
  // getDictPriority is Reader's own function, called through the base class, and it shows Reader's
  // order.
  EXPECT_EQ(dicts.getDictPriority(a), 0);
  EXPECT_EQ(dicts.DecreasePriority(c), 1);
  EXPECT_EQ(wrapperIds(dicts), (std::vector<int>{a, b, c}));

  EXPECT_EQ(dicts.IncreasePriority(b), 1);  // Reader: the old position
  EXPECT_EQ(wrapperIds(dicts), (std::vector<int>{b, a, c}));
  EXPECT_EQ(dicts.getDictPriority(b), 0);
  TResult* result = dicts.Read("dom");
  ASSERT_NE(result, nullptr);
  // The first set of a read now belongs to b, so Reader's order moved together with the wrappers.
  EXPECT_EQ(result->First()->DictId, b);
  dicts.FreeResult(result);

  EXPECT_EQ(dicts.DecreasePriority(b), 0);  // Reader: the old position
  EXPECT_EQ(wrapperIds(dicts), (std::vector<int>{a, b, c}));
  EXPECT_EQ(dicts.getDictPriority(b), 1);
}

// Reader keeps closed dictionaries at their places; moving past one must still move
// the dictionary past the wrapper it passes, or searching and the program's list
// would disagree.
TEST_F(OpenedDicts, PriorityStaysInStepAcrossClosedDictionaries) {
  int a = dicts.OpenDict((dir / "first.idx").c_str(), 1);
  int x = dicts.OpenDict((dir / "first.idx").c_str(), 1);
  int y = dicts.OpenDict((dir / "first.idx").c_str(), 1);
  int b = dicts.OpenDict((dir / "second.idx").c_str(), 1);
  // x and y stay in Reader's list between a and b after being closed.
  dicts.CloseDict(x);
  dicts.CloseDict(y);
  auto firstReadBy = [&] {
    TResult* r = dicts.Read("dom");
    int id = r ? r->First()->DictId : -1;
    dicts.FreeResult(r);
    return id;
  };
  ASSERT_EQ(firstReadBy(), a);

  EXPECT_EQ(dicts.IncreasePriority(b), 3);  // Reader's answer to the first step
  EXPECT_EQ(wrapperIds(dicts), (std::vector<int>{b, a}));
  // After the extra steps, Reader has b ahead of a, just as the wrappers do.
  EXPECT_LT(dicts.getDictPriority(b), dicts.getDictPriority(a));
  EXPECT_EQ(firstReadBy(), b);

  // Moving back has to pass the two closed dictionaries again before a.
  dicts.DecreasePriority(b);
  EXPECT_EQ(wrapperIds(dicts), (std::vector<int>{a, b}));
  EXPECT_LT(dicts.getDictPriority(a), dicts.getDictPriority(b));
  EXPECT_EQ(firstReadBy(), a);
}

TEST_F(OpenedDicts, ActivityAndSearchIndexes) {
  // Opened inactive: the wrapper records 0 and Reader was told to deactivate, so only Second's
  // keys match.
  int a = dicts.OpenDict((dir / "first.idx").c_str(), 0);
  int b = dicts.OpenDict((dir / "second.idx").c_str(), 1);
  EXPECT_EQ(dicts.Find(a)->Active, 0);
  EXPECT_EQ(dicts.IsActiveDict(a), 0);
  EXPECT_EQ(dicts.IsActiveDict(b), 1);
  TRecordSet* keys = dicts.QueryLimited("do", 10);
  EXPECT_EQ(keysOf(keys), (std::vector<std::string>{"dom", "dot"}));
  dicts.FreeRecordSet(keys);

  // Reader's answer is passed on unchanged.
  EXPECT_EQ(dicts.ActivateDict(a), 3);
  EXPECT_EQ(dicts.Find(a)->Active, 1);
  EXPECT_EQ(dicts.DeactivateDict(b), 1);
  EXPECT_EQ(dicts.Find(b)->Active, 0);
  EXPECT_EQ(dicts.IsActiveDict(b), 0);

  // Full text: search index 2 on, 1 off.
  EXPECT_EQ(dicts.AddSearchIndexAll(2), 0);
  EXPECT_EQ(dicts.RemoveSearchIndexAll(1), 0);
  keys = dicts.QueryLimited("h", 10);
  EXPECT_EQ(keysOf(keys), (std::vector<std::string>{"house"}));
  dicts.FreeRecordSet(keys);
  // With search index 1 off, the ordinary keys are no longer found.
  EXPECT_EQ(dicts.QueryLimited("do", 10), nullptr);
}

TEST_F(OpenedDicts, MetadataAndUnknownIds) {
  int a = dicts.OpenDict((dir / "first.idx").c_str(), 1);
  EXPECT_STREQ(dicts.GetDictInfo(a)->Value("DictionaryName"), "First");
  EXPECT_EQ(dicts.GetSourceCount(a), 2);
  EXPECT_STREQ(dicts.GetSourceInfo(a, 1)->Value("SourceName"), "Extra");
  EXPECT_STREQ(dicts.GetSourceInfo(a, 1)->Value("SourceID"), "1");
  EXPECT_EQ(dicts.GetIndexCount(a), 1);
  EXPECT_STREQ(dicts.GetIndexInfo(a, 0)->Value("IndexName"), "Words");
  EXPECT_STREQ(dicts.GetDictStatistics(a)->Value("SourceCount"), "2");
  // These dictionaries have no options, so the table is empty but not null.
  EXPECT_EQ(dicts.GetDictOptions(a)->Count(), 0);

  // An id without a wrapper never reaches Reader (whose isActiveDict would say -1).
  const int never = a + 100;
  EXPECT_EQ(dicts.GetDictInfo(never)->Count(), 0);
  EXPECT_EQ(dicts.GetDictInfo(never)->Value("DictionaryName"), nullptr);
  EXPECT_EQ(dicts.GetSourceInfo(never, 0)->Count(), 0);
  EXPECT_EQ(dicts.IsActiveDict(never), 0);
  // Called directly, Reader's isActiveDict shows what the wrapper check kept from it.
  EXPECT_EQ(dicts.isActiveDict(never), -1);
  EXPECT_EQ(dicts.GetIndexCount(never), 0);
  EXPECT_EQ(dicts.CloseDict(never), 0);
  EXPECT_EQ(dicts.ActivateDict(never), 0);
  EXPECT_EQ(dicts.IncreasePriority(never), 0);
  EXPECT_EQ(dicts.GetDictFileName(never), "");
  // A source the dictionary does not describe.
  EXPECT_EQ(dicts.GetSourceInfo(a, 5)->Count(), 0);
}

TEST_F(OpenedDicts, FailedOpeningsKeepTheirWrapper) {
  int bad = dicts.OpenDict((dir / "missing.idx").c_str(), 1);
  // A file that cannot be opened still gets a wrapper, with id 0 and its name kept.
  EXPECT_EQ(bad, 0);
  int a = dicts.OpenDict((dir / "first.idx").c_str(), 1);
  ASSERT_EQ(dicts.Count(), 2);
  EXPECT_EQ(dicts.WrapperAt(0)->FileName, (dir / "missing.idx").string());
  EXPECT_EQ(dicts.WrapperAt(0)->Id, 0);
  // A null name is stored as "".
  EXPECT_EQ(dicts.OpenDict(nullptr, 1), 0);
  EXPECT_EQ(dicts.WrapperAt(2)->FileName, "");

  TRecordSet* keys = dicts.QueryLimited("do", 10);
  // Only First opened, so the keys are "dog", "dom" and "door".
  EXPECT_EQ(keysOf(keys).size(), 3u);
  dicts.FreeRecordSet(keys);

  EXPECT_EQ(dicts.CloseDict(a), 1);
  // Both id-0 wrappers remain after a is closed.
  EXPECT_EQ(dicts.Count(), 2);
  EXPECT_EQ(dicts.Find(a), nullptr);
  EXPECT_EQ(dicts.isActiveDict(a), -1);  // closed in Reader too
  EXPECT_EQ(dicts.CloseAll(), 1);
  EXPECT_EQ(dicts.Count(), 0);
}

TEST(OpenedDictsLoading, OpenReportsTheMissingLibrary) {
  TOpenedDicts dicts;
  // With the Reader library missing, Loaded stays 0. With Keyscan missing, Reader loads but init
  // fails, so Open still gives 0.
  EXPECT_EQ(dicts.Open("NoSuchReader.dll", "Keyscan.dll"), 0);
  EXPECT_EQ(dicts.Loaded, 0);
  EXPECT_EQ(dicts.Open("Reader.dll", "NoSuchKeyscan.dll"), 0);
  EXPECT_EQ(dicts.Loaded, 1);
  EXPECT_EQ(dicts.Open("Reader.dll", "Keyscan.dll"), 1);
}

TEST(OpenedDictsLoading, DestructionClosesEverythingAndUnloadsReader) {
  testsupport::TempDir dir;
  testdicts::write(dir / "a.idx", testdicts::simple("A", {"one"}));
  {
    TOpenedDicts dicts;
    ASSERT_EQ(dicts.Open("Reader.dll", "Keyscan.dll"), 1);
    dicts.OpenDict((dir / "a.idx").c_str(), 1);
    // RTLD_NOLOAD only finds a library that is already loaded. The dlclose then gives back the
    // reference this check took.
    void* h = dlopen((testsupport::binDir() / "Reader.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(h, nullptr);
    dlclose(h);
  }
  void* h = dlopen((testsupport::binDir() / "Reader.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
  // After destruction, the library is no longer resident.
  EXPECT_EQ(h, nullptr);
  if (h) dlclose(h);
}

// Without Reader's functions (a library lacking them, or slots left behind by a
// failed reload) every method answers as for an unknown id and calls nothing.
TEST(OpenedDictsLoading, WithoutReaderFunctionsNothingIsCalled) {
  testsupport::TempDir dir;
  testdicts::write(dir / "a.idx", testdicts::simple("A", {"one"}));
  for (const char* how : {"other library", "failed reload"}) {
    SCOPED_TRACE(how);
    TOpenedDicts dicts;
    if (std::string(how) == "other library") {
      // This library loads but lacks Reader's functions, so init is unbound and Open gives 0 with
      // Loaded set.
      EXPECT_EQ(dicts.Open("Glossa.dll", "Keyscan.dll"), 0);
      EXPECT_EQ(dicts.Loaded, 1);
    } else {
      ASSERT_EQ(dicts.Open("Reader.dll", "Keyscan.dll"), 1);
      ASSERT_GT(dicts.OpenDict((dir / "a.idx").c_str(), 1), 0);
      EXPECT_EQ(dicts.Load("NoSuchReader.dll"), 0);
      // The failed reload clears Loaded but leaves the old slots set; Callable's check of Loaded
      // keeps them from being called.
      EXPECT_NE(dicts.queryLimited, nullptr);  // stale, must not be called
    }
    int id = dicts.OpenDict((dir / "a.idx").c_str(), 0);
    // With openDict not callable, the id is 0, yet a wrapper is appended anyway.
    EXPECT_EQ(id, 0);
    EXPECT_EQ(dicts.WrapperAt(dicts.Count() - 1)->Active, 0);
    EXPECT_EQ(dicts.IsActiveDict(id), 0);
    EXPECT_EQ(dicts.ActivateDict(id), 0);
    // The wrapper turns active even though Reader was not called and the result was 0.
    EXPECT_EQ(dicts.Find(id)->Active, 1);
    EXPECT_EQ(dicts.IncreasePriority(id), 0);
    EXPECT_EQ(dicts.GetDictInfo(id)->Count(), 0);
    EXPECT_EQ(dicts.GetSourceInfo(id, 0)->Count(), 0);
    EXPECT_EQ(dicts.GetIndexCount(id), 0);
    EXPECT_EQ(dicts.QueryLimited("o", 10), nullptr);
    EXPECT_EQ(dicts.Read("one"), nullptr);
    EXPECT_EQ(dicts.FreeRecordSet(nullptr), 0);
    EXPECT_EQ(dicts.FreeResult(nullptr), 0);
    EXPECT_EQ(dicts.AddSearchIndexAll(2), 0);
    // The wrapper is found and removed, so the result is 1 without closeDict being called.
    EXPECT_EQ(dicts.CloseDict(id), 1);
    EXPECT_EQ(dicts.CloseAll(), 1);
  }
}

}  // namespace
