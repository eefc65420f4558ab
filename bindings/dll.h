// Vellum::TDll: loads a library by file name (platform/dynlib.h) and binds its
// functions by export name. A slot whose name the library lacks stays null; nothing
// may call a null slot, nor any slot after Close. Call does both checks for the
// bindings' wrapper methods.
//
// Every slot has the type of its export as the library's header in include/vellum/
// declares it, so a binding and its library cannot disagree on a signature.
#pragma once

#include <type_traits>
#include <utility>

#include "vellum/params.h"

namespace Vellum {

using TIsParam = decltype(&::isParam);
using TGetInt = decltype(&::getInt);
using TGetStr = decltype(&::getStr);
using TSetInt = decltype(&::setInt);
using TSetStr = decltype(&::setStr);
using TGetParam = decltype(&::getParam);
using TSetParam = decltype(&::setParam);
// No library exports it yet; a binding may find it one day.
using TSetHandler = int (*)(const char* name, int (*handler)(const char*, const void*, int));

class TDll {
 public:
  TDll() = default;
  virtual ~TDll();
  TDll(const TDll&) = delete;
  TDll& operator=(const TDll&) = delete;

  // Frees whatever was loaded, keeps a copy of fileName and loads it. 1 loaded, 0 not.
  virtual int Load(const char* fileName);
  // Frees the name and the library. Always 1.
  virtual int Close();
  // Binds the eight parameter slots; 0 when nothing is loaded, else 1.
  int BindParamFunctions();

  void* Module = nullptr;
  char* FileName = nullptr;
  int Loaded = 0;
  TIsParam isParam = nullptr;
  TGetInt getInt = nullptr;
  TGetStr getStr = nullptr;
  TSetInt setInt = nullptr;
  TSetStr setStr = nullptr;
  TGetParam getParam = nullptr;
  TSetParam setParam = nullptr;
  TSetHandler setHandler = nullptr;

 protected:
  // The address of an export, null when absent or nothing is loaded.
  void* Bind(const char* name) const;
  template <typename F>
  void BindTo(F& slot, const char* name) const {
    slot = reinterpret_cast<F>(Bind(name));
  }

  // slot(args...) when the library is loaded and the slot bound, else failure.
  template <typename R, typename... P, typename... A>
  R Call(R (*slot)(P...), std::type_identity_t<R> failure, A&&... args) const {
    return Loaded && slot ? slot(std::forward<A>(args)...) : failure;
  }
};

}  // namespace Vellum

// Binds a slot to the export of its own name.
#define VELLUM_BIND(slot) BindTo(slot, #slot)
