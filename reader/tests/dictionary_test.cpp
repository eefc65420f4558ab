// Opening and closing dictionaries, their metadata, activity and priorities.
#include <algorithm>
#include <random>

#include "reader_api.h"

namespace readertest {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;
using testsupport::TempDir;

// Each test works in a fresh temporary directory, entered at setup, with the interface initialised
// on the library at keyscanPath(). init must answer 1 for the test to go on.
class ReaderDicts : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.enter();
    ASSERT_EQ(api.init(keyscanPath().c_str()), 1);
  }
  std::string path(const std::string& name) { return (dir / name).string(); }
  // Returns the new dictionary's id, or 0 when opening fails.
  int open(const std::string& name) { return api.openDict(path(name).c_str()); }
  // Writes a one-key dictionary named name and opens it.
  int openNew(const std::string& name) {
    writeDict(dir / name, {{"key", 1, 0, name}});
    return open(name);
  }

  TempDir dir;
  ReaderApi api;
};

TEST_F(ReaderDicts, LoadsSectionsAndNumberedDescriptions) {
  // Insertion child order keeps the metadata names in the order written, so each table below lists
  // its entries in that order, without the section prefix.
  writeDict(dir / "m.idx", {{"dom"}},
            {{"INFO.DictionaryName", "Mini"},
             {"INFO.DictionaryInfo", ""},
             {"INFO.Copyright", std::string("\0after a zero byte", 18)},  // read as text: empty
             {"INFO.IconText", "Mi"},
             {"INFO.IconText", "M2"},  // a second record of the same name replaces the first
             {"OPTIONS.CaseSensitive", "0"},
             {"OPTIONS.LanguageFile", "n/a"},
             {"STATISTICS.IndexCount", "2"},
             {"STATISTICS.SourceCount", " +3 sources"},
             {"INDEXES.0.IndexName", "Main"},
             {"INDEXES.1.IndexName", "Full text"},
             {"INDEXES.1.IndexID", "7"},
             {"INDEXES.2.IndexName", "beyond the count"},
             {"SOURCES.0.SourceName", "First"},
             {"SOURCES.1.SourceName", ""},
             {"SOURCES.2.SourceID", "-4"}},
            idxw::ChildOrder::insertion);
  const int id = open("m.idx");
  ASSERT_EQ(id, 1);

  // An empty value and one that starts with a zero byte both come out as null, shown as <null>.
  EXPECT_EQ(tableEntries(api.getDictInfo(id)), (Entries{{"DictionaryName", "Mini"},
                                                        {"DictionaryInfo", "<null>"},
                                                        {"Copyright", "<null>"},
                                                        {"IconText", "M2"}}));
  EXPECT_EQ(tableEntries(api.getDictOptions(id)),
            (Entries{{"CaseSensitive", "0"}, {"LanguageFile", "n/a"}}));
  EXPECT_EQ(tableEntries(api.getDictStatistics(id)),
            (Entries{{"IndexCount", "2"}, {"SourceCount", " +3 sources"}}));

  // IndexID and SourceID come first; an entry of the same name replaces the value in
  // place, so description 1 is found as 7 and no longer as 1.
  EXPECT_EQ(tableEntries(api.getIndexInfo(id, 0)),
            (Entries{{"IndexID", "0"}, {"IndexName", "Main"}}));
  EXPECT_EQ(api.getIndexInfo(id, 1), nullptr);
  EXPECT_EQ(tableEntries(api.getIndexInfo(id, 7)),
            (Entries{{"IndexID", "7"}, {"IndexName", "Full text"}}));
  EXPECT_EQ(api.getIndexInfo(id, 2), nullptr) << "only IndexCount descriptions are read";
  EXPECT_EQ(tableEntries(api.getSourceInfo(id, 0)),
            (Entries{{"SourceID", "0"}, {"SourceName", "First"}}));
  EXPECT_EQ(tableEntries(api.getSourceInfo(id, 1)),
            (Entries{{"SourceID", "1"}, {"SourceName", "<null>"}}));
  // SourceCount " +3 sources" counts as 3, so descriptions 0 to 2 are read. Description 2 carries
  // only SourceID -4 and is found under -4.
  EXPECT_EQ(tableEntries(api.getSourceInfo(id, -4)), (Entries{{"SourceID", "-4"}}));
  // Nothing is found under 2, because that description's number became -4.
  EXPECT_EQ(api.getSourceInfo(id, 2), nullptr);
  EXPECT_EQ(api.getIndexCount(id), 2);
  EXPECT_EQ(api.getSourceCount(id), 3);

  // Unknown ids and id 0.
  for (int bad : {0, 2, -1}) {
    EXPECT_EQ(api.getDictInfo(bad), nullptr);
    EXPECT_EQ(api.getDictOptions(bad), nullptr);
    EXPECT_EQ(api.getDictStatistics(bad), nullptr);
    EXPECT_EQ(api.getIndexInfo(bad, 0), nullptr);
    EXPECT_EQ(api.getSourceInfo(bad, 0), nullptr);
    EXPECT_EQ(api.getIndexCount(bad), 0);
    EXPECT_EQ(api.getSourceCount(bad), 0);
  }
}

