// The library's one state: the index library binding and the dictionary list, and
// every operation of the exported interface. Results and failure values are those
// the exports return; exceptions (only std::bad_alloc) are left to the exports.
//
// A second init unloads the old index library, which closes every index it held.
// The dictionaries of those indexes are then closed for good (id 0, state 0,
// descriptions freed, entry left in place), so that none of their old ids, which the
// new library instance may issue again, can reach one of its indexes.
#pragma once

#include <memory>
#include <vector>

#include "reader/dictionary.h"
#include "reader/keyset.h"
#include "vellum/records.h"

// The index library's binding stays out of this header: its declarations of the index
// library's exports would clash with Reader's own exports of the same names.
namespace Vellum {
class TKeyscanDll;
}

namespace reader {

class Reader {
 public:
  Reader() = default;
  ~Reader();  // deinit
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  int init(const char* keyscanName);
  int deinit();

  int openDict(const char* fileName);
  int closeDict(int id);

  int isActiveDict(int id) const;
  int activateDict(int id);
  int deactivateDict(int id);
  int getDictPriority(int id) const;
  int setDictPriority(int id, int position);
  int increaseDictPriority(int id);
  int decreaseDictPriority(int id);

  RecordSet* query(const char* prefix, int limit, bool limited);
  ReadResult* read(const char* key);

  const ::NameValueTable* getDictInfo(int id) const;
  const ::NameValueTable* getDictOptions(int id) const;
  const ::NameValueTable* getDictStatistics(int id) const;
  int getIndexCount(int id) const;
  const ::NameValueTable* getIndexInfo(int id, int number) const;
  int getSourceCount(int id) const;
  const ::NameValueTable* getSourceInfo(int id, int number) const;

  int addSearchIndex(int id, int number);
  int removeSearchIndex(int id, int number);
  int addSearchIndexAll(int number);
  int removeSearchIndexAll(int number);

 private:
  bool usable() const;
  void loadMetadata(Vellum::Dictionary& dictionary);
  // The decimal value of the first record of an exact key, 0 when there is none.
  int readCount(int id, const char* key) const;
  // Closes every open dictionary's index through the current binding (when it is
  // usable) and marks the dictionary closed.
  void closeAll();

  std::unique_ptr<Vellum::TKeyscanDll> keyscan_;
  Vellum::DictionaryList dictionaries_;
  // Working space of query and read, kept between calls so that they need not
  // allocate it each time.
  KeySet keys_;
  std::vector<IndexRecord*> items_;
  std::vector<IndexRecord*> tails_;
  std::vector<RecordSet*> sets_;
};

Reader& instance();

}  // namespace reader
