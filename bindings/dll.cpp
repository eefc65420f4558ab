/*
 * Base loading for every binding: Load closes whatever was loaded, so a binding holds at most one
 * library and one name. Close frees the copied name and the module and clears Loaded.
 * BindParamFunctions fills the eight parameter slots from the current module through Bind.
 */
#include "bindings/dll.h"

#include <cstdlib>
#include <cstring>

#include "platform/dynlib.h"

namespace Vellum {

TDll::~TDll() { TDll::Close(); }

int TDll::Load(const char* fileName) {
  Close();
  // A copy of the name, so the caller's string need not outlive the binding; a null name stays
  // null.
  FileName = fileName ? strdup(fileName) : nullptr;
  Module = platform::loadLibrary(fileName);
  Loaded = Module ? 1 : 0;
  return Loaded;
}

int TDll::Close() {
  std::free(FileName);
  FileName = nullptr;
  if (Module) platform::freeLibrary(Module);
  Module = nullptr;
  Loaded = 0;
  return 1;
}

int TDll::BindParamFunctions() {
  if (!Module) return 0;
  VELLUM_BIND(isParam);
  VELLUM_BIND(getInt);
  VELLUM_BIND(getStr);
  VELLUM_BIND(setInt);
  VELLUM_BIND(setStr);
  VELLUM_BIND(getParam);
  VELLUM_BIND(setParam);
  VELLUM_BIND(setHandler);
  return 1;
}

void* TDll::Bind(const char* name) const { return platform::bindSymbol(Module, name); }

}  // namespace Vellum