TEST_F(ReaderDicts, MissingOrOddCountsGiveNoDescriptions) {
  writeDict(dir / "none.idx", {{"dom"}},
            {{"INFO.DictionaryName", "NoCounts"},
             {"INDEXES.0.IndexName", "Main"},
             {"SOURCES.0.SourceName", "First"}});
  // A negative index count and a non-numeric source count load no descriptions either.
  writeDict(dir / "neg.idx", {{"dom"}},
            {{"STATISTICS.IndexCount", "-3"},
             {"STATISTICS.SourceCount", "x"},
             {"INDEXES.0.IndexName", "Main"}});
  writeDict(dir / "empty.idx", {{"dom"}});
  for (const char* name : {"none.idx", "neg.idx", "empty.idx"}) {
    SCOPED_TRACE(name);
    const int id = open(name);
    ASSERT_NE(id, 0);
    // None of the three files gives a description, whether the counts are missing, negative,
    // non-numeric or the file has no metadata at all.
    EXPECT_EQ(api.getIndexInfo(id, 0), nullptr);
    EXPECT_EQ(api.getSourceInfo(id, 0), nullptr);
    EXPECT_EQ(api.getSourceCount(id), 0);
    ASSERT_NE(api.getDictOptions(id), nullptr) << "missing sections are empty tables";
    EXPECT_EQ(api.getDictOptions(id)->count, 0);
  }
  // neg.idx is the second file opened, so it has id 2. Its IndexCount -3 is returned unchanged.
  EXPECT_EQ(api.getIndexCount(2), -3) << "the count is handed out as read";
}

TEST_F(ReaderDicts, AHugeCountIsCutToTheNumbersARecordCanCarry) {
  writeDict(dir / "huge.idx", {{"dom"}},
            {{"STATISTICS.SourceCount", "2000000000"}, {"SOURCES.65535.SourceName", "Last"}});
  const int id = open("huge.idx");
  ASSERT_EQ(id, 1);
  EXPECT_EQ(tableEntries(api.getSourceInfo(id, 65535)),
            (Entries{{"SourceID", "65535"}, {"SourceName", "Last"}}));
  // A source count of two billion still reads descriptions only up to number 65535, while
  // getSourceCount returns the full value.
  EXPECT_EQ(api.getSourceInfo(id, 65536), nullptr);
  EXPECT_EQ(api.getSourceCount(id), 2000000000);
}

