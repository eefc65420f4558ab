/*
 * Binds setHook and kbdProc after TDll::Load succeeds; Close nulls both slots before freeing the
 * library.
 */
#include "bindings/glancerdll.h"

namespace Vellum {

TGlancerDll::~TGlancerDll() { TGlancerDll::Close(); }

int TGlancerDll::Load(const char* fileName) {
  Close();
  if (!TDll::Load(fileName)) return 0;
  BindTo(setHook, "setHook");
  BindTo(kbdProc, "kbdProc");
  return 1;
}

int TGlancerDll::Close() {
  setHook = nullptr;
  kbdProc = nullptr;
  return TDll::Close();
}

}  // namespace Vellum
