/*
 * Binds the index library's exports to TKeyscanDll's function pointers. Load loads the file
 * through TDll and then binds each name. Close and a failed load null every pointer. Reader checks
 * IsValid, through usable(), before calling through them.
 */
#include "reader/keyscandll.h"

namespace Vellum {

TKeyscanDll::TKeyscanDll(const char* fileName) { TKeyscanDll::Load(fileName); }

TKeyscanDll::~TKeyscanDll() { TKeyscanDll::Close(); }

int TKeyscanDll::Load(const char* fileName) {
  if (!TDll::Load(fileName)) {
    // Clears any pointers from an earlier binding, so after a failed load none stays set.
    Unbind();
    return 0;
  }
  BindParamFunctions();
  // Load returns 1 whenever the file loaded, however many of these names were found; whether
  // enough were found is left to IsValid.
  BindTo(openIndex, "openIndex");
  BindTo(closeIndex, "closeIndex");
  BindTo(readByKey, "readByKey");
  BindTo(readByPartialKey, "readByPartialKey");
  BindTo(queryByPartialKey, "queryByPartialKey");
  BindTo(readByPartialKeyLimited, "readByPartialKeyLimited");
  BindTo(queryByPartialKeyLimited, "queryByPartialKeyLimited");
  BindTo(addSearchIndex, "addSearchIndex");
  BindTo(isSearchIndex, "isSearchIndex");
  BindTo(removeSearchIndex, "removeSearchIndex");
  BindTo(addSearchIndexAll, "addSearchIndexAll");
  BindTo(removeSearchIndexAll, "removeSearchIndexAll");
  BindTo(id_closeIndex, "id_closeIndex");
  BindTo(id_readByKey, "id_readByKey");
  BindTo(id_readByPartialKey, "id_readByPartialKey");
  BindTo(id_queryByPartialKey, "id_queryByPartialKey");
  BindTo(id_readByPartialKeyLimited, "id_readByPartialKeyLimited");
  BindTo(id_queryByPartialKeyLimited, "id_queryByPartialKeyLimited");
  BindTo(id_addSearchIndex, "id_addSearchIndex");
  BindTo(id_isSearchIndex, "id_isSearchIndex");
  BindTo(id_removeSearchIndex, "id_removeSearchIndex");
  return 1;
}

int TKeyscanDll::Close() {
  // Pointers are cleared before the library goes, so none outlives the library it came from.
  Unbind();
  return TDll::Close();
}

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

bool TKeyscanDll::IsValid() const {
  // isSearchIndex, removeSearchIndex, addSearchIndexAll, removeSearchIndexAll and id_isSearchIndex
  // are not checked, so they may be null on a valid binding and need their own check before use.
  return Loaded && openIndex && closeIndex && readByKey && readByPartialKey && queryByPartialKey &&
         readByPartialKeyLimited && queryByPartialKeyLimited && addSearchIndex && id_closeIndex &&
         id_readByKey && id_readByPartialKey && id_queryByPartialKey &&
         id_readByPartialKeyLimited && id_queryByPartialKeyLimited && id_addSearchIndex &&
         id_removeSearchIndex;
}

}  // namespace Vellum
