/*
 * Load goes through TDll, then binds the parameter slots and 21 index exports by name. Close and a
 * failed Load both run Unbind, so neither leaves an address from an earlier library in any slot.
 * IsValid folds Loaded and the required entry points into one check, which callers test instead of
 * each slot.
 */
#include "bindings/keyscandll.h"

namespace Vellum {

TKeyscanDll::TKeyscanDll(const char* fileName) { TKeyscanDll::Load(fileName); }

TKeyscanDll::~TKeyscanDll() { TKeyscanDll::Close(); }

int TKeyscanDll::Load(const char* fileName) {
  // TDll::Load has already run the virtual Close, which unbinds; on failure, Unbind makes sure
  // every slot is null before returning 0.
  if (!TDll::Load(fileName)) {
    Unbind();
    return 0;
  }
  BindParamFunctions();
  VELLUM_BIND(openIndex);
  VELLUM_BIND(closeIndex);
  VELLUM_BIND(readByKey);
  VELLUM_BIND(readByPartialKey);
  VELLUM_BIND(queryByPartialKey);
  VELLUM_BIND(readByPartialKeyLimited);
  VELLUM_BIND(queryByPartialKeyLimited);
  VELLUM_BIND(addSearchIndex);
  VELLUM_BIND(isSearchIndex);
  VELLUM_BIND(removeSearchIndex);
  VELLUM_BIND(addSearchIndexAll);
  VELLUM_BIND(removeSearchIndexAll);
  VELLUM_BIND(id_closeIndex);
  VELLUM_BIND(id_readByKey);
  VELLUM_BIND(id_readByPartialKey);
  VELLUM_BIND(id_queryByPartialKey);
  VELLUM_BIND(id_readByPartialKeyLimited);
  VELLUM_BIND(id_queryByPartialKeyLimited);
  VELLUM_BIND(id_addSearchIndex);
  VELLUM_BIND(id_isSearchIndex);
  VELLUM_BIND(id_removeSearchIndex);
  return 1;
}

int TKeyscanDll::Close() {
  Unbind();
  return TDll::Close();
}

// Also clears the eight parameter slots, which TDll::Close leaves as they are; that is 29 slots in
// all.
void TKeyscanDll::Unbind() {
  isParam = nullptr;
  getInt = nullptr;
  getStr = nullptr;
  setInt = nullptr;
  setStr = nullptr;
  getParam = nullptr;
  setParam = nullptr;
  setHandler = nullptr;
  openIndex = nullptr;
  closeIndex = nullptr;
  readByKey = nullptr;
  readByPartialKey = nullptr;
  queryByPartialKey = nullptr;
  readByPartialKeyLimited = nullptr;
  queryByPartialKeyLimited = nullptr;
  addSearchIndex = nullptr;
  isSearchIndex = nullptr;
  removeSearchIndex = nullptr;
  addSearchIndexAll = nullptr;
  removeSearchIndexAll = nullptr;
  id_closeIndex = nullptr;
  id_readByKey = nullptr;
  id_readByPartialKey = nullptr;
  id_queryByPartialKey = nullptr;
  id_readByPartialKeyLimited = nullptr;
  id_queryByPartialKeyLimited = nullptr;
  id_addSearchIndex = nullptr;
  id_isSearchIndex = nullptr;
  id_removeSearchIndex = nullptr;
}

// Requires 16 index slots. isSearchIndex, removeSearchIndex, addSearchIndexAll,
// removeSearchIndexAll, id_isSearchIndex and the parameter slots may be null on a valid binding.
bool TKeyscanDll::IsValid() const {
  return Loaded && openIndex && closeIndex && readByKey && readByPartialKey && queryByPartialKey &&
         readByPartialKeyLimited && queryByPartialKeyLimited && addSearchIndex && id_closeIndex &&
         id_readByKey && id_readByPartialKey && id_queryByPartialKey &&
         id_readByPartialKeyLimited && id_queryByPartialKeyLimited && id_addSearchIndex &&
         id_removeSearchIndex;
}

}  // namespace Vellum
