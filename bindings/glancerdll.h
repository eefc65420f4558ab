// Vellum::TGlancerDll: the binding of the keyboard-hook library GlancerDll
// (vellum/glancerdll.h).
#pragma once

#include "bindings/dll.h"
#include "vellum/glancerdll.h"

namespace Vellum {

class TGlancerDll : public TDll {
 public:
  TGlancerDll() = default;
  ~TGlancerDll() override;

  // Loads fileName ("GlancerDll.dll" is GlancerDll.so) and binds setHook, then
  // kbdProc; 1 loaded, 0 not. A slot the library lacks stays null.
  int Load(const char* fileName) override;
  int Close() override;

  GlancerSetHook setHook = nullptr;
  GlancerKbdProc kbdProc = nullptr;
};

}  // namespace Vellum
