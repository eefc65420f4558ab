// The exported functions: each operation once for the current tree and once for a tree
// by handle. No exception leaves the library; a failure is the call's 0 or null.
// clang-format off: the interface first, so each definition below is checked against it
#include "vellum/treeconf.h"
// clang-format on

#include "treeconf/file.h"
#include "treeconf/registry.h"
#include "treeconf/tree.h"
#include "vellum/export.h"

namespace {

using treeconf::Address;
using treeconf::SettingsTree;
using treeconf::ValueBytes;

// Runs op on the tree that pick returns for handle, inside Vellum::guarded with Result{} as the
// fallback. Callers give Result explicitly, and Op is deduced from the lambda. When pick finds no
// tree, op is not called and Result{} is returned: 0 for the int exports and null for the pointer
// ones. For example, tconf_id_GetInt(7, S, I) with no tree 7 returns 0 without reading S or I.
template <typename Result, typename Op>
Result onTree(SettingsTree* (*pick)(int), int handle, Op op) {
  // Both the tree lookup and op run inside guarded, so whichever fails gives the same fallback.
  return Vellum::guarded(Result{}, [&]() -> Result {
    SettingsTree* tree = pick(handle);
    return tree ? op(*tree) : Result{};
  });
}

// Handle exports take handle as their first parameter and resolve it here through the shared
// registry. __VA_OPT__ adds the comma only when the operation has arguments of its own, so
// tconf_id_SectionCount takes just (int handle).
SettingsTree* byHandle(int handle) { return treeconf::registry().find(handle); }
// The int is ignored: it gives current the same type as byHandle, so onTree takes either one
// through a single function pointer, and the macro passes 0.
SettingsTree* current(int) { return treeconf::registry().current(); }

// Puts n first and 0 second; the Sub and SubSection exports pass this to the same tree method as
// the plain form, which passes {}.
Address subSection(int n) { return {n, 0}; }
// The reverse of subSection, used by the SubItem exports; with n of 0 both build {0, 0}.
Address subItem(int n) { return {0, n}; }

}  // namespace

// Defines the current-tree export and the handle export of one operation. EXPR uses
// the tree t and the arguments by name.
#define TCONF_PAIR(Result, currentName, handleName, EXPR, ...)                                \
  VELLUM_EXPORT Result currentName(__VA_ARGS__) {                                             \
    return onTree<Result>(current, 0, [&](SettingsTree& t) -> Result { return EXPR; });       \
  }                                                                                           \
  VELLUM_EXPORT Result handleName(int handle __VA_OPT__(, ) __VA_ARGS__) {                    \
    return onTree<Result>(byHandle, handle, [&](SettingsTree& t) -> Result { return EXPR; }); \
  }

// This export is written out rather than made by TCONF_PAIR because it adds a tree to the registry
// instead of working on one, so there is no current or handle form.
VELLUM_EXPORT int tconf_AddIni(void) {
  // The result is whatever addTree returns, or the fallback 0 that guarded is given.
  return Vellum::guarded(0, [] { return treeconf::registry().addTree(); });
}

// clang-format off
TCONF_PAIR(int, tconf_LoadFromFile, tconf_id_LoadFromFile,
           treeconf::loadFromFile(t, path), const char* path)
TCONF_PAIR(int, tconf_SaveToFile, tconf_id_SaveToFile,
           treeconf::saveToFile(t, path), const char* path)
TCONF_PAIR(int, tconf_Unload, tconf_id_Unload, (t.clear(), 1))
TCONF_PAIR(const char*, tconf_GetFileName, tconf_id_GetFileName, t.fileName())

TCONF_PAIR(int, tconf_SectionExists, tconf_id_SectionExists,
           t.sectionExists(S, 0), const char* S)
TCONF_PAIR(int, tconf_SectionExistsSub, tconf_id_SectionExistsSub,
           t.sectionExists(S, n), const char* S, int n)
TCONF_PAIR(int, tconf_ItemExists, tconf_id_ItemExists,
           t.itemExists(S, I, {}), const char* S, const char* I)
TCONF_PAIR(int, tconf_ItemExistsSub, tconf_id_ItemExistsSub,
           t.itemExists(S, I, subSection(n)), const char* S, const char* I, int n)
TCONF_PAIR(int, tconf_ItemExistsSubItem, tconf_id_ItemExistsSubItem,
           t.itemExists(S, I, subItem(n)), const char* S, const char* I, int n)

TCONF_PAIR(int, tconf_SectionCount, tconf_id_SectionCount, t.sectionCount())
TCONF_PAIR(int, tconf_SectionCountSub, tconf_id_SectionCountSub,
           t.sectionCountSub(S), const char* S)
TCONF_PAIR(int, tconf_ItemCount, tconf_id_ItemCount, t.itemCount(S), const char* S)
TCONF_PAIR(int, tconf_ItemCountSub, tconf_id_ItemCountSub,
           t.itemCountSub(S, I), const char* S, const char* I)

TCONF_PAIR(int, tconf_AddSection, tconf_id_AddSection, t.addSection(S), const char* S)
TCONF_PAIR(int, tconf_AddData, tconf_id_AddData,
           t.addData(S, I, ValueBytes(bytes, size)),
           const char* S, const char* I, const void* bytes, int size)
TCONF_PAIR(int, tconf_AddStr, tconf_id_AddStr,
           t.addData(S, I, ValueBytes::text(text)), const char* S, const char* I, const char* text)
