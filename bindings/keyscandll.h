// Vellum::TKeyscanDll: Reader's binding of the index library. It loads the library
// named in its constructor and binds its exports by name; a name the library lacks
// leaves its slot null. IsValid() tells whether every function Reader calls is there.
#pragma once

#include "bindings/dll.h"
#include "vellum/keyscan.h"

namespace Vellum {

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

  decltype(&::openIndex) openIndex = nullptr;
  decltype(&::closeIndex) closeIndex = nullptr;
  decltype(&::readByKey) readByKey = nullptr;
  decltype(&::readByPartialKey) readByPartialKey = nullptr;
  decltype(&::queryByPartialKey) queryByPartialKey = nullptr;
  decltype(&::readByPartialKeyLimited) readByPartialKeyLimited = nullptr;
  decltype(&::queryByPartialKeyLimited) queryByPartialKeyLimited = nullptr;
  decltype(&::addSearchIndex) addSearchIndex = nullptr;
  decltype(&::isSearchIndex) isSearchIndex = nullptr;
  decltype(&::removeSearchIndex) removeSearchIndex = nullptr;
  decltype(&::addSearchIndexAll) addSearchIndexAll = nullptr;
  decltype(&::removeSearchIndexAll) removeSearchIndexAll = nullptr;
  decltype(&::id_closeIndex) id_closeIndex = nullptr;
  decltype(&::id_readByKey) id_readByKey = nullptr;
  decltype(&::id_readByPartialKey) id_readByPartialKey = nullptr;
  decltype(&::id_queryByPartialKey) id_queryByPartialKey = nullptr;
  decltype(&::id_readByPartialKeyLimited) id_readByPartialKeyLimited = nullptr;
  decltype(&::id_queryByPartialKeyLimited) id_queryByPartialKeyLimited = nullptr;
  decltype(&::id_addSearchIndex) id_addSearchIndex = nullptr;
  decltype(&::id_isSearchIndex) id_isSearchIndex = nullptr;
  decltype(&::id_removeSearchIndex) id_removeSearchIndex = nullptr;

 private:
  void Unbind();
};

}  // namespace Vellum