TEST_F(ReaderDicts, CountsAreReadAfreshThroughTheActiveSearchIndexes) {
  idxw::IndexWriter w;
  ASSERT_TRUE(w.addMetadata("STATISTICS.SourceCount", "2"));
  // This second SourceCount record belongs to search index 2, which is not active at first, so the
  // count below reads 2.
  ASSERT_TRUE(w.addMetadata("STATISTICS.SourceCount", "5", 2));
  ASSERT_TRUE(w.addMetadata("STATISTICS.IndexCount", "1"));
  ASSERT_TRUE(w.addMetadata("INDEXES.0.IndexName", "Main"));
  ASSERT_TRUE(w.addRecord("dom", 1, 0, "t"));
  ASSERT_TRUE(w.writeFile(path("c.idx")));
  const int id = open("c.idx");
  ASSERT_EQ(id, 1);
  EXPECT_EQ(api.getSourceCount(id), 2);

  // With metadata index 0 off and 2 on, the count reads 5, while the descriptions
  // loaded at opening stay as they were.
  EXPECT_EQ(api.removeSearchIndex(id, 0), 0);
  EXPECT_EQ(api.addSearchIndex(id, 2), 0);
  EXPECT_EQ(api.getSourceCount(id), 5);
  // IndexCount exists only in metadata index 0, which is now off, so it reads 0.
  EXPECT_EQ(api.getIndexCount(id), 0);
  // Descriptions 0 and 1 were loaded when the count was 2, so none exists for source 2 although
  // the count now reads 5.
  ASSERT_NE(api.getSourceInfo(id, 1), nullptr);
  EXPECT_EQ(api.getSourceInfo(id, 2), nullptr);
  // Index 0 is switched back on before the activity checks.
  EXPECT_EQ(api.addSearchIndex(id, 0), 0);

  // A deactivated dictionary counts nothing but keeps its descriptions.
  EXPECT_EQ(api.deactivateDict(id), 1);
  EXPECT_EQ(api.getIndexCount(id), 0);
  EXPECT_EQ(api.getSourceCount(id), 0);
  EXPECT_NE(api.getIndexInfo(id, 0), nullptr);
  EXPECT_EQ(api.activateDict(id), 3);
  EXPECT_EQ(api.getIndexCount(id), 1);
}

TEST_F(ReaderDicts, OpeningMissingBrokenAndRepeatedFiles) {
  EXPECT_EQ(open("missing.idx"), 0) << "no file: no entry";
  const int a = openNew("a.idx");
  EXPECT_EQ(a, 1);
  // The first dictionary opened holds priority position 0.
  EXPECT_EQ(api.getDictPriority(a), 0);

  // A file that exists but does not open as an index leaves an entry with id 0.
  testsupport::writeFile(dir / "empty.idx", "");
  EXPECT_EQ(open("empty.idx"), 0);
  // A pattern matches files, but the index library opens names as they stand.
  EXPECT_EQ(open("*.idx"), 0);
  // The same file twice gives two dictionaries.
  const int b = open("a.idx");
  EXPECT_EQ(b, 2);
  EXPECT_EQ(api.getDictPriority(b), 3) << "the two failed entries took positions 1 and 2";
  // Setting b to its own position answers 1. Position 4 lies past the four entries (positions 0 to
  // 3) and answers -1.
  EXPECT_EQ(api.setDictPriority(b, 3), 1);
  EXPECT_EQ(api.setDictPriority(b, 4), -1);

  // Both dictionaries hold "key", and the query lists it once.
  RecordSet* set = api.query("k");
  EXPECT_EQ(walkQuerySet(set), std::vector<std::string>{"key"});
  EXPECT_EQ(api.freeRecordSet(set), 1);
  ReadResult* result = api.read("key");
  auto sets = walkResult(result, "key");
  // read gives one set per dictionary, in priority order: a at position 0, then b at 3.
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_EQ(sets[0].dictionary, a);
  EXPECT_EQ(sets[1].dictionary, b);
  EXPECT_EQ(api.freeResult(result), 1);
}

