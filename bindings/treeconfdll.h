// TTreeconfDll: the programs' binding of the Treeconf settings library.
//
// Every wrapper passes Handle, the tree the owner selected, as the first argument and
// returns Treeconf's result unchanged. A wrapper whose function is not bound (Treeconf
// not loaded, or lacking that export) does nothing and fails the way Treeconf fails
// for a handle that names no tree: 0 for integers (GetInt too), null for texts.
// Texts returned point into the tree and stay valid until that item changes.
#pragma once

#include "bindings/dll.h"
#include "vellum/treeconf.h"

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
  int AddIni() { return Call(tconf_AddIni, 0); }

  int LoadFromFile(const char* path) { return Call(tconf_id_LoadFromFile, 0, Handle, path); }
  int SaveToFile(const char* path) { return Call(tconf_id_SaveToFile, 0, Handle, path); }
  int Unload() { return Call(tconf_id_Unload, 0, Handle); }
  int AddSection(const char* S) { return Call(tconf_id_AddSection, 0, Handle, S); }
  int DeleteSection(const char* S) { return Call(tconf_id_DeleteSection, 0, Handle, S); }
  int SectionCountSub(const char* S) { return Call(tconf_id_SectionCountSub, 0, Handle, S); }
  int GetInt(const char* S, const char* I) { return Call(tconf_id_GetInt, 0, Handle, S, I); }
  const char* GetStr(const char* S, const char* I) {
    return Call(tconf_id_GetStr, nullptr, Handle, S, I);
  }
  int SetInt(const char* S, const char* I, int v) {
    return Call(tconf_id_SetInt, 0, Handle, S, I, v);
  }
  int SetStr(const char* S, const char* I, const char* text) {
    return Call(tconf_id_SetStr, 0, Handle, S, I, text);
  }
  int GetIntSubSection(const char* S, const char* I, int n) {
    return Call(tconf_id_GetIntSubSection, 0, Handle, S, I, n);
  }
  const char* GetStrSubSection(const char* S, const char* I, int n) {
    return Call(tconf_id_GetStrSubSection, nullptr, Handle, S, I, n);
  }
  int SetIntSubSection(const char* S, const char* I, int v, int n) {
    return Call(tconf_id_SetIntSubSection, 0, Handle, S, I, v, n);
  }
  int SetStrSubSection(const char* S, const char* I, const char* text, int n) {
    return Call(tconf_id_SetStrSubSection, 0, Handle, S, I, text, n);
  }

  decltype(&::tconf_AddIni) tconf_AddIni = nullptr;
  decltype(&::tconf_id_GetFileName) tconf_id_GetFileName = nullptr;
  decltype(&::tconf_id_LoadFromFile) tconf_id_LoadFromFile = nullptr;
  decltype(&::tconf_id_SaveToFile) tconf_id_SaveToFile = nullptr;
  decltype(&::tconf_id_Unload) tconf_id_Unload = nullptr;
  decltype(&::tconf_id_AddSection) tconf_id_AddSection = nullptr;
  decltype(&::tconf_id_DeleteSection) tconf_id_DeleteSection = nullptr;
  decltype(&::tconf_id_DeleteSectionSub) tconf_id_DeleteSectionSub = nullptr;
  decltype(&::tconf_id_ItemCount) tconf_id_ItemCount = nullptr;
  decltype(&::tconf_id_SectionCount) tconf_id_SectionCount = nullptr;
  decltype(&::tconf_id_SectionCountSub) tconf_id_SectionCountSub = nullptr;
  decltype(&::tconf_id_SectionExists) tconf_id_SectionExists = nullptr;
  decltype(&::tconf_id_GetInt) tconf_id_GetInt = nullptr;
  decltype(&::tconf_id_GetNameAt) tconf_id_GetNameAt = nullptr;
  decltype(&::tconf_id_GetStrAt) tconf_id_GetStrAt = nullptr;
  decltype(&::tconf_id_GetStr) tconf_id_GetStr = nullptr;
  decltype(&::tconf_id_SetInt) tconf_id_SetInt = nullptr;
  decltype(&::tconf_id_SetStr) tconf_id_SetStr = nullptr;
  decltype(&::tconf_id_GetIntSubSection) tconf_id_GetIntSubSection = nullptr;
  decltype(&::tconf_id_GetStrSubSection) tconf_id_GetStrSubSection = nullptr;
  decltype(&::tconf_id_SetIntSubSection) tconf_id_SetIntSubSection = nullptr;
  decltype(&::tconf_id_SetStrSubSection) tconf_id_SetStrSubSection = nullptr;
};
