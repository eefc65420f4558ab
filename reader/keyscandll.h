// Vellum::TKeyscanDll: Reader's binding of the index library. It loads the library
// named in its constructor and binds its exports by name; a name the library lacks
// leaves its slot null. IsValid() tells whether every function Reader calls is there.
#pragma once

#include "modframe/dll.h"
#include "vellum/records.h"

namespace Vellum {

using KsOpenIndex = int (*)(const char* fileName);
using KsCloseIndex = int (*)();
using KsRead = IndexRecord* (*)(const char* key);
using KsReadLimited = IndexRecord* (*)(const char* key, int limit);
using KsSearchIndex = int (*)(int number);
using KsIdCloseIndex = int (*)(int handle);
using KsIdRead = IndexRecord* (*)(int handle, const char* key);
using KsIdReadLimited = IndexRecord* (*)(int handle, const char* key, int limit);
using KsIdSearchIndex = int (*)(int handle, int number);

class TKeyscanDll : public TDll {
 public:
  // Loads fileName at once; a failed load leaves the binding present, not loaded.
  explicit TKeyscanDll(const char* fileName);
  ~TKeyscanDll() override;

  int Load(const char* fileName) override;
  // Also forgets every bound entry point.
  int Close() override;
  // Loaded, and every function Reader calls is bound.
  bool IsValid() const;

  KsOpenIndex openIndex = nullptr;
  KsCloseIndex closeIndex = nullptr;
  KsRead readByKey = nullptr;
  KsRead readByPartialKey = nullptr;
  KsRead queryByPartialKey = nullptr;
  KsReadLimited readByPartialKeyLimited = nullptr;
  KsReadLimited queryByPartialKeyLimited = nullptr;
  KsSearchIndex addSearchIndex = nullptr;
  KsSearchIndex isSearchIndex = nullptr;
  KsSearchIndex removeSearchIndex = nullptr;
  KsSearchIndex addSearchIndexAll = nullptr;
  KsSearchIndex removeSearchIndexAll = nullptr;
  KsIdCloseIndex id_closeIndex = nullptr;
  KsIdRead id_readByKey = nullptr;
  KsIdRead id_readByPartialKey = nullptr;
  KsIdRead id_queryByPartialKey = nullptr;
  KsIdReadLimited id_readByPartialKeyLimited = nullptr;
  KsIdReadLimited id_queryByPartialKeyLimited = nullptr;
  KsIdSearchIndex id_addSearchIndex = nullptr;
  KsIdSearchIndex id_isSearchIndex = nullptr;
  KsIdSearchIndex id_removeSearchIndex = nullptr;

 private:
  void Unbind();
};

}  // namespace Vellum
