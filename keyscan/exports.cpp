// The exported interface: plain C functions over the registry of open indexes.
// Functions without a handle act on the index of the current handle.
// clang-format off: the interface first, so each definition below is checked against it
#include "vellum/keyscan.h"
// clang-format on

#include "keyscan/registry.h"
#include "vellum/export.h"

using keyscan::currentHandle;
using keyscan::registry;
using keyscan::TKeyscanS;
using Vellum::guarded;

namespace {

// Null when the registry is unavailable or has no index under handle; every export below reaches
// an index only through this.
TKeyscanS* byHandle(int handle) {
  auto* r = registry();
  return r ? r->find(handle) : nullptr;
}

// A lookup on the index of handle; null when there is none.
template <typename F>
IndexRecord* lookup(int handle, F f) {
  // The lambda runs only for a known handle, so an unknown handle gives null just as an empty
  // result does, and callers cannot tell the two apart.
  return guarded(nullptr, [&]() -> IndexRecord* {
    auto* index = byHandle(handle);
    return index ? f(*index) : nullptr;
  });
}

// A change of the search indexes of handle's index; 0 when there is none.
template <typename F>
int onIndex(int handle, F f) {
  // Gives 1 whenever the handle is known, whatever f did with the number; 0 only for an unknown
  // handle or a missing registry.
  return guarded(0, [&] {
    auto* index = byHandle(handle);
    if (!index) return 0;
    f(*index);
    return 1;
  });
}

// A change of every open index's search indexes.
template <typename F>
int onEvery(F f) {
  // Gives 1 whenever the registry exists, even with no index open; 0 only when it is missing.
  return guarded(0, [&] {
    auto* r = registry();
    if (!r) return 0;
    r->forEach(f);
    return 1;
  });
}

}  // namespace

// The current handle takes the result of open even when that is 0, so after a failed open the
// handle-less functions look up handle 0 rather than the previous index.
VELLUM_EXPORT int openIndex(const char* fileName) {
  return guarded(0, [&] {
    auto* r = registry();
    if (!r) return 0;
    currentHandle() = r->open(fileName);
    return currentHandle();
  });
}

// Leaves the current handle as it is, so closing it this way makes later handle-less calls find no
// index under that number.
VELLUM_EXPORT int id_closeIndex(int handle) {
  return guarded(0, [&] {
    auto* r = registry();
    return r ? r->close(handle) : 0;
  });
}

VELLUM_EXPORT int closeIndex() { return id_closeIndex(currentHandle()); }

// ---- lookups

VELLUM_EXPORT IndexRecord* id_readByKey(int handle, const char* key) {
  // Each list returned belongs to the caller, who frees it with freeIndexRecords.
  return lookup(handle, [&](TKeyscanS& i) { return i.readByKey(key); });
}

VELLUM_EXPORT IndexRecord* id_readByPartialKey(int handle, const char* prefix) {
  return lookup(handle, [&](TKeyscanS& i) { return i.readByPartialKey(prefix); });
}

VELLUM_EXPORT IndexRecord* id_queryByPartialKey(int handle, const char* prefix) {
  return lookup(handle, [&](TKeyscanS& i) { return i.queryByPartialKey(prefix); });
}

VELLUM_EXPORT IndexRecord* id_readByPartialKeyLimited(int handle, const char* prefix, int limit) {
  return lookup(handle, [&](TKeyscanS& i) { return i.readByPartialKeyLimited(prefix, limit); });
}

VELLUM_EXPORT IndexRecord* id_queryByPartialKeyLimited(int handle, const char* prefix, int limit) {
  return lookup(handle, [&](TKeyscanS& i) { return i.queryByPartialKeyLimited(prefix, limit); });
}

// The current handle is read at call time, so a later openIndex redirects these forwarders.
VELLUM_EXPORT IndexRecord* readByKey(const char* key) { return id_readByKey(currentHandle(), key); }

VELLUM_EXPORT IndexRecord* readByPartialKey(const char* prefix) {
  return id_readByPartialKey(currentHandle(), prefix);
}

VELLUM_EXPORT IndexRecord* queryByPartialKey(const char* prefix) {
  return id_queryByPartialKey(currentHandle(), prefix);
}

VELLUM_EXPORT IndexRecord* readByPartialKeyLimited(const char* prefix, int limit) {
  return id_readByPartialKeyLimited(currentHandle(), prefix, limit);
}

VELLUM_EXPORT IndexRecord* queryByPartialKeyLimited(const char* prefix, int limit) {
  return id_queryByPartialKeyLimited(currentHandle(), prefix, limit);
}

// ---- search indexes

VELLUM_EXPORT int id_addSearchIndex(int handle, int number) {
  return onIndex(handle, [&](TKeyscanS& i) { i.addSearchIndex(number); });
}

VELLUM_EXPORT int id_removeSearchIndex(int handle, int number) {
  return onIndex(handle, [&](TKeyscanS& i) { i.removeSearchIndex(number); });
}

VELLUM_EXPORT int id_isSearchIndex(int handle, int number) {
  // An unknown handle and a number not searched both give 0.
  return guarded(0, [&] {
    auto* index = byHandle(handle);
    return index && index->isSearchIndex(number) ? 1 : 0;
  });
}

VELLUM_EXPORT int addSearchIndex(int number) { return id_addSearchIndex(currentHandle(), number); }

VELLUM_EXPORT int removeSearchIndex(int number) {
  return id_removeSearchIndex(currentHandle(), number);
}

VELLUM_EXPORT int isSearchIndex(int number) { return id_isSearchIndex(currentHandle(), number); }

VELLUM_EXPORT int addSearchIndexAll(int number) {
  // Reaches only the indexes open at this moment.
  return onEvery([&](TKeyscanS& i) { i.addSearchIndex(number); });
}

VELLUM_EXPORT int removeSearchIndexAll(int number) {
  return onEvery([&](TKeyscanS& i) { i.removeSearchIndex(number); });
}
