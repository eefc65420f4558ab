// Vellum::TMcrDll: the binding of the morphology library mcr.so (vellum/mcr.h).
#pragma once

#include "bindings/dll.h"
#include "vellum/mcr.h"

namespace Vellum {

class TMcrDll : public TDll {
 public:
  TMcrDll() = default;
  ~TMcrDll() override;

  // Loads fileName ("mcr.dll" is mcr.so) and binds the three exports; 1 loaded, 0 not.
  // A slot the library lacks stays null.
  int Load(const char* fileName) override;
  int Close() override;

  McrOpen mcr_open = nullptr;
  McrNormalize mcr_normalize = nullptr;
  McrClose mcr_close = nullptr;
};

}  // namespace Vellum
