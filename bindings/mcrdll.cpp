/*
 * Binds mcr_open, mcr_normalize and mcr_close after TDll::Load; Close nulls all three, so a failed
 * reload leaves none set.
 */
#include "bindings/mcrdll.h"

namespace Vellum {

TMcrDll::~TMcrDll() { TMcrDll::Close(); }

int TMcrDll::Load(const char* fileName) {
  Close();
  if (!TDll::Load(fileName)) return 0;
  BindTo(mcr_open, "mcr_open");
  BindTo(mcr_normalize, "mcr_normalize");
  BindTo(mcr_close, "mcr_close");
  return 1;
}

int TMcrDll::Close() {
  mcr_open = nullptr;
  mcr_normalize = nullptr;
  mcr_close = nullptr;
  return TDll::Close();
}

}  // namespace Vellum
