// TTreeconfDll: the programs' binding of the Treeconf settings library.
//
// Every wrapper passes Handle, the tree the owner selected, as the first argument and
// returns Treeconf's result unchanged. A wrapper whose function is not bound (Treeconf
// not loaded, or lacking that export) does nothing and fails the way Treeconf fails
// for a handle that names no tree: 0 for integers (GetInt too), null for texts.
// Texts returned point into the tree and stay valid until that item changes.
#pragma once

#include "modframe/dll.h"

using TTconfAddIni = int (*)();
using TTconfText = const char* (*)(int handle);
using TTconfPath = int (*)(int handle, const char* path);
using TTconfHandle = int (*)(int handle);
using TTconfSection = int (*)(int handle, const char* section);
using TTconfSectionN = int (*)(int handle, const char* section, int n);
using TTconfSectionTextAt = const char* (*)(int handle, const char* section, int i);
using TTconfGetInt = int (*)(int handle, const char* section, const char* item);
using TTconfGetStr = const char* (*)(int handle, const char* section, const char* item);
using TTconfSetInt = int (*)(int handle, const char* section, const char* item, int value);
using TTconfSetStr = int (*)(int handle, const char* section, const char* item, const char* text);
using TTconfGetIntSub = int (*)(int handle, const char* section, const char* item, int n);
using TTconfGetStrSub = const char* (*)(int handle, const char* section, const char* item, int n);
using TTconfSetIntSub = int (*)(int handle, const char* section, const char* item, int value,
                                int n);
using TTconfSetStrSub = int (*)(int handle, const char* section, const char* item, const char* text,
                                int n);

class TTreeconfDll : public Vellum::TDll {
 public:
  TTreeconfDll() = default;
  ~TTreeconfDll() override;

  // Loads fileName and binds the names below; the parameter interface is not bound.
  // 1 loaded, 0 not (no slot touched then).
  int Load(const char* fileName) override;

  // The tree every wrapper call works on.
  int Handle = 0;

  // tconf_AddIni: a new tree; 0 when unbound. The programs keep the handle it returns.
  int AddIni();

  int LoadFromFile(const char* path);
  int SaveToFile(const char* path);
  int Unload();
  int AddSection(const char* S);
  int DeleteSection(const char* S);
  int SectionCountSub(const char* S);
  int GetInt(const char* S, const char* I);
  const char* GetStr(const char* S, const char* I);
  int SetInt(const char* S, const char* I, int v);
  int SetStr(const char* S, const char* I, const char* text);
  int GetIntSubSection(const char* S, const char* I, int n);
  const char* GetStrSubSection(const char* S, const char* I, int n);
  int SetIntSubSection(const char* S, const char* I, int v, int n);
  int SetStrSubSection(const char* S, const char* I, const char* text, int n);

  TTconfAddIni tconf_AddIni = nullptr;
  TTconfText tconf_id_GetFileName = nullptr;
  TTconfPath tconf_id_LoadFromFile = nullptr;
  TTconfPath tconf_id_SaveToFile = nullptr;
  TTconfHandle tconf_id_Unload = nullptr;
  TTconfSection tconf_id_AddSection = nullptr;
  TTconfSection tconf_id_DeleteSection = nullptr;
  TTconfSectionN tconf_id_DeleteSectionSub = nullptr;
  TTconfSection tconf_id_ItemCount = nullptr;
  TTconfHandle tconf_id_SectionCount = nullptr;
  TTconfSection tconf_id_SectionCountSub = nullptr;
  TTconfSection tconf_id_SectionExists = nullptr;
  TTconfGetInt tconf_id_GetInt = nullptr;
  TTconfSectionTextAt tconf_id_GetNameAt = nullptr;
  TTconfSectionTextAt tconf_id_GetStrAt = nullptr;
  TTconfGetStr tconf_id_GetStr = nullptr;
  TTconfSetInt tconf_id_SetInt = nullptr;
  TTconfSetStr tconf_id_SetStr = nullptr;
  TTconfGetIntSub tconf_id_GetIntSubSection = nullptr;
  TTconfGetStrSub tconf_id_GetStrSubSection = nullptr;
  TTconfSetIntSub tconf_id_SetIntSubSection = nullptr;
  TTconfSetStrSub tconf_id_SetStrSubSection = nullptr;

 private:
  // The slot when it may be called: bound, and its library still loaded.
  template <typename F>
  F Callable(F slot) const {
    return Loaded ? slot : nullptr;
  }
};