TCONF_PAIR(int, tconf_AddInt, tconf_id_AddInt,
           t.addData(S, I, ValueBytes::number(v)), const char* S, const char* I, int v)

TCONF_PAIR(int, tconf_DeleteSection, tconf_id_DeleteSection, t.deleteSection(S), const char* S)
TCONF_PAIR(int, tconf_DeleteSectionSub, tconf_id_DeleteSectionSub,
           t.deleteSectionSub(S, n), const char* S, int n)
TCONF_PAIR(int, tconf_DeleteItem, tconf_id_DeleteItem,
           t.deleteItem(S, I), const char* S, const char* I)
TCONF_PAIR(int, tconf_DeleteItemSubSection, tconf_id_DeleteItemSubSection,
           t.deleteItemSubSection(S, I, n), const char* S, const char* I, int n)
TCONF_PAIR(int, tconf_DeleteItemSubItem, tconf_id_DeleteItemSubItem,
           t.deleteItemSubItem(S, I, n), const char* S, const char* I, int n)

TCONF_PAIR(int, tconf_GetInt, tconf_id_GetInt, t.getInt(S, I, {}), const char* S, const char* I)
TCONF_PAIR(int, tconf_GetIntSubSection, tconf_id_GetIntSubSection,
           t.getInt(S, I, subSection(n)), const char* S, const char* I, int n)
TCONF_PAIR(int, tconf_GetIntSubItem, tconf_id_GetIntSubItem,
           t.getInt(S, I, subItem(n)), const char* S, const char* I, int n)

TCONF_PAIR(const char*, tconf_GetStr, tconf_id_GetStr,
           t.value(S, I, {}), const char* S, const char* I)
TCONF_PAIR(const char*, tconf_GetStrSubSection, tconf_id_GetStrSubSection,
           t.value(S, I, subSection(n)), const char* S, const char* I, int n)
TCONF_PAIR(const char*, tconf_GetStrSubItem, tconf_id_GetStrSubItem,
           t.value(S, I, subItem(n)), const char* S, const char* I, int n)

TCONF_PAIR(const char*, tconf_GetNameAt, tconf_id_GetNameAt, t.nameAt(S, i), const char* S, int i)
TCONF_PAIR(const char*, tconf_GetStrAt, tconf_id_GetStrAt, t.valueAt(S, i), const char* S, int i)

TCONF_PAIR(int, tconf_GetDataSize, tconf_id_GetDataSize,
           t.valueSize(S, I, {}), const char* S, const char* I)
TCONF_PAIR(int, tconf_GetDataSizeSubSection, tconf_id_GetDataSizeSubSection,
           t.valueSize(S, I, subSection(n)), const char* S, const char* I, int n)
TCONF_PAIR(int, tconf_GetDataSizeSubItem, tconf_id_GetDataSizeSubItem,
           t.valueSize(S, I, subItem(n)), const char* S, const char* I, int n)

TCONF_PAIR(const void*, tconf_GetData, tconf_id_GetData,
           t.value(S, I, {}), const char* S, const char* I)
TCONF_PAIR(const void*, tconf_GetDataSubSection, tconf_id_GetDataSubSection,
           t.value(S, I, subSection(n)), const char* S, const char* I, int n)
TCONF_PAIR(const void*, tconf_GetDataSubItem, tconf_id_GetDataSubItem,
           t.value(S, I, subItem(n)), const char* S, const char* I, int n)

TCONF_PAIR(int, tconf_SetStr, tconf_id_SetStr,
           t.setData(S, I, ValueBytes::text(text)), const char* S, const char* I, const char* text)
TCONF_PAIR(int, tconf_SetStrSubSection, tconf_id_SetStrSubSection,
           t.setDataSubSection(S, I, ValueBytes::text(text), n),
           const char* S, const char* I, const char* text, int n)
TCONF_PAIR(int, tconf_SetStrSubItem, tconf_id_SetStrSubItem,
           t.setDataSubItem(S, I, ValueBytes::text(text), n),
           const char* S, const char* I, const char* text, int n)
TCONF_PAIR(int, tconf_SetInt, tconf_id_SetInt,
           t.setData(S, I, ValueBytes::number(v)), const char* S, const char* I, int v)
TCONF_PAIR(int, tconf_SetIntSubSection, tconf_id_SetIntSubSection,
           t.setDataSubSection(S, I, ValueBytes::number(v), n),
           const char* S, const char* I, int v, int n)
TCONF_PAIR(int, tconf_SetIntSubItem, tconf_id_SetIntSubItem,
           t.setDataSubItem(S, I, ValueBytes::number(v), n),
           const char* S, const char* I, int v, int n)
TCONF_PAIR(int, tconf_SetData, tconf_id_SetData,
           t.setData(S, I, ValueBytes(bytes, size)),
           const char* S, const char* I, const void* bytes, int size)
TCONF_PAIR(int, tconf_SetDataSubSection, tconf_id_SetDataSubSection,
           t.setDataSubSection(S, I, ValueBytes(bytes, size), n),
           const char* S, const char* I, const void* bytes, int size, int n)
TCONF_PAIR(int, tconf_SetDataSubItem, tconf_id_SetDataSubItem,
           t.setDataSubItem(S, I, ValueBytes(bytes, size), n),
           const char* S, const char* I, const void* bytes, int size, int n)
// clang-format on
