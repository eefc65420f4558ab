// The dictionary list through the built Reader and Keyscan, with small index files.
#include "client/dictlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "client/tests/testdicts.h"
#include "testsupport.h"

namespace fs = std::filesystem;

namespace {

// Each test has Reader and Keyscan loaded and three index files, a, b and c, each with its own key
// and "shared". Only a has an icon text, an info text, two indexes, two sources and an extra
// record. text.idx is plain text, and "gone" is never written.
class DictList : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(dicts.Open("Reader.dll", "Keyscan.dll"), 1);
    for (const char* name : {"a", "b", "c"}) {
      testdicts::Dict d = testdicts::simple(name, {std::string("key-") + name, "shared"});
      if (std::string(name) == "a") {
        d.metadata = {{"INFO.IconText", "Ai"}, {"INFO.DictionaryInfo", "About a"}};
        d.indexes = {"Main", "Full text"};
        d.sources = {"First", "Second"};
        // The key "deep" is found only through the full-text index, as the last test checks.
        d.records.push_back({"deep", "only in the full text", 1, 2});
      }
      testdicts::write(path(name), d);
    }
    testsupport::writeFile(dir / "text.idx", "just some text, not an index\n");
  }
  std::string path(const std::string& name) const { return (dir / (name + ".idx")).string(); }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const auto& item : list.Items()) out.push_back(item.Name);
    return out;
  }
  // Reader's order, read for "shared".
  std::vector<std::string> readerOrder() {
    // Reading "shared" gives one record set per active dictionary that holds it, in Reader's
    // order; inactive ones are absent.
    std::vector<std::string> out;
    TResult* r = dicts.Read("shared");
    if (!r) return out;
    for (TRecordSet* s : r->Items()) {
      const char* n = dicts.GetDictInfo(s->DictId)->Value("DictionaryName");
      out.push_back(n ? n : "?");
    }
    dicts.FreeResult(r);
    return out;
  }
  // The number of keys starting with prefix, up to 100.
  int keys(const char* prefix) {
    TRecordSet* s = dicts.QueryLimited(prefix, 100);
    int n = s ? s->Count() : 0;
    if (s) dicts.FreeRecordSet(s);
    return n;
  }

  testsupport::TempDir dir;
  TOpenedDicts dicts;
  TDictList list{dicts};
};

TEST_F(DictList, ItemsShowCaptionsHintsAndWhyADictionaryIsNotOpen) {
  // a opens active, b inactive, gone missing, and text as no index.
  const int a = list.Open(path("a"), 1);
  const int b = list.Open(path("b"), 0);
  list.Open(path("gone"), 1);
  list.Open(path("text"), 1);
  const auto items = list.Items();
  ASSERT_EQ(items.size(), 4u);

  EXPECT_EQ(items[0].Id, a);
  EXPECT_EQ(items[0].IconCaption, "Ai");
  EXPECT_EQ(items[0].Name, "a");
  EXPECT_EQ(items[0].Hint, "About a");
  EXPECT_TRUE(items[0].Usable);
  EXPECT_TRUE(items[0].Active);
  EXPECT_TRUE(items[0].Wanted);
  EXPECT_EQ(items[0].FileName, path("a"));

  // b has no IconText, so its caption is its id, and no DictionaryInfo, so its hint is empty.
  EXPECT_EQ(items[1].IconCaption, std::to_string(b));
  EXPECT_EQ(items[1].Hint, "");
  EXPECT_FALSE(items[1].Active);
  EXPECT_FALSE(items[1].Wanted);
  EXPECT_TRUE(items[1].Usable);

  struct Expected {
    IndexCheck check;
    const char* reason;
  };
  const Expected bad[] = {{IndexCheck::missing, "no such file"},
                          {IndexCheck::notIndex, "not an index file"}};
  for (int i = 0; i < 2; ++i) {
    const TDictListItem& item = items[2 + i];
    SCOPED_TRACE(item.FileName);
    EXPECT_FALSE(item.Usable);
    EXPECT_FALSE(list.Usable(item.Id));
    EXPECT_EQ(item.Check, bad[i].check);
    // Reader still gave these an id, which serves as their caption.
    EXPECT_EQ(item.IconCaption, std::to_string(item.Id));
    EXPECT_EQ(item.Name, "");
    const std::string& hint = item.Hint;
    EXPECT_NE(hint.find(item.FileName), std::string::npos) << hint;
    EXPECT_NE(hint.find(bad[i].reason), std::string::npos) << hint;
  }
}

TEST_F(DictList, ToggleAndSetActiveFollowReader) {
  const int a = list.Open(path("a"), 1);
  // a was opened active, so the first toggle deactivates it and reports false.
  EXPECT_FALSE(list.Toggle(a));
  EXPECT_EQ(dicts.IsActiveDict(a), 0);
  EXPECT_EQ(readerOrder().size(), 0u);
  EXPECT_TRUE(list.Toggle(a));
  EXPECT_EQ(readerOrder(), std::vector<std::string>{"a"});
  EXPECT_TRUE(list.SetActive(a, true));
  EXPECT_FALSE(list.SetActive(a, false));
  // Wanted follows, because deactivating also clears the wrapper's Active.
  EXPECT_FALSE(list.Items()[0].Wanted);
}

