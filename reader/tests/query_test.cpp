// Queries merged across dictionaries and reads grouped by source, checked against
// models of the same keys.
#include <map>
#include <random>
#include <set>

#include "reader_api.h"

namespace readertest {
namespace {

using Keys = std::vector<std::string>;
using testsupport::TempDir;

class ReaderQuery : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.enter();
    ASSERT_EQ(api.init(keyscanPath().c_str()), 1);
  }
  int openWith(const std::string& name, const std::vector<Rec>& records) {
    writeDict(dir / name, records);
    return api.openDict((dir / name).c_str());
  }
  Keys query(const char* prefix) {
    RecordSet* set = api.query(prefix);
    Keys keys = walkQuerySet(set);
    if (set) {
      EXPECT_EQ(api.freeRecordSet(set), 1);
    }
    return keys;
  }
  Keys queryLimited(const char* prefix, int limit) {
    RecordSet* set = api.queryLimited(prefix, limit);
    Keys keys = walkQuerySet(set);
    if (set) {
      EXPECT_EQ(api.freeRecordSet(set), 1);
    }
    return keys;
  }
  std::vector<ReadSet> read(const std::string& key) {
    ReadResult* result = api.read(key.c_str());
    auto sets = walkResult(result, key);
    if (result) {
      EXPECT_EQ(api.freeResult(result), 1);
    }
    return sets;
  }

  TempDir dir;
  ReaderApi api;
};

TEST_F(ReaderQuery, MergesDistinctKeysInOrderOfFirstAppearance) {
  const int a = openWith("a.idx", {{"dom"}, {"dot"}, {"Dom"}, {"dob", 1}, {"dob", 0}});
  const int b = openWith("b.idx", {{"door"}, {"dom"}, {"do"}, {"cat"}});
  ASSERT_EQ(a, 1);
  ASSERT_EQ(b, 2);
  // Each dictionary's keys in depth-first byte order, then the new keys of the next;
  // Dom and dom are different keys, dob with two records comes once.
  EXPECT_EQ(query("do"), (Keys{"dob", "dom", "dot", "do", "door"}));
  EXPECT_EQ(query("D"), (Keys{"Dom"}));
  EXPECT_EQ(api.setDictPriority(b, 0), 1);
  EXPECT_EQ(query("do"), (Keys{"do", "dom", "door", "dob", "dot"}));
  EXPECT_EQ(api.deactivateDict(b), 1);
  EXPECT_EQ(query("do"), (Keys{"dob", "dom", "dot"}));

  // The limit applies to each dictionary on its own; 0 means none.
  EXPECT_EQ(api.activateDict(b), 3);
  EXPECT_EQ(queryLimited("do", 2), (Keys{"do", "dom", "dob"}));
  EXPECT_EQ(queryLimited("do", 1), (Keys{"do", "dob"}));
  EXPECT_EQ(queryLimited("do", 0), query("do"));

  // Nothing found is null, never an empty set.
  for (const char* nothing : {"x", "", "doors", "dog"}) {
    SCOPED_TRACE(nothing);
    EXPECT_EQ(api.query(nothing), nullptr);
    EXPECT_EQ(api.queryLimited(nothing, 5), nullptr);
  }
  EXPECT_EQ(api.query(nullptr), nullptr);
  EXPECT_EQ(api.freeRecordSet(nullptr), 0);
}

