// Vellum::TGlossaDll: the engine's binding of the language service.
#pragma once

#include "bindings/dll.h"
#include "vellum/glossa.h"

namespace Vellum {

class TGlossaDll : public TDll {
 public:
  // The programs' way: constructed empty, loaded by Load.
  TGlossaDll() = default;
  // Loads fileName at once; a failed load leaves the binding present but not loaded.
  explicit TGlossaDll(const char* fileName);
  ~TGlossaDll() override;

  int Load(const char* fileName) override;

  GlossaIsEmptyStr isEmptyStr = nullptr;
  GlossaIsBlank isBlank = nullptr;
  GlossaIsEmpty isEmpty = nullptr;
  GlossaGetLangData getLangData = nullptr;
  GlossaIsAlpha isAlpha = nullptr;
  GlossaIsUpper isUpper = nullptr;
  GlossaIsLower isLower = nullptr;
  GlossaToUpper toUpper = nullptr;
  GlossaInvertCase invertCase = nullptr;
  GlossaToLowerStr toLowerStr = nullptr;
  GlossaToUpperStr toUpperStr = nullptr;
  GlossaToLower toLower = nullptr;
  GlossaIndexOf indexOf = nullptr;
  GlossaCompareSymbols compareSymbols = nullptr;
  GlossaNormalizeKey normalizeKey = nullptr;
  GlossaNormalizeStr normalizeStr = nullptr;
  // Ours: how language data goes back to the service that made it.
  GlossaFreeLangData freeLangData = nullptr;
};

}  // namespace Vellum
