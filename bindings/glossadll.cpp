/*
 * Load goes through TDll, then binds the parameter slots and 17 Glossa exports, each to the export
 * of its own name; a name the library lacks leaves its slot null. The constructor that takes a
 * name loads at once.
 */
#include "bindings/glossadll.h"

namespace Vellum {

// Inside a constructor the call resolves to this class's Load in any case; the qualification makes
// that explicit.
TGlossaDll::TGlossaDll(const char* fileName) { TGlossaDll::Load(fileName); }

TGlossaDll::~TGlossaDll() { Close(); }

int TGlossaDll::Load(const char* fileName) {
  if (!TDll::Load(fileName)) return 0;
  BindParamFunctions();
  VELLUM_BIND(isEmptyStr);
  VELLUM_BIND(isBlank);
  VELLUM_BIND(isEmpty);
  VELLUM_BIND(getLangData);
  VELLUM_BIND(isAlpha);
  VELLUM_BIND(isUpper);
  VELLUM_BIND(isLower);
  VELLUM_BIND(toUpper);
  VELLUM_BIND(invertCase);
  VELLUM_BIND(toLowerStr);
  VELLUM_BIND(toUpperStr);
  VELLUM_BIND(toLower);
  VELLUM_BIND(indexOf);
  VELLUM_BIND(compareSymbols);
  VELLUM_BIND(normalizeKey);
  VELLUM_BIND(normalizeStr);
  VELLUM_BIND(freeLangData);
  return 1;
}

}  // namespace Vellum
