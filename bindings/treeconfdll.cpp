/*
 * Loads the Treeconf library through TDll and fills each function slot by its name. When the base
 * load fails, it returns 0 before any slot is bound, so every wrapper keeps a null slot and
 * answers with its failure value.
 */
#include "bindings/treeconfdll.h"

TTreeconfDll::~TTreeconfDll() { Close(); }

int TTreeconfDll::Load(const char* fileName) {
  if (!TDll::Load(fileName)) return 0;
  // Names without a wrapper (GetFileName, ItemCount, SectionExists and others) are bound too, so
  // callers can reach them through the public slots.
  VELLUM_BIND(tconf_AddIni);
  VELLUM_BIND(tconf_id_GetFileName);
  VELLUM_BIND(tconf_id_LoadFromFile);
  VELLUM_BIND(tconf_id_SaveToFile);
  VELLUM_BIND(tconf_id_Unload);
  VELLUM_BIND(tconf_id_AddSection);
  VELLUM_BIND(tconf_id_DeleteSection);
  VELLUM_BIND(tconf_id_DeleteSectionSub);
  VELLUM_BIND(tconf_id_ItemCount);
  VELLUM_BIND(tconf_id_SectionCount);
  VELLUM_BIND(tconf_id_SectionCountSub);
  VELLUM_BIND(tconf_id_SectionExists);
  VELLUM_BIND(tconf_id_GetInt);
  VELLUM_BIND(tconf_id_GetNameAt);
  VELLUM_BIND(tconf_id_GetStrAt);
  VELLUM_BIND(tconf_id_GetStr);
  VELLUM_BIND(tconf_id_SetInt);
  VELLUM_BIND(tconf_id_SetStr);
  VELLUM_BIND(tconf_id_GetIntSubSection);
  VELLUM_BIND(tconf_id_GetStrSubSection);
  VELLUM_BIND(tconf_id_SetIntSubSection);
  VELLUM_BIND(tconf_id_SetStrSubSection);
  return 1;
}