TEST_F(DictList, MovesKeepTheListAndReaderInStep) {
  const int a = list.Open(path("a"), 1);
  const int b = list.Open(path("b"), 1);
  const int c = list.Open(path("c"), 1);
  using M = TDictList::TMove;
  struct Step {
    int id;
    M move;
    int place;
    std::vector<std::string> order;
  };
  // Traced: a up and c down stay put; b up gives b,a,c at place 0; b down gives a,b,c at 1; a down
  // gives b,a,c at 1; c up gives b,c,a at 1.
  const Step steps[] = {
      {a, M::up, 0, {"a", "b", "c"}},    // first stays first
      {c, M::down, 2, {"a", "b", "c"}},  // last stays last
      {b, M::up, 0, {"b", "a", "c"}},   {b, M::down, 1, {"a", "b", "c"}},
      {a, M::down, 1, {"b", "a", "c"}}, {c, M::up, 1, {"b", "c", "a"}},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(list.Move(s.id, s.move), s.place);
    EXPECT_EQ(names(), s.order);
    EXPECT_EQ(readerOrder(), s.order);
  }
}

TEST_F(DictList, CloseAndCloseAllForgetWhatWasChecked) {
  const int a = list.Open(path("a"), 1);
  const int gone = list.Open(path("gone"), 1);
  const int c = list.Open(path("c"), 1);
  // An unusable dictionary closes like any other.
  EXPECT_TRUE(list.Close(gone));
  EXPECT_EQ(names(), (std::vector<std::string>{"a", "c"}));
  EXPECT_TRUE(list.Close(a));
  EXPECT_EQ(readerOrder(), std::vector<std::string>{"c"});
  list.CloseAll();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_TRUE(list.Items().empty());
  // After CloseAll, c's id is unknown.
  EXPECT_FALSE(list.Usable(c));
  // New wrappers may take the freed ones' places in memory: a good file is usable.
  for (int i = 0; i < 4; ++i) {
    // Each round opens a good file and a missing one; b reads usable only if CloseAll also forgot
    // gone's record.
    const int id = list.Open(path("b"), 1);
    EXPECT_TRUE(list.Usable(id));
    list.Open(path("gone"), 1);
    list.CloseAll();
  }
}

TEST_F(DictList, UnknownIdsChangeNothing) {
  list.Open(path("a"), 1);
  TDictListItem item;
  // 999 is not an id the list holds, and the count stays 1 after every command.
  EXPECT_FALSE(list.Item(999, &item));
  EXPECT_FALSE(list.Toggle(999));
  EXPECT_FALSE(list.SetActive(999, true));
  EXPECT_EQ(list.Move(999, TDictList::TMove::up), -1);
  EXPECT_FALSE(list.Close(999));
  EXPECT_FALSE(list.Information(999).Found);
  EXPECT_EQ(list.Count(), 1);
}

// Reader describes indexes and sources only while a dictionary is active: the
// information is read all the same, and the dictionary keeps its state.
TEST_F(DictList, InformationOfAnInactiveDictionaryLeavesItInactive) {
  // Both starting states are tried, and CloseAll makes each round open a afresh.
  for (int active : {0, 1}) {
    SCOPED_TRACE(active);
    const int a = list.Open(path("a"), active);
    const TDictInformation info = list.Information(a);
    EXPECT_TRUE(info.Found);
    EXPECT_EQ(info.FileName, path("a"));
    EXPECT_NE(std::find(info.Info.begin(), info.Info.end(),
                        std::pair<std::string, std::string>{"DictionaryName", "a"}),
              info.Info.end());
    // IndexCount is 2 because a was written with two indexes.
    EXPECT_NE(std::find(info.Statistics.begin(), info.Statistics.end(),
                        std::pair<std::string, std::string>{"IndexCount", "2"}),
              info.Statistics.end());
    ASSERT_EQ(info.Indexes.size(), 2u);
    ASSERT_EQ(info.Sources.size(), 2u);
    EXPECT_NE(std::find(info.Sources[1].begin(), info.Sources[1].end(),
                        std::pair<std::string, std::string>{"SourceName", "Second"}),
              info.Sources[1].end());
    // The dictionary ends in the state it was opened with.
    EXPECT_EQ(dicts.IsActiveDict(a) > 0, active == 1);
    list.CloseAll();
  }
}

TEST_F(DictList, SearchIndexesSwitchBetweenKeysAndFullText) {
  list.Open(path("a"), 1);
  // With the ordinary entries, only a's own key matches "key-" and "deep" is not found; with full
  // text the results are the reverse.
  list.ApplySearchIndexes(false);
  EXPECT_EQ(keys("deep"), 0);
  EXPECT_EQ(keys("key-"), 1);
  list.ApplySearchIndexes(true);
  EXPECT_EQ(keys("deep"), 1);
  EXPECT_EQ(keys("key-"), 0);
}

}  // namespace
