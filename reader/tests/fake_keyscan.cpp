// A stand-in for the index library, built in several variants that each lack the
// functions named by LACK_<name> definitions, to test what Reader's init demands.
// Every variant opens "indexes" without files and finds nothing; the full variant
// also notes each parameter set it receives, readable through fakeCalls().
#include <string>

#include "vellum/keyscan.h"

// C linkage and default visibility let a dynamic loader find each function under its plain name.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// Shared by every openIndex call: the first call returns 1, the next 2, and a handle is never
// reused.
int lastHandle = 0;
// One line per parameter call, holding the function name, parameter name and value separated by
// spaces. The log only grows while the library stays loaded.
std::string calls;
}  // namespace

// The pointer refers to the log itself and is valid only until the next logged call appends to it.
FAKE_EXPORT const char* fakeCalls() { return calls.c_str(); }

#ifndef LACK_params
FAKE_EXPORT int setInt(const char* name, int value) {
  calls += "setInt " + std::string(name) + " " + std::to_string(value) + "\n";
  // Both setters record the call and answer -1.
  return -1;
}
FAKE_EXPORT int setStr(const char* name, const char* text) {
  calls += "setStr " + std::string(name) + " " + text + "\n";
  return -1;
}
#endif

#ifndef LACK_openIndex
FAKE_EXPORT int openIndex(const char*) { return ++lastHandle; }
#endif
#ifndef LACK_closeIndex
// closeIndex without an id answers 0, while id_closeIndex answers 1.
FAKE_EXPORT int closeIndex() { return 0; }
#endif
#ifndef LACK_readByKey
// Every lookup, with or without an index id, finds nothing and returns null.
FAKE_EXPORT IndexRecord* readByKey(const char*) { return nullptr; }
#endif
#ifndef LACK_readByPartialKey
FAKE_EXPORT IndexRecord* readByPartialKey(const char*) { return nullptr; }
#endif
#ifndef LACK_queryByPartialKey
FAKE_EXPORT IndexRecord* queryByPartialKey(const char*) { return nullptr; }
#endif
#ifndef LACK_readByPartialKeyLimited
FAKE_EXPORT IndexRecord* readByPartialKeyLimited(const char*, int) { return nullptr; }
#endif
#ifndef LACK_queryByPartialKeyLimited
FAKE_EXPORT IndexRecord* queryByPartialKeyLimited(const char*, int) { return nullptr; }
#endif
#ifndef LACK_addSearchIndex
// The plain add, check and remove answer 0. The All variants and id_addSearchIndex and
// id_removeSearchIndex answer 1, and id_isSearchIndex answers 0.
FAKE_EXPORT int addSearchIndex(int) { return 0; }
#endif
#ifndef LACK_isSearchIndex
FAKE_EXPORT int isSearchIndex(int) { return 0; }
#endif
#ifndef LACK_removeSearchIndex
FAKE_EXPORT int removeSearchIndex(int) { return 0; }
#endif
#ifndef LACK_addSearchIndexAll
FAKE_EXPORT int addSearchIndexAll(int) { return 1; }
#endif
#ifndef LACK_removeSearchIndexAll
FAKE_EXPORT int removeSearchIndexAll(int) { return 1; }
#endif
#ifndef LACK_id_closeIndex
FAKE_EXPORT int id_closeIndex(int) { return 1; }
#endif
#ifndef LACK_id_readByKey
FAKE_EXPORT IndexRecord* id_readByKey(int, const char*) { return nullptr; }
#endif
#ifndef LACK_id_readByPartialKey
FAKE_EXPORT IndexRecord* id_readByPartialKey(int, const char*) { return nullptr; }
#endif
#ifndef LACK_id_queryByPartialKey
FAKE_EXPORT IndexRecord* id_queryByPartialKey(int, const char*) { return nullptr; }
#endif
#ifndef LACK_id_readByPartialKeyLimited
FAKE_EXPORT IndexRecord* id_readByPartialKeyLimited(int, const char*, int) { return nullptr; }
#endif
#ifndef LACK_id_queryByPartialKeyLimited
FAKE_EXPORT IndexRecord* id_queryByPartialKeyLimited(int, const char*, int) { return nullptr; }
#endif
#ifndef LACK_id_addSearchIndex
FAKE_EXPORT int id_addSearchIndex(int, int) { return 1; }
#endif
#ifndef LACK_id_isSearchIndex
FAKE_EXPORT int id_isSearchIndex(int, int) { return 0; }
#endif
#ifndef LACK_id_removeSearchIndex
FAKE_EXPORT int id_removeSearchIndex(int, int) { return 1; }
#endif
