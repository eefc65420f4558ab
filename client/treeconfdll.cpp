/*
 * Binds the Treeconf library's exports into TTreeconfDll's public slots and wraps the ones the
 * programs use. Load must succeed before any wrapper can reach the library. Each wrapper asks
 * Callable for its slot, which is null while the library is not loaded, and then forwards Handle
 * with its own arguments; otherwise it answers 0 or null. AddIni is the one call without a handle,
 * and the tree it returns is what callers put into Handle.
 */
#include "client/treeconfdll.h"

// The library is closed together with the object.
TTreeconfDll::~TTreeconfDll() { Close(); }

int TTreeconfDll::Load(const char* fileName) {
  // A failed base load returns before any BindTo, so every slot keeps its earlier value, which is
  // null for a new object.
  if (!TDll::Load(fileName)) return 0;
  // Slots are bound by exported name. GetFileName, DeleteSectionSub, ItemCount, SectionCount,
  // SectionExists, GetNameAt and GetStrAt get no wrapper and are reachable only through their
  // public fields.
  BindTo(tconf_AddIni, "tconf_AddIni");
  BindTo(tconf_id_GetFileName, "tconf_id_GetFileName");
  BindTo(tconf_id_LoadFromFile, "tconf_id_LoadFromFile");
  BindTo(tconf_id_SaveToFile, "tconf_id_SaveToFile");
  BindTo(tconf_id_Unload, "tconf_id_Unload");
  BindTo(tconf_id_AddSection, "tconf_id_AddSection");
  BindTo(tconf_id_DeleteSection, "tconf_id_DeleteSection");
  BindTo(tconf_id_DeleteSectionSub, "tconf_id_DeleteSectionSub");
  BindTo(tconf_id_ItemCount, "tconf_id_ItemCount");
  BindTo(tconf_id_SectionCount, "tconf_id_SectionCount");
  BindTo(tconf_id_SectionCountSub, "tconf_id_SectionCountSub");
  BindTo(tconf_id_SectionExists, "tconf_id_SectionExists");
  BindTo(tconf_id_GetInt, "tconf_id_GetInt");
  BindTo(tconf_id_GetNameAt, "tconf_id_GetNameAt");
  BindTo(tconf_id_GetStrAt, "tconf_id_GetStrAt");
  BindTo(tconf_id_GetStr, "tconf_id_GetStr");
  BindTo(tconf_id_SetInt, "tconf_id_SetInt");
  BindTo(tconf_id_SetStr, "tconf_id_SetStr");
  BindTo(tconf_id_GetIntSubSection, "tconf_id_GetIntSubSection");
  BindTo(tconf_id_GetStrSubSection, "tconf_id_GetStrSubSection");
  BindTo(tconf_id_SetIntSubSection, "tconf_id_SetIntSubSection");
  BindTo(tconf_id_SetStrSubSection, "tconf_id_SetStrSubSection");
  // Returns 1 even when some exports are missing, because each wrapper tests its own slot.
  return 1;
}

int TTreeconfDll::AddIni() {
  // Does not set Handle; the caller stores the result.
  auto f = Callable(tconf_AddIni);
  return f ? f() : 0;
}

int TTreeconfDll::LoadFromFile(const char* path) {
  auto f = Callable(tconf_id_LoadFromFile);
  return f ? f(Handle, path) : 0;
}

int TTreeconfDll::SaveToFile(const char* path) {
  auto f = Callable(tconf_id_SaveToFile);
  return f ? f(Handle, path) : 0;
}

int TTreeconfDll::Unload() {
  auto f = Callable(tconf_id_Unload);
  return f ? f(Handle) : 0;
}

int TTreeconfDll::AddSection(const char* S) {
  auto f = Callable(tconf_id_AddSection);
  return f ? f(Handle, S) : 0;
}

int TTreeconfDll::DeleteSection(const char* S) {
  auto f = Callable(tconf_id_DeleteSection);
  return f ? f(Handle, S) : 0;
}

int TTreeconfDll::SectionCountSub(const char* S) {
  auto f = Callable(tconf_id_SectionCountSub);
  return f ? f(Handle, S) : 0;
}

int TTreeconfDll::GetInt(const char* S, const char* I) {
  auto f = Callable(tconf_id_GetInt);
  return f ? f(Handle, S, I) : 0;
}

const char* TTreeconfDll::GetStr(const char* S, const char* I) {
  auto f = Callable(tconf_id_GetStr);
  return f ? f(Handle, S, I) : nullptr;
}

int TTreeconfDll::SetInt(const char* S, const char* I, int v) {
  auto f = Callable(tconf_id_SetInt);
  return f ? f(Handle, S, I, v) : 0;
}

int TTreeconfDll::SetStr(const char* S, const char* I, const char* text) {
  auto f = Callable(tconf_id_SetStr);
  return f ? f(Handle, S, I, text) : 0;
}

int TTreeconfDll::GetIntSubSection(const char* S, const char* I, int n) {
  auto f = Callable(tconf_id_GetIntSubSection);
  return f ? f(Handle, S, I, n) : 0;
}

const char* TTreeconfDll::GetStrSubSection(const char* S, const char* I, int n) {
  auto f = Callable(tconf_id_GetStrSubSection);
  return f ? f(Handle, S, I, n) : nullptr;
}

// The value comes before n, as in TTconfSetIntSub. Both are int, so swapping them would still
// compile.
int TTreeconfDll::SetIntSubSection(const char* S, const char* I, int v, int n) {
  auto f = Callable(tconf_id_SetIntSubSection);
  return f ? f(Handle, S, I, v, n) : 0;
}

int TTreeconfDll::SetStrSubSection(const char* S, const char* I, const char* text, int n) {
  auto f = Callable(tconf_id_SetStrSubSection);
  return f ? f(Handle, S, I, text, n) : 0;
}
