// The five lookups through the exports: order, limits, key-only entries, flags, key
// lengths, and the search indexes that take part. Every case runs with both readers.
#include <algorithm>
#include <string>
#include <vector>

#include "keyscan_client.h"

namespace {

using kstest::Entry;
using kstest::keyOnly;
using kstest::keys;
using kstest::rec;
using kstest::take;
using Strings = std::vector<std::string>;

// Each case runs once per reader, selected by the bool parameter. It gets its own temporary folder
// and its own Keyscan, and every case expects its first opened index to get handle 1.
class Lookup : public ::testing::TestWithParam<bool> {
 protected:
  // In the folder, so that the log written at unload stays out of the build tree.
  void SetUp() override {
    dir.enter();
    // The reader applies to later openings, so it must be chosen here, before any case calls open.
    ks.useMapping(GetParam());
  }

  // Writes the writer's bytes under name in the folder and opens that file. Returns the export's
  // handle: the tests expect 1 for the first open and 2 for the second.
  int open(const idxw::IndexWriter& w, const char* name = "dict.idx") {
    return ks.openIndex(kstest::writeIndex(dir, name, w.build()).c_str());
  }

  // Children deliberately out of byte order: results follow the file.
  //   c (no records, bit 2)
  //     ca: ca-1
  //       cat: cat-1, cat-2     car: car-1     cab: only search index 2     cad: search index 0
  //     cb: cb-1
  //   do (prefix only): dog, doge
  static idxw::IndexWriter sample() {
    // Insertion order keeps children in addRecord order (cat, car, cab, cad under "ca"), so the
    // listings below follow this order and not byte order.
    idxw::IndexWriter w(idxw::ChildOrder::insertion);
    w.addRecord("cat", 1, 0, "cat-1");
    w.addRecord("cat", 1, 7, "cat-2");
    w.addRecord("car", 1, 0, "car-1");
    w.addRecord("ca", 1, 3, "ca-1");
    // "cab" has only search index 2, which is inactive on a fresh open, so no listing in this
    // suite shows it. "cad" uses index 0, which is active by default.
    w.addRecord("cab", 2, 0, "cab-2");
    w.addRecord("cad", 0, 0, "cad-0");
    w.addRecord("cb", 1, 0, "cb-1");
    w.addRecord("dog", 1, 0, "dog-1");
    w.addRecord("doge", 1, 0, "doge-1");
    return w;
  }