TEST_F(ReaderDicts, ClosedDictionariesKeepTheirPlaceAndTheirSectionTables) {
  writeDict(dir / "a.idx", {{"dom", 1, 0, "a"}},
            {{"INFO.DictionaryName", "A"}, {"STATISTICS.IndexCount", "1"}});
  const int a = open("a.idx");
  const int b = openNew("b.idx");
  const int c = openNew("c.idx");
  const NameValueTable* info = api.getDictInfo(a);
  ASSERT_NE(info, nullptr);

  EXPECT_EQ(api.closeDict(a), 1);
  // A second close of the same id and a close of an unknown id both answer 0.
  EXPECT_EQ(api.closeDict(a), 0);
  EXPECT_EQ(api.closeDict(99), 0);
  EXPECT_EQ(api.getDictInfo(a), nullptr);
  EXPECT_EQ(api.getIndexInfo(a, 0), nullptr);
  // A closed id answers like an unknown one: -1 for activity, 0 for activation and for search
  // index changes.
  EXPECT_EQ(api.isActiveDict(a), -1);
  EXPECT_EQ(api.activateDict(a), 0);
  EXPECT_EQ(api.addSearchIndex(a, 2), 0);
  // b and c keep positions 1 and 2, because the closed entry still holds position 0.
  EXPECT_EQ(api.getDictPriority(b), 1);
  EXPECT_EQ(api.getDictPriority(c), 2);
  EXPECT_EQ(api.increaseDictPriority(b), 1) << "b moves to position 0, the closed entry to 1";
  EXPECT_EQ(api.getDictPriority(b), 0);
  EXPECT_EQ(api.getDictPriority(c), 2);
  // Only a held "dom"; b and c hold just "key", so the read finds nothing.
  EXPECT_EQ(api.read("dom"), nullptr);
  // Clients may still read the section tables of a closed dictionary.
  ASSERT_EQ(info->count, 1);
  EXPECT_STREQ(info->names[0], "DictionaryName");
  EXPECT_STREQ(info->values[0], "A");
  // A new dictionary goes to the end, after the closed entry.
  EXPECT_EQ(api.getDictPriority(openNew("d.idx")), 3);
}

TEST_F(ReaderDicts, ActivityReturnValues) {
  const int a = openNew("a.idx");
  EXPECT_EQ(api.isActiveDict(a), 1);
  // Deactivating answers 1 each time, even when the dictionary is already inactive.
  EXPECT_EQ(api.deactivateDict(a), 1);
  EXPECT_EQ(api.deactivateDict(a), 1);
  EXPECT_EQ(api.isActiveDict(a), 0);
  // With its only dictionary inactive, both query and read return null.
  EXPECT_EQ(api.query("k"), nullptr);
  EXPECT_EQ(api.read("key"), nullptr);
  // Activating answers 3, whether or not the dictionary was already active.
  EXPECT_EQ(api.activateDict(a), 3);
  EXPECT_EQ(api.activateDict(a), 3);
  EXPECT_EQ(api.isActiveDict(a), 1);
  for (int bad : {0, 5, -2}) {
    EXPECT_EQ(api.isActiveDict(bad), -1);
    EXPECT_EQ(api.activateDict(bad), 0);
    EXPECT_EQ(api.deactivateDict(bad), 0);
  }
}

TEST_F(ReaderDicts, PriorityReturnValuesAtTheEdges) {
  const int a = openNew("a.idx");
  // One dictionary: already first and already last.
  EXPECT_EQ(api.increaseDictPriority(a), 1);
  EXPECT_EQ(api.decreaseDictPriority(a), 1);
  EXPECT_EQ(api.setDictPriority(a, 0), 1);
  EXPECT_EQ(api.setDictPriority(a, 1), -1);
  EXPECT_EQ(api.setDictPriority(a, -1), -1);
  const int b = openNew("b.idx");
  const int c = openNew("c.idx");
  // Moving the first one down answers 0, the same as an unknown id.
  EXPECT_EQ(api.decreaseDictPriority(a), 0);
  // a moved from 0 to 1, and the answer was its old position 0.
  EXPECT_EQ(api.getDictPriority(a), 1);
  EXPECT_EQ(api.getDictPriority(b), 0);
  // c moves from 2 to 1 and answers its old position 2, which pushes a down to 2.
  EXPECT_EQ(api.increaseDictPriority(c), 2);
  EXPECT_EQ(api.getDictPriority(c), 1);
  EXPECT_EQ(api.getDictPriority(a), 2);
  // a is now last, so moving it down answers the edge value 1. b is first, so moving it up also
  // answers 1.
  EXPECT_EQ(api.decreaseDictPriority(a), 1);
  EXPECT_EQ(api.increaseDictPriority(b), 1);
  for (int bad : {0, 4, -1}) {
    EXPECT_EQ(api.getDictPriority(bad), -1);
    EXPECT_EQ(api.setDictPriority(bad, 0), -1);
    EXPECT_EQ(api.increaseDictPriority(bad), 0);
    EXPECT_EQ(api.decreaseDictPriority(bad), 0);
  }
}