TEST_F(ReaderQuery, QueriesMatchAModelOfThreeDictionaries) {
  // Word-like keys from a small alphabet, so that the dictionaries share many keys
  // and prefixes.
  std::mt19937 rng(11);
  auto word = [&] {
    std::string w;
    const int len = 1 + int(rng() % 6);
    for (int i = 0; i < len; ++i) w += "abcdeAB"[rng() % 7];
    return w;
  };
  std::vector<std::map<std::string, int>> dicts(3);  // key -> records
  for (int d = 0; d < 3; ++d) {
    std::vector<Rec> records;
    for (int i = 0; i < 150; ++i) {
      Rec r{word(), int(rng() % 2) ? 1 : 2, int(rng() % 3), "text"};
      records.push_back(r);
      if (r.searchIndex == 1)
        ++dicts[d][r.key];
      else
        dicts[d].try_emplace(r.key, 0);
    }
    ASSERT_EQ(openWith("d" + std::to_string(d) + ".idx", records), d + 1);
  }
  // Byte-ordered children give each dictionary's keys in std::map order; only keys
  // with a record of an active search index (0 and 1) count.
  auto model = [&](const std::string& prefix, int limit) {
    Keys out;
    std::set<std::string> seen;
    for (const auto& dict : dicts) {
      int taken = 0;
      for (auto it = dict.lower_bound(prefix); it != dict.end(); ++it) {
        if (it->first.compare(0, prefix.size(), prefix) != 0) break;
        if (it->second == 0) continue;
        if (limit > 0 && taken == limit) break;
        ++taken;
        if (seen.insert(it->first).second) out.push_back(it->first);
      }
    }
    return out;
  };
  for (std::string prefix : {"a", "b", "A", "ab", "abc", "ba", "e", "dd", "Ba", "c"}) {
    SCOPED_TRACE(prefix);
    EXPECT_EQ(query(prefix.c_str()), model(prefix, 0));
    for (int limit : {1, 3, 10})
      EXPECT_EQ(queryLimited(prefix.c_str(), limit), model(prefix, limit)) << limit;
  }
}

TEST_F(ReaderQuery, LargeMergesKeepEveryKeyOnce) {
  // Two dictionaries of 3,000 keys sharing 1,000: the merge grows well past its
  // first table, and a following query must not see the keys of this one.
  auto records = [](int from, int to) {
    std::vector<Rec> out;
    for (int i = from; i < to; ++i) out.push_back({"w" + std::to_string(i)});
    return out;
  };
  ASSERT_EQ(openWith("a.idx", records(0, 3000)), 1);
  ASSERT_EQ(openWith("b.idx", records(2000, 5000)), 2);
  std::set<std::string> a, b;  // byte order, as the index writer lays out children
  for (int i = 0; i < 3000; ++i) a.insert("w" + std::to_string(i));
  for (int i = 2000; i < 5000; ++i) b.insert("w" + std::to_string(i));
  // Up to limit keys of each dictionary (0: all), the new ones appended.
  auto model = [&](const std::string& prefix, size_t limit) {
    Keys out;
    std::set<std::string> seen;
    for (const auto* dict : {&a, &b}) {
      size_t taken = 0;
      for (const std::string& k : *dict) {
        if (k.rfind(prefix, 0) != 0) continue;
        if (limit && taken++ == limit) break;
        if (seen.insert(k).second) out.push_back(k);
      }
    }
    return out;
  };
  const Keys all = model("w", 0);
  ASSERT_EQ(all.size(), 5000u);
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(query("w"), all);
    EXPECT_EQ(query("w4"), model("w4", 0));
    EXPECT_EQ(queryLimited("w2", 700), model("w2", 700));
  }
}

TEST_F(ReaderQuery, SearchIndexesSwitchKeysPerDictionaryAndForAll) {
  const int a = openWith("a.idx", {{"dom", 1}, {"dust", 2}});
  const int b = openWith("b.idx", {{"dig", 1}, {"dune", 2}});
  const int c = openWith("c.idx", {{"dam", 2}});
  EXPECT_EQ(query("d"), (Keys{"dom", "dig"}));
  // The answer is the dictionary's position, whatever the index library said.
  EXPECT_EQ(api.addSearchIndex(b, 2), 1);
  EXPECT_EQ(query("d"), (Keys{"dom", "dig", "dune"}));
  EXPECT_EQ(api.addSearchIndex(c, 2), 2);
  EXPECT_EQ(api.removeSearchIndex(b, 2), 1);
  EXPECT_EQ(api.removeSearchIndex(99, 2), 0);
  EXPECT_EQ(api.addSearchIndex(99, 2), 0);
  EXPECT_EQ(query("d"), (Keys{"dom", "dig", "dam"}));
  // Full-text mode in every dictionary.
  EXPECT_EQ(api.addSearchIndexAll(2), 0);
  EXPECT_EQ(api.removeSearchIndexAll(1), 0);
  EXPECT_EQ(query("d"), (Keys{"dust", "dune", "dam"}));
  // Inactive dictionaries are switched too; closed ones are skipped.
  EXPECT_EQ(api.deactivateDict(a), 1);
  EXPECT_EQ(api.closeDict(c), 1);
  EXPECT_EQ(api.addSearchIndexAll(1), 0);
  EXPECT_EQ(api.removeSearchIndexAll(2), 0);
  EXPECT_EQ(api.activateDict(a), 3);
  EXPECT_EQ(query("d"), (Keys{"dom", "dig"}));
}

