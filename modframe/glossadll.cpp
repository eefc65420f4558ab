/*
 * Loads a language library and binds both the parameter slots and its seventeen language
 * functions. Load returns 0 with nothing new bound when the library does not load. Otherwise it
 * returns 1 even if some exports are missing, and those slots stay null.
 */
#include "modframe/glossadll.h"

namespace Vellum {

// The constructor cannot report failure, so callers check Loaded after construction.
TGlossaDll::TGlossaDll(const char* fileName) { TGlossaDll::Load(fileName); }

TGlossaDll::~TGlossaDll() { Close(); }

int TGlossaDll::Load(const char* fileName) {
  if (!TDll::Load(fileName)) return 0;
  BindParamFunctions();
  BindTo(isEmptyStr, "isEmptyStr");
  BindTo(isBlank, "isBlank");
  BindTo(isEmpty, "isEmpty");
  BindTo(getLangData, "getLangData");
  BindTo(isAlpha, "isAlpha");
  BindTo(isUpper, "isUpper");
  BindTo(isLower, "isLower");
  BindTo(toUpper, "toUpper");
  BindTo(invertCase, "invertCase");
  BindTo(toLowerStr, "toLowerStr");
  BindTo(toUpperStr, "toUpperStr");
  BindTo(toLower, "toLower");
  BindTo(indexOf, "indexOf");
  BindTo(compareSymbols, "compareSymbols");
  BindTo(normalizeKey, "normalizeKey");
  BindTo(normalizeStr, "normalizeStr");
  BindTo(freeLangData, "freeLangData");
  return 1;
}

}  // namespace Vellum