TEST_F(ReaderDicts, PrioritiesFollowAModelListThroughRandomMoves) {
  // Five dictionaries and one failed entry (id 0), which moves only as others move.
  std::vector<int> model;
  for (const char* name : {"a.idx", "b.idx", "c.idx"}) model.push_back(openNew(name));
  testsupport::writeFile(dir / "bad.idx", "");
  ASSERT_EQ(open("bad.idx"), 0);
  model.push_back(0);
  for (const char* name : {"d.idx", "e.idx"}) model.push_back(openNew(name));
  const int n = int(model.size());

  // The fixed seed keeps the 300 moves the same on every run.
  std::mt19937 rng(7);
  for (int step = 0; step < 300; ++step) {
    const int id = int(rng() % 6) + 1;  // 6 names no dictionary
    const auto it = std::find(model.begin(), model.end(), id);
    const int pos = it == model.end() ? -1 : int(it - model.begin());
    auto moveTo = [&](int to) {
      model.erase(model.begin() + pos);
      model.insert(model.begin() + to, id);
    };
    SCOPED_TRACE(step);
    switch (rng() % 3) {
      case 0: {
        // to ranges from -1 to n, one step past each end, so targets outside the list are tried as
        // well.
        const int to = int(rng() % (n + 2)) - 1;
        int expected = -1;
        // The answer is -1 for an unknown id or an out-of-range target and 1 when already there.
        // Otherwise it is the old position, for example 3 when moving from 3 to 1.
        if (pos >= 0 && to >= 0 && to < n) expected = to == pos ? 1 : pos;
        EXPECT_EQ(api.setDictPriority(id, to), expected);
        if (expected != -1 && to != pos) moveTo(to);
        break;
      }
      case 1:
        // Raising answers 0 for an unknown id and 1 at the top. Otherwise it answers the old
        // position and moves the id one step up.
        EXPECT_EQ(api.increaseDictPriority(id), pos < 0 ? 0 : pos == 0 ? 1 : pos);
        if (pos > 0) moveTo(pos - 1);
        break;
      default:
        // Lowering mirrors raising: 1 at the last position (n - 1), otherwise the old position and
        // one step down.
        EXPECT_EQ(api.decreaseDictPriority(id), pos < 0 ? 0 : pos == n - 1 ? 1 : pos);
        if (pos >= 0 && pos < n - 1) moveTo(pos + 1);
        break;
    }
    // Every live id's priority must equal its model index. The failed entry cannot be asked for
    // its priority, but it still holds its slot.
    for (int i = 0; i < n; ++i)
      if (model[i] != 0) {
        ASSERT_EQ(api.getDictPriority(model[i]), i) << "id " << model[i];
      }
  }
  // The read order follows the priorities.
  ReadResult* result = api.read("key");
  std::vector<int> order;
  for (const ReadSet& set : walkResult(result, "key")) order.push_back(set.dictionary);
  api.freeResult(result);
  // The failed entry gives no read set, so it is removed from the model before the orders are
  // compared.
  model.erase(std::find(model.begin(), model.end(), 0));
  EXPECT_EQ(order, model);
}

}  // namespace
}  // namespace readertest
