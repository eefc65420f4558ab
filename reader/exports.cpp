// Reader's exported functions (the seven parameter functions come from the module
// frame). Each returns its failure value when anything throws. The export named
// "read" lives in read_export.cpp.
// clang-format off: the interface first, so each definition below is checked against it
#include "vellum/reader.h"
// clang-format on

#include <type_traits>

#include "reader/read_export.h"
#include "reader/reader.h"
#include "reader/results.h"
#include "vellum/export.h"

using Vellum::guarded;

namespace {

// Every export goes through the one Reader from reader::instance(), so all calls share one binding
// and one dictionary list.
reader::Reader& r() { return reader::instance(); }

}  // namespace

// Returns 1 when the index library loaded with every required function, else 0; a repeated init
// closes the open indexes first.
VELLUM_EXPORT int init(const char* keyscanName) {
  return guarded(0, [&] { return r().init(keyscanName); });
}

VELLUM_EXPORT int deinit() {
  return guarded(0, [&] { return r().deinit(); });
}

VELLUM_EXPORT int openDict(const char* fileName) {
  return guarded(0, [&] { return r().openDict(fileName); });
}

VELLUM_EXPORT int closeDict(int id) {
  return guarded(0, [&] { return r().closeDict(id); });
}

// Failure values differ by export: -1 where 0 is a valid answer (here, getDictPriority and
// setDictPriority), null for pointers, and 0 for the rest.
VELLUM_EXPORT int isActiveDict(int id) {
  return guarded(-1, [&] { return r().isActiveDict(id); });
}

VELLUM_EXPORT int activateDict(int id) {
  return guarded(0, [&] { return r().activateDict(id); });
}

VELLUM_EXPORT int deactivateDict(int id) {
  return guarded(0, [&] { return r().deactivateDict(id); });
}

VELLUM_EXPORT int getDictPriority(int id) {
  return guarded(-1, [&] { return r().getDictPriority(id); });
}

VELLUM_EXPORT int setDictPriority(int id, int position) {
  return guarded(-1, [&] { return r().setDictPriority(id, position); });
}

VELLUM_EXPORT int increaseDictPriority(int id) {
  return guarded(0, [&] { return r().increaseDictPriority(id); });
}

VELLUM_EXPORT int decreaseDictPriority(int id) {
  return guarded(0, [&] { return r().decreaseDictPriority(id); });
}

// The unlimited and limited queries share Reader::query; the limit applies to each dictionary's
// lookup separately.
VELLUM_EXPORT RecordSet* query(const char* prefix) {
  return guarded(nullptr, [&] { return r().query(prefix, 0, false); });
}

VELLUM_EXPORT RecordSet* queryLimited(const char* prefix, int limit) {
  return guarded(nullptr, [&] { return r().query(prefix, limit, true); });
}

// Called without the guard; returns 1 once the set is destroyed, and 0 for a null set, which frees
// nothing.
VELLUM_EXPORT int freeRecordSet(RecordSet* set) {
  if (!set) return 0;
  reader::destroyRecordSet(set);
  return 1;
}

// Carries no export attribute under this name; the exported read() forwards here, so this file
// never declares the C library's read().
ReadResult* readerRead(const char* key) {
  return guarded(nullptr, [&] { return r().read(key); });
}

VELLUM_EXPORT int freeResult(ReadResult* result) {
  if (!result) return 0;
  reader::destroyReadResult(result);
  return 1;
}

// The table belongs to the dictionary: callers must not free it, and it lasts until deinit deletes
// the dictionary.
VELLUM_EXPORT const NameValueTable* getDictInfo(int id) {
  return guarded(nullptr, [&] { return r().getDictInfo(id); });
}

VELLUM_EXPORT const NameValueTable* getDictOptions(int id) {
  return guarded(nullptr, [&] { return r().getDictOptions(id); });
}

VELLUM_EXPORT const NameValueTable* getDictStatistics(int id) {
  return guarded(nullptr, [&] { return r().getDictStatistics(id); });
}

VELLUM_EXPORT int getIndexCount(int id) {
  return guarded(0, [&] { return r().getIndexCount(id); });
}

// number is the id that the description carries, not its position among the descriptions.
VELLUM_EXPORT const NameValueTable* getIndexInfo(int id, int number) {
  return guarded(nullptr, [&] { return r().getIndexInfo(id, number); });
}

VELLUM_EXPORT int getSourceCount(int id) {
  return guarded(0, [&] { return r().getSourceCount(id); });
}

VELLUM_EXPORT const NameValueTable* getSourceInfo(int id, int number) {
  return guarded(nullptr, [&] { return r().getSourceInfo(id, number); });
}

VELLUM_EXPORT int addSearchIndex(int id, int number) {
  return guarded(0, [&] { return r().addSearchIndex(id, number); });
}
// Checks at compile time that the definition's type matches the interface's function-pointer type.
static_assert(std::is_same_v<decltype(&::addSearchIndex), ReaderAddSearchIndex>);

// The All variants reach every open dictionary with an id, and return 0 in every case.
VELLUM_EXPORT int addSearchIndexAll(int number) {
  return guarded(0, [&] { return r().addSearchIndexAll(number); });
}

VELLUM_EXPORT int removeSearchIndex(int id, int number) {
  return guarded(0, [&] { return r().removeSearchIndex(id, number); });
}
static_assert(std::is_same_v<decltype(&::removeSearchIndex), ReaderRemoveSearchIndex>);

VELLUM_EXPORT int removeSearchIndexAll(int number) {
  return guarded(0, [&] { return r().removeSearchIndexAll(number); });
}
