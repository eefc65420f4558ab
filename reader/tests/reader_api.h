// Reader.so loaded by file name from the program's directory and bound by export
// name, as the programs bind it; walkers that check every structure it returns; and
// a helper that writes small dictionaries with the index writer.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "keyscan/writer/idxwriter.h"
#include "testsupport.h"
#include "vellum/reader.h"

namespace readertest {

struct ReaderApi {
  explicit ReaderApi(const std::filesystem::path& path = testsupport::binDir() / "Reader.so");

  testsupport::Library lib;
  TESTSUPPORT_BIND(init);
  TESTSUPPORT_BIND(deinit);
  TESTSUPPORT_BIND(openDict);
  TESTSUPPORT_BIND(closeDict);
  TESTSUPPORT_BIND(isActiveDict);
  TESTSUPPORT_BIND(activateDict);
  TESTSUPPORT_BIND(deactivateDict);
  TESTSUPPORT_BIND(getDictPriority);
  TESTSUPPORT_BIND(setDictPriority);
  TESTSUPPORT_BIND(increaseDictPriority);
  TESTSUPPORT_BIND(decreaseDictPriority);
  TESTSUPPORT_BIND(query);
  TESTSUPPORT_BIND(queryLimited);
  TESTSUPPORT_BIND(freeRecordSet);
  TESTSUPPORT_BIND_AS(ReaderRead, read);
  TESTSUPPORT_BIND(freeResult);
  TESTSUPPORT_BIND(getDictInfo);
  TESTSUPPORT_BIND(getDictOptions);
  TESTSUPPORT_BIND(getDictStatistics);
  TESTSUPPORT_BIND(getIndexCount);
  TESTSUPPORT_BIND(getIndexInfo);
  TESTSUPPORT_BIND(getSourceCount);
  TESTSUPPORT_BIND(getSourceInfo);
  TESTSUPPORT_BIND_AS(ReaderAddSearchIndex, addSearchIndex);
  TESTSUPPORT_BIND(addSearchIndexAll);
  TESTSUPPORT_BIND_AS(ReaderRemoveSearchIndex, removeSearchIndex);
  TESTSUPPORT_BIND(removeSearchIndexAll);
  TESTSUPPORT_BIND_PARAMS();
};

// The real index library of this build.
std::string keyscanPath();

// Checks first/last/count, every position and every previous/next link of list (the
// test fails where they disagree) and returns the items in order.
std::vector<void*> walkList(const ItemList& list);

// The keys of a query set, after checking the set and every record in it. Null
// gives an empty list.
std::vector<std::string> walkQuerySet(const RecordSet* set);

struct ReadRecord {
  int searchIndex;
  int source;
  std::string text;
  bool operator==(const ReadRecord&) const = default;
};
struct ReadSet {
  int dictionary;
  std::vector<std::vector<ReadRecord>> groups;  // one per source, chained records
};
// The sets of a read result, after checking every set, group and record for key.
std::vector<ReadSet> walkResult(const ReadResult* result, const std::string& key);

// Entries of a table in order; a null value reads as "<null>".
std::vector<std::pair<std::string, std::string>> tableEntries(const NameValueTable* table);

// One record to file: key, search index, source, text.
struct Rec {
  std::string key;
  int searchIndex = 1;
  int source = 0;
  std::string text = "t";
};
// Writes a dictionary of records and metadata entries (name, value) to path.
void writeDict(const std::filesystem::path& path, const std::vector<Rec>& records,
               const std::vector<std::pair<std::string, std::string>>& metadata = {},
               idxw::ChildOrder order = idxw::ChildOrder::bytes);

}  // namespace readertest
