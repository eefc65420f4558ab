// Vellum::TDll: loads a library by file name (platform/dynlib.h) and binds its
// functions by export name. A slot whose name the library lacks stays null; nothing
// may call a null slot, nor any slot after Close.
#pragma once

namespace Vellum {

using TIsParam = bool (*)(const char* name);
using TGetInt = int (*)(const char* name);
using TGetStr = const char* (*)(const char* name);
using TSetInt = int (*)(const char* name, int value);
using TSetStr = int (*)(const char* name, const char* text);
using TGetParam = const void* (*)(const char* name);
using TSetParam = int (*)(const char* name, const void* bytes, int length);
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
};

}  // namespace Vellum
