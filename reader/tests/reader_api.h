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
#include "vellum/records.h"

namespace readertest {

struct ReaderApi {
  explicit ReaderApi(const std::filesystem::path& path = testsupport::binDir() / "Reader.so");

  testsupport::Library lib;
  int (*init)(const char*);
  int (*deinit)();
  int (*openDict)(const char*);
  int (*closeDict)(int);
  int (*isActiveDict)(int);
  int (*activateDict)(int);
  int (*deactivateDict)(int);
  int (*getDictPriority)(int);
  int (*setDictPriority)(int, int);
  int (*increaseDictPriority)(int);
  int (*decreaseDictPriority)(int);
  RecordSet* (*query)(const char*);
  RecordSet* (*queryLimited)(const char*, int);
  int (*freeRecordSet)(RecordSet*);
  ReadResult* (*read)(const char*);
  int (*freeResult)(ReadResult*);
  const NameValueTable* (*getDictInfo)(int);
  const NameValueTable* (*getDictOptions)(int);
  const NameValueTable* (*getDictStatistics)(int);
  int (*getIndexCount)(int);
  const NameValueTable* (*getIndexInfo)(int, int);
  int (*getSourceCount)(int);
  const NameValueTable* (*getSourceInfo)(int, int);
  int (*addSearchIndex)(int, int);
  int (*addSearchIndexAll)(int);
  int (*removeSearchIndex)(int, int);
  int (*removeSearchIndexAll)(int);
  bool (*isParam)(const char*);
  int (*getInt)(const char*);
  const char* (*getStr)(const char*);
  const void* (*getParam)(const char*);
  int (*setInt)(const char*, int);
  int (*setStr)(const char*, const char*);
  int (*setParam)(const char*, const void*, int);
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
