/*
 * Loads one library at a time by file name and binds its eight parameter exports into the public
 * slots. Load always calls Close first, so a TDll never holds two modules. A library that fails to
 * load still leaves its name copied in FileName.
 */
#include "modframe/dll.h"

#include <cstdlib>
#include <cstring>

#include "platform/dynlib.h"

namespace Vellum {

// Calls TDll's own Close by name, so the name and module are freed here even for a derived object.
TDll::~TDll() { TDll::Close(); }

int TDll::Load(const char* fileName) {
  Close();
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

// Each missing export leaves its slot null; the 1 returned only says a module is loaded, not that
// any export was found.
int TDll::BindParamFunctions() {
  if (!Module) return 0;
  BindTo(isParam, "isParam");
  BindTo(getInt, "getInt");
  BindTo(getStr, "getStr");
  BindTo(setInt, "setInt");
  BindTo(setStr, "setStr");
  BindTo(getParam, "getParam");
  BindTo(setParam, "setParam");
  BindTo(setHandler, "setHandler");
  return 1;
}

void* TDll::Bind(const char* name) const { return platform::bindSymbol(Module, name); }

}  // namespace Vellum