TEST_F(ReaderQuery, ReadGroupsRecordsBySourceInOrderOfFirstAppearance) {
  const std::string zero("x\0y", 3);
  const int a = openWith("a.idx", {{"dom", 1, 2, "a1"},
                                   {"dom", 1, 1, "b"},
                                   {"dom", 0, 2, "a2"},
                                   {"dom", 2, 1, "full"},
                                   {"dom", 1, 3, ""},
                                   {"dot", 1, 0, "other"}});
  const int b = openWith("b.idx", {{"dom", 1, 0, zero}, {"do", 1, 0, "prefix"}});
  ASSERT_EQ(a, 1);
  ASSERT_EQ(b, 2);
  const ReadSet expectA{a, {{{1, 2, "a1"}, {0, 2, "a2"}}, {{1, 1, "b"}}, {{1, 3, ""}}}};
  const ReadSet expectB{b, {{{1, 0, zero}}}};
  auto check = [](const std::vector<ReadSet>& got, const std::vector<ReadSet>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].dictionary, want[i].dictionary);
      EXPECT_EQ(got[i].groups, want[i].groups);
    }
  };
  check(read("dom"), {expectA, expectB});
  EXPECT_EQ(api.decreaseDictPriority(a), 0);
  check(read("dom"), {expectB, expectA});
  EXPECT_EQ(api.deactivateDict(b), 1);
  check(read("dom"), {expectA});
  EXPECT_EQ(api.activateDict(b), 3);

  // Records of search index 2 join their source's group once it is switched on.
  EXPECT_EQ(api.addSearchIndex(a, 2), 1);
  check(
      read("dom"),
      {expectB, {a, {{{1, 2, "a1"}, {0, 2, "a2"}}, {{1, 1, "b"}, {2, 1, "full"}}, {{1, 3, ""}}}}});

  // Nothing found is null.
  EXPECT_EQ(api.read("d"), nullptr) << "a prefix-only key has no records";
  EXPECT_EQ(api.read("zebra"), nullptr);
  EXPECT_EQ(api.read(""), nullptr);
  EXPECT_EQ(api.read(nullptr), nullptr);
  EXPECT_EQ(api.freeResult(nullptr), 0);
}

TEST_F(ReaderQuery, ResultsStayValidAcrossLaterCallsUntilFreed) {
  const int a = openWith("a.idx", {{"dom", 1, 0, "a"}, {"dot"}});
  openWith("b.idx", {{"dom", 1, 0, "b"}});
  RecordSet* set = api.queryLimited("do", 50);
  ReadResult* result = api.read("dom");
  // Closing, moving and further lookups do not touch what was handed out.
  EXPECT_EQ(api.closeDict(a), 1);
  EXPECT_EQ(query("do"), (Keys{"dom"}));
  EXPECT_EQ(walkQuerySet(set), (Keys{"dom", "dot"}));
  auto sets = walkResult(result, "dom");
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_EQ(sets[0].dictionary, a);
  EXPECT_EQ(sets[1].groups[0][0].text, "b");
  EXPECT_EQ(api.freeRecordSet(set), 1);
  EXPECT_EQ(api.freeResult(result), 1);
}

}  // namespace
}  // namespace readertest
