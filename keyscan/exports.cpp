// The exported interface: plain C functions over the registry of open indexes.
// Functions without a handle act on the index of the current handle.
#include "keyscan/registry.h"
#include "vellum/export.h"

using keyscan::currentHandle;
using keyscan::registry;
using keyscan::TKeyscanS;

namespace {

TKeyscanS* byHandle(int handle) {
  auto* r = registry();
  return r ? r->find(handle) : nullptr;
}

template <typename F>
auto guarded(F f, decltype(f()) failure) -> decltype(f()) {
  try {
    return f();
  } catch (...) {
    return failure;
  }
}

}  // namespace

VELLUM_EXPORT int openIndex(const char* fileName) {
  return guarded(
      [&] {
        auto* r = registry();
        if (!r) return 0;
        currentHandle() = r->open(fileName);
        return currentHandle();
      },
      0);
}

VELLUM_EXPORT int id_closeIndex(int handle) {
  return guarded(
      [&] {
        auto* r = registry();
        return r ? r->close(handle) : 0;
      },
      0);
}

VELLUM_EXPORT int closeIndex() { return id_closeIndex(currentHandle()); }

// ---- lookups

VELLUM_EXPORT IndexRecord* id_readByKey(int handle, const char* key) {
  return guarded(
      [&]() -> IndexRecord* {
        auto* index = byHandle(handle);
        return index ? index->readByKey(key) : nullptr;
      },
      nullptr);
}

VELLUM_EXPORT IndexRecord* id_readByPartialKey(int handle, const char* prefix) {
  return guarded(
      [&]() -> IndexRecord* {
        auto* index = byHandle(handle);
        return index ? index->readByPartialKey(prefix) : nullptr;
      },
      nullptr);
}

VELLUM_EXPORT IndexRecord* id_queryByPartialKey(int handle, const char* prefix) {
  return guarded(
      [&]() -> IndexRecord* {
        auto* index = byHandle(handle);
        return index ? index->queryByPartialKey(prefix) : nullptr;
      },
      nullptr);
}

VELLUM_EXPORT IndexRecord* id_readByPartialKeyLimited(int handle, const char* prefix, int limit) {
  return guarded(
      [&]() -> IndexRecord* {
        auto* index = byHandle(handle);
        return index ? index->readByPartialKeyLimited(prefix, limit) : nullptr;
      },
      nullptr);
}

VELLUM_EXPORT IndexRecord* id_queryByPartialKeyLimited(int handle, const char* prefix, int limit) {
  return guarded(
      [&]() -> IndexRecord* {
        auto* index = byHandle(handle);
        return index ? index->queryByPartialKeyLimited(prefix, limit) : nullptr;
      },
      nullptr);
}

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
  return guarded(
      [&] {
        auto* index = byHandle(handle);
        if (!index) return 0;
        index->addSearchIndex(number);
        return 1;
      },
      0);
}

VELLUM_EXPORT int id_removeSearchIndex(int handle, int number) {
  return guarded(
      [&] {
        auto* index = byHandle(handle);
        if (!index) return 0;
        index->removeSearchIndex(number);
        return 1;
      },
      0);
}

VELLUM_EXPORT int id_isSearchIndex(int handle, int number) {
  return guarded(
      [&] {
        auto* index = byHandle(handle);
        return index && index->isSearchIndex(number) ? 1 : 0;
      },
      0);
}

VELLUM_EXPORT int addSearchIndex(int number) { return id_addSearchIndex(currentHandle(), number); }

VELLUM_EXPORT int removeSearchIndex(int number) {
  return id_removeSearchIndex(currentHandle(), number);
}

VELLUM_EXPORT int isSearchIndex(int number) { return id_isSearchIndex(currentHandle(), number); }

VELLUM_EXPORT int addSearchIndexAll(int number) {
  return guarded(
      [&] {
        auto* r = registry();
        if (!r) return 0;
        r->forEach([&](TKeyscanS& index) { index.addSearchIndex(number); });
        return 1;
      },
      0);
}

VELLUM_EXPORT int removeSearchIndexAll(int number) {
  return guarded(
      [&] {
        auto* r = registry();
        if (!r) return 0;
        r->forEach([&](TKeyscanS& index) { index.removeSearchIndex(number); });
        return 1;
      },
      0);
}