  testsupport::TempDir dir;
  kstest::Keyscan ks;
};

TEST_P(Lookup, PrefixOrderIsDepthFirstOwnRecordsFirstChildrenInFileOrder) {
  ASSERT_EQ(open(sample()), 1);
  // Trace: "c" has no records, so the list begins at "ca" with its own record. Then come its
  // children cat, car, cad ("cab" is left out), then the sibling "cb". The "do" subtree lies
  // outside the prefix.
  EXPECT_EQ(keys(ks.queryByPartialKey("c")), (Strings{"ca", "cat", "car", "cad", "cb"}));
  EXPECT_EQ(take(ks.readByPartialKey("c")),
            (std::vector<Entry>{rec(1, 3, "ca", "ca-1"), rec(1, 0, "cat", "cat-1"),
                                rec(1, 7, "cat", "cat-2"), rec(1, 0, "car", "car-1"),
                                rec(0, 0, "cad", "cad-0"), rec(1, 0, "cb", "cb-1")}));
  // An exact read returns only that node's records, in the order added: source 0, then 7.
  EXPECT_EQ(take(ks.readByKey("cat")),
            (std::vector<Entry>{rec(1, 0, "cat", "cat-1"), rec(1, 7, "cat", "cat-2")}));
  // A prefix that is a whole key lists the key itself first.
  EXPECT_EQ(keys(ks.queryByPartialKey("cat")), (Strings{"cat"}));
  // Query forms give key-only entries. take checks that they carry no text and a length of 0.
  EXPECT_EQ(take(ks.queryByPartialKey("ca")).front(), keyOnly("ca"));
}

TEST_P(Lookup, LimitsCountEntriesAndZeroMeansNone) {
  ASSERT_EQ(open(sample()), 1);
  const Strings allKeys = {"ca", "cat", "car", "cad", "cb"};
  const std::vector<Entry> allRecords = {rec(1, 3, "ca", "ca-1"),   rec(1, 0, "cat", "cat-1"),
                                         rec(1, 7, "cat", "cat-2"), rec(1, 0, "car", "car-1"),
                                         rec(0, 0, "cad", "cad-0"), rec(1, 0, "cb", "cb-1")};
  // Limit 2 stops the read inside the records of "cat"; 0 means no limit.
  for (int limit = 0; limit <= 7; ++limit) {
    SCOPED_TRACE("limit " + std::to_string(limit));
    // For query forms the limit counts keys: limit 3 gives ca, cat, car, and limits 5 to 7 give
    // all five keys.
    const size_t nk = limit == 0 ? allKeys.size() : std::min<size_t>(limit, allKeys.size());
    // For read forms the limit counts records: limit 2 gives ca-1 and cat-1, and limit 7 exceeds
    // the six records and gives them all.
    const size_t nr = limit == 0 ? allRecords.size() : std::min<size_t>(limit, allRecords.size());
    const Strings wantKeys(allKeys.begin(), allKeys.begin() + nk);
    const std::vector<Entry> wantRecords(allRecords.begin(), allRecords.begin() + nr);
    EXPECT_EQ(keys(ks.queryByPartialKeyLimited("c", limit)), wantKeys);
    // With one index open, the handle forms given 1 must match the forms without a handle.
    EXPECT_EQ(keys(ks.id_queryByPartialKeyLimited(1, "c", limit)), wantKeys);
    EXPECT_EQ(take(ks.readByPartialKeyLimited("c", limit)), wantRecords);
    EXPECT_EQ(take(ks.id_readByPartialKeyLimited(1, "c", limit)), wantRecords);
  }
}

TEST_P(Lookup, KeyOnlyEntriesOnePerKey) {
  idxw::IndexWriter w;
  w.addRecord("pear", 1, 4, "one");
  w.addRecord("pear", 0, 5, "two");
  w.addRecord("pears", 1, 6, "three");
  ASSERT_EQ(open(w), 1);
  // "pear" has two active records (indexes 1 and 0) but is listed once.
  EXPECT_EQ(take(ks.queryByPartialKey("pe")),
            (std::vector<Entry>{keyOnly("pear"), keyOnly("pears")}));
  EXPECT_EQ(take(ks.queryByPartialKeyLimited("pe", 0)),
            (std::vector<Entry>{keyOnly("pear"), keyOnly("pears")}));
  // Read lists each record: two for "pear" and one for "pears".
  EXPECT_EQ(take(ks.readByPartialKey("pe")).size(), 3u);
}

TEST_P(Lookup, PrefixOnlyNodesAndFlags) {
  idxw::IndexWriter w(idxw::ChildOrder::insertion);
  // Each key's text is the key itself.
  for (const char* k : {"dog", "doge", "xa", "xya", "kb"}) w.addRecord(k, 1, 0, k);
  w.addRecord("k", 1, 0, "k-hidden");
  w.setFlags("x", 0);  // neither bit 0 nor bit 2: its subtree is passed over
  w.setFlags("k", 4);  // records present but bit 0 clear
  ASSERT_EQ(open(w), 1);

  // "do" is a node on the path with no records, so an exact read finds nothing.
  EXPECT_EQ(ks.readByKey("do"), nullptr);
  EXPECT_EQ(take(ks.readByPartialKey("d")).size(), 2u);
  EXPECT_EQ(keys(ks.queryByPartialKey("do")), (Strings{"dog", "doge"}));

  // Exact descent ignores the flags of the nodes it passes.
  EXPECT_EQ(take(ks.readByKey("xya")), (std::vector<Entry>{rec(1, 0, "xya", "xya")}));
  // "x" has flags 0, so listing from "x" itself passes over its subtree.
  EXPECT_EQ(ks.queryByPartialKey("x"), nullptr);
  // Starting from "xy", reached by exact descent through "x", the listing does include "xya".
  EXPECT_EQ(keys(ks.queryByPartialKey("xy")), (Strings{"xya"}));

  // "k" holds a record, but bit 0 is clear, so the exact read misses it. Flag 4 still lets the
  // listing go on into "kb".
  EXPECT_EQ(ks.readByKey("k"), nullptr);
  EXPECT_EQ(keys(ks.queryByPartialKey("k")), (Strings{"kb"}));
}

TEST_P(Lookup, KeyLengthsEmptyAndMissing) {
  idxw::IndexWriter w;
  // A 255-byte key is stored and found; the 256-byte queries below all return null.
  const std::string longest(255, 'q');
  w.addRecord(longest, 1, 0, "deep");
  w.addRecord("a", 1, 0, "");  // an empty body is an empty text
  // The text holds a NUL and a 0xFF byte. take copies by length, so the bytes after the NUL
  // survive the comparison.
  w.addRecord("b", 1, 0, std::string("x\0\xFFy", 4));
  ASSERT_EQ(open(w), 1);

  EXPECT_EQ(take(ks.readByKey(longest.c_str())), (std::vector<Entry>{rec(1, 0, longest, "deep")}));
  EXPECT_EQ(keys(ks.queryByPartialKey(longest.substr(0, 200).c_str())), (Strings{longest}));
  const std::string tooLong(256, 'q');
  EXPECT_EQ(ks.readByKey(tooLong.c_str()), nullptr);
  EXPECT_EQ(ks.queryByPartialKey(tooLong.c_str()), nullptr);
  EXPECT_EQ(ks.readByPartialKeyLimited(tooLong.c_str(), 5), nullptr);

  EXPECT_EQ(take(ks.readByKey("a")), (std::vector<Entry>{rec(1, 0, "a", "")}));
  EXPECT_EQ(take(ks.readByKey("b")),
            (std::vector<Entry>{rec(1, 0, "b", std::string("x\0\xFFy", 4))}));

  // Empty query; an absent first byte; an extension of the existing key "a"; a path that leaves
  // the long q chain at its third byte.
  for (const char* q : {"", "z", "ab", "qqz"}) {
    SCOPED_TRACE(q);
    EXPECT_EQ(ks.readByKey(q), nullptr);
    EXPECT_EQ(ks.readByPartialKey(q), nullptr);
    EXPECT_EQ(ks.queryByPartialKey(q), nullptr);
    EXPECT_EQ(ks.readByPartialKeyLimited(q, 3), nullptr);
    EXPECT_EQ(ks.queryByPartialKeyLimited(q, 3), nullptr);
  }
  // A null key gives a null result.
  EXPECT_EQ(ks.readByKey(nullptr), nullptr);
  EXPECT_EQ(ks.queryByPartialKey(nullptr), nullptr);
}

TEST_P(Lookup, HeaderLinesPrecedeTheRoot) {
  idxw::IndexWriter w;
  // A '\r' in a value and an '=' inside a value must not disturb the tree that follows.
  w.addHeader("Version", "2\r");
  w.addHeader("Name", "with = inside");
  w.addRecord("a", 1, 0, "x");
  ASSERT_EQ(open(w), 1);
  EXPECT_EQ(take(ks.readByKey("a")), (std::vector<Entry>{rec(1, 0, "a", "x")}));

  // One header line, then a first byte that is not ';' begins the tree.
  std::string bytes = ";only=one\n";
  // Offsets count from the start of the file, header line included: ";only=one\n" is 10 bytes, so
  // the root is at 10.
  const uint32_t root = static_cast<uint32_t>(bytes.size());
  // rawNodeSize(0,1) is 1+4+1+5 = 11, so "a" is at 21. rawNodeSize(1,0) is 14, so the body is at
  // 35.
  const uint32_t a = root + kstest::rawNodeSize(0, 1);
  const uint32_t body = a + kstest::rawNodeSize(1, 0);
  // Root: flags 4, no records, one child 'a'.
  bytes += kstest::rawNode(4, {}, {{'a', a}});
  bytes += kstest::rawNode(1, {{1, 2, body}}, {});
  bytes += kstest::rawBody("text");
  // Index 1 stays open, yet the form without a handle returns this file's "text", not "x". Here it
  // reads index 2, the one opened last.
  ASSERT_EQ(ks.openIndex(kstest::writeIndex(dir, "raw.idx", bytes).c_str()), 2);
  EXPECT_EQ(take(ks.readByKey("a")), (std::vector<Entry>{rec(1, 2, "a", "text")}));
}

// The dictionary's metadata is no headword: a listing of "_" or "_me" leaves it out,
// while the whole metadata prefix (or a key under it) still finds it.
TEST_P(Lookup, MetadataStaysOutOfHeadwordListings) {
  idxw::IndexWriter w;
  w.addRecord("_METADATA.INFO.DictionaryName", 0, 0, "Name");
  w.addRecord("_METADATA.OPTIONS.CaseSensitive", 0, 0, "1");
  w.addRecord("_METADATA", 1, 0, "word");
  w.addRecord("_A.", 1, 0, "abbreviation");
  w.addRecord("_Mz", 1, 0, "another");
  ASSERT_EQ(open(w), 1);
  for (const char* q : {"_", "_M", "_METADATA"}) {
    SCOPED_TRACE(q);
    Strings got = keys(ks.queryByPartialKey(q));
    // rfind at 0 is a starts-with test: no listed key may begin with "_METADATA.".
    for (const std::string& k : got) EXPECT_EQ(k.rfind("_METADATA.", 0), std::string::npos) << k;
    // "_METADATA" itself, with no dot and with index 1, is an ordinary headword and stays listed.
    EXPECT_NE(std::find(got.begin(), got.end(), "_METADATA"), got.end());
    got = keys(ks.readByPartialKeyLimited(q, 0));
    for (const std::string& k : got) EXPECT_EQ(k.rfind("_METADATA.", 0), std::string::npos) << k;
  }
  EXPECT_EQ(keys(ks.queryByPartialKey("_")), (Strings{"_A.", "_METADATA", "_Mz"}));
  // A prefix that includes the dot lists the metadata keys.
  EXPECT_EQ(keys(ks.queryByPartialKey("_METADATA.")),
            (Strings{"_METADATA.INFO.DictionaryName", "_METADATA.OPTIONS.CaseSensitive"}));
  EXPECT_EQ(take(ks.readByKey("_METADATA.INFO.DictionaryName")),
            (std::vector<Entry>{rec(0, 0, "_METADATA.INFO.DictionaryName", "Name")}));
}

TEST_P(Lookup, SearchIndexesDecideWhatExists) {
  idxw::IndexWriter w;
  w.addRecord("full", 2, 0, "full-2");
  w.addRecord("mixed", 1, 0, "mixed-1");
  w.addRecord("mixed", 2, 0, "mixed-2");
  w.addRecord("plain", 1, 0, "plain-1");
  w.addRecord("zero", 0, 0, "zero-0");
  w.addRecord("wide", 65535, 0, "wide");
  const int h = open(w);
  ASSERT_EQ(h, 1);

  // Fresh: 0 and 1.
  EXPECT_EQ(ks.isSearchIndex(0), 1);
  EXPECT_EQ(ks.isSearchIndex(1), 1);
  EXPECT_EQ(ks.isSearchIndex(2), 0);
  // "full" has only index 2, which is inactive on a fresh open.
  EXPECT_EQ(ks.readByKey("full"), nullptr);
  // Only the index 1 record of "mixed" shows.
  EXPECT_EQ(take(ks.readByKey("mixed")), (std::vector<Entry>{rec(1, 0, "mixed", "mixed-1")}));

  // Full-text mode: 2 on, 1 off.
  EXPECT_EQ(ks.id_addSearchIndex(h, 2), 1);
  EXPECT_EQ(ks.id_removeSearchIndex(h, 1), 1);
  EXPECT_EQ(take(ks.readByKey("full")), (std::vector<Entry>{rec(2, 0, "full", "full-2")}));
  EXPECT_EQ(take(ks.readByKey("mixed")), (std::vector<Entry>{rec(2, 0, "mixed", "mixed-2")}));
  EXPECT_EQ(ks.readByKey("plain"), nullptr);
  // "plain" has only index 1, now inactive, so even a prefix listing is null.
  EXPECT_EQ(ks.queryByPartialKey("pl"), nullptr);
  // Index 0 stays active through the change.
  EXPECT_EQ(keys(ks.queryByPartialKey("zer")), (Strings{"zero"}));

  // Numbers are cut to 16 bits: 65537 is 1, -1 is 65535.
  EXPECT_EQ(ks.isSearchIndex(65537), 0);
  EXPECT_EQ(ks.addSearchIndex(65537), 1);
  EXPECT_EQ(ks.id_isSearchIndex(h, 1), 1);
  // -1 becomes 65535, the index of "wide".
  EXPECT_EQ(ks.addSearchIndex(-1), 1);
  EXPECT_EQ(take(ks.readByKey("wide")), (std::vector<Entry>{rec(65535, 0, "wide", "wide")}));

  // Added twice, active once: one removal ends it. Removing an inactive number is fine.
  EXPECT_EQ(ks.addSearchIndex(2), 1);
  EXPECT_EQ(ks.removeSearchIndex(2), 1);
  EXPECT_EQ(ks.isSearchIndex(2), 0);
  EXPECT_EQ(ks.readByKey("full"), nullptr);
  // Removing an index that is not active still returns 1.
  EXPECT_EQ(ks.removeSearchIndex(2), 1);
  EXPECT_EQ(ks.removeSearchIndex(40), 1);
}

TEST_P(Lookup, SearchIndexChangeLeavesEarlierResultsAndIsNotKeptAfterClose) {
  idxw::IndexWriter w;
  w.addRecord("full", 2, 0, "full-2");
  const std::string path = kstest::writeIndex(dir, "d.idx", w.build());
  ASSERT_EQ(ks.openIndex(path.c_str()), 1);
  ASSERT_EQ(ks.addSearchIndex(2), 1);
  // This list is taken while 2 is active. The removal below must not change it or free it.
  IndexRecord* held = ks.readByKey("full");
  ASSERT_NE(held, nullptr);
  ASSERT_EQ(ks.removeSearchIndex(2), 1);
  EXPECT_EQ(take(held), (std::vector<Entry>{rec(2, 0, "full", "full-2")}));
  ASSERT_EQ(ks.addSearchIndex(2), 1);
  ASSERT_EQ(ks.closeIndex(), 1);
  // Reopening the same path gives the new handle 2 with the default indexes, not the earlier
  // additions.
  ASSERT_EQ(ks.openIndex(path.c_str()), 2);
  EXPECT_EQ(ks.isSearchIndex(2), 0);
  EXPECT_EQ(ks.readByKey("full"), nullptr);
}

TEST_P(Lookup, AllFormsActOnEveryOpenIndex) {
  idxw::IndexWriter w;
  w.addRecord("full", 2, 0, "x");
  // With nothing open, both all-forms still return 1.
  EXPECT_EQ(ks.addSearchIndexAll(2), 1);  // nothing open yet
  EXPECT_EQ(ks.removeSearchIndexAll(2), 1);
  const int a = open(w, "a.idx");
  const int b = open(w, "b.idx");
  ASSERT_EQ(a, 1);
  ASSERT_EQ(b, 2);
  EXPECT_EQ(ks.addSearchIndexAll(2), 1);
  EXPECT_EQ(keys(ks.id_readByKey(a, "full")), (Strings{"full"}));
  EXPECT_EQ(keys(ks.id_readByKey(b, "full")), (Strings{"full"}));
  // 65538 cuts to 2, so this removes index 2 from both handles.
  EXPECT_EQ(ks.removeSearchIndexAll(65538), 1);
  EXPECT_EQ(ks.id_isSearchIndex(a, 2), 0);
  EXPECT_EQ(ks.id_isSearchIndex(b, 2), 0);
}

TEST_P(Lookup, RepeatedAndInterleavedPrefixesAgreeWithFreshLookups) {
  // More distinct first bytes than the path cache holds, then extensions of old ones.
  idxw::IndexWriter w;
  std::vector<std::string> all;
  // 'a' to 'n' is 14 first bytes with five keys each, 70 keys in total.
  for (char first = 'a'; first <= 'n'; ++first) {
    for (const char* tail : {"", "b", "bc", "bd", "x"}) {
      std::string k = std::string(1, first) + tail;
      w.addRecord(k, 1, 0, k);
      all.push_back(k);
    }
  }
  ASSERT_EQ(open(w), 1);
  auto expect = [&](const std::string& q) {
    Strings want;
    for (const auto& k : all) {
      if (k.compare(0, q.size(), q) == 0) want.push_back(k);
    }
    // The expected list is byte-sorted, so the writer's default child order must list these keys
    // that way.
    std::sort(want.begin(), want.end());
    // Limit 0 means no limit, so both forms must give the full list.
    EXPECT_EQ(keys(ks.queryByPartialKeyLimited(q.c_str(), 0)), want) << q;
    EXPECT_EQ(keys(ks.queryByPartialKey(q.c_str())), want) << q;
  };
  for (int round = 0; round < 2; ++round) {
    // The first pass warms the cache with every "?b" path.
    for (char first = 'a'; first <= 'n'; ++first) expect(std::string(1, first) + "b");
    // Walking backwards, each single byte is followed by a deeper path ("bc"), an absent one
    // ("bz") and the shorter "b" again, so cached paths are both reused and extended.
    for (char first = 'n'; first >= 'a'; --first) {
      expect(std::string(1, first));
      expect(std::string(1, first) + "bc");
      expect(std::string(1, first) + "bz");
      expect(std::string(1, first) + "b");
    }
  }
}

// false runs the stream reader and true the mapping reader; readerName gives the case names.
INSTANTIATE_TEST_SUITE_P(Keyscan, Lookup, ::testing::Values(false, true), kstest::readerName);

}  // namespace
