/* Treeconf.so: settings trees read from and written to settings files.
 *
 * Two families over the same operations. tconf_id_X takes a tree handle first; a
 * handle never issued by tconf_AddIni (0, negative, too large) makes every call return
 * 0 or null and do nothing. tconf_X works on the tree of the latest tconf_AddIni and
 * returns 0 or null before the first one.
 *
 * S is a section name, I an item name, n an occurrence number (0 first; a negative
 * number addresses occurrence 0, except in the two DeleteSub forms, where it deletes
 * nothing and returns 0), i an index into the item list of the first section S. Names
 * and texts are NUL-terminated byte strings, compared byte for byte; a null name finds
 * nothing and changes nothing. The SubSection forms address occurrence n of S and the
 * first I in it; the SubItem forms the first S and occurrence n of I in it.
 *
 * Texts and data returned point into the tree and stay valid until that value is
 * replaced, its item or section is removed, or the tree is unloaded or loaded again.
 * Values set are copied. A text value is stored with its NUL, which its size counts.
 * GetInt gives TCONF_MISSING_INT (16777215) for a missing section or item and 0 for an
 * item without value.
 * Null bytes, or a size of 0 or less, store an item without a value; so does a null
 * text. */
#ifndef VELLUM_TREECONF_H
#define VELLUM_TREECONF_H

/* What GetInt gives for a missing section or item (2^24 - 1). */
#define TCONF_MISSING_INT 16777215
#ifdef __cplusplus
constexpr int kTreeconfMissingInt = TCONF_MISSING_INT;
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Creates an empty tree, makes it the current one and returns its handle (1, 2, ...). */
int tconf_AddIni(void);

/* Loads an existing file over the tree (0 and no change when it cannot be read). */
int tconf_LoadFromFile(const char* path);
int tconf_id_LoadFromFile(int handle, const char* path);
/* Writes the whole tree to path (0 and the old file untouched when that fails). */
int tconf_SaveToFile(const char* path);
int tconf_id_SaveToFile(int handle, const char* path);
/* Empties the tree and forgets its file name; the handle stays valid. */
int tconf_Unload(void);
int tconf_id_Unload(int handle);
/* The path the tree was last loaded from, or null. */
const char* tconf_GetFileName(void);
const char* tconf_id_GetFileName(int handle);

int tconf_SectionExists(const char* S);
int tconf_id_SectionExists(int handle, const char* S);
int tconf_SectionExistsSub(const char* S, int n);
int tconf_id_SectionExistsSub(int handle, const char* S, int n);
int tconf_ItemExists(const char* S, const char* I);
int tconf_id_ItemExists(int handle, const char* S, const char* I);
int tconf_ItemExistsSub(const char* S, const char* I, int n);
int tconf_id_ItemExistsSub(int handle, const char* S, const char* I, int n);
int tconf_ItemExistsSubItem(const char* S, const char* I, int n);
int tconf_id_ItemExistsSubItem(int handle, const char* S, const char* I, int n);

int tconf_SectionCount(void);
int tconf_id_SectionCount(int handle);
int tconf_SectionCountSub(const char* S);
int tconf_id_SectionCountSub(int handle, const char* S);
int tconf_ItemCount(const char* S);
int tconf_id_ItemCount(int handle, const char* S);
int tconf_ItemCountSub(const char* S, const char* I);
int tconf_id_ItemCountSub(int handle, const char* S, const char* I);

/* Appends an occurrence of S; returns its occurrence number. */
int tconf_AddSection(const char* S);
int tconf_id_AddSection(int handle, const char* S);
/* Append an occurrence of I to the first S, which must exist. */
int tconf_AddData(const char* S, const char* I, const void* bytes, int size);
int tconf_id_AddData(int handle, const char* S, const char* I, const void* bytes, int size);
int tconf_AddStr(const char* S, const char* I, const char* text);
int tconf_id_AddStr(int handle, const char* S, const char* I, const char* text);
int tconf_AddInt(const char* S, const char* I, int v);
int tconf_id_AddInt(int handle, const char* S, const char* I, int v);

int tconf_DeleteSection(const char* S);
int tconf_id_DeleteSection(int handle, const char* S);
int tconf_DeleteSectionSub(const char* S, int n);
int tconf_id_DeleteSectionSub(int handle, const char* S, int n);
int tconf_DeleteItem(const char* S, const char* I);
int tconf_id_DeleteItem(int handle, const char* S, const char* I);
int tconf_DeleteItemSubSection(const char* S, const char* I, int n);
int tconf_id_DeleteItemSubSection(int handle, const char* S, const char* I, int n);
int tconf_DeleteItemSubItem(const char* S, const char* I, int n);
int tconf_id_DeleteItemSubItem(int handle, const char* S, const char* I, int n);

int tconf_GetInt(const char* S, const char* I);
int tconf_id_GetInt(int handle, const char* S, const char* I);
int tconf_GetIntSubSection(const char* S, const char* I, int n);
int tconf_id_GetIntSubSection(int handle, const char* S, const char* I, int n);
int tconf_GetIntSubItem(const char* S, const char* I, int n);
int tconf_id_GetIntSubItem(int handle, const char* S, const char* I, int n);

const char* tconf_GetStr(const char* S, const char* I);
const char* tconf_id_GetStr(int handle, const char* S, const char* I);
const char* tconf_GetStrSubSection(const char* S, const char* I, int n);
const char* tconf_id_GetStrSubSection(int handle, const char* S, const char* I, int n);
const char* tconf_GetStrSubItem(const char* S, const char* I, int n);
const char* tconf_id_GetStrSubItem(int handle, const char* S, const char* I, int n);

const char* tconf_GetNameAt(const char* S, int i);
const char* tconf_id_GetNameAt(int handle, const char* S, int i);
const char* tconf_GetStrAt(const char* S, int i);
const char* tconf_id_GetStrAt(int handle, const char* S, int i);

int tconf_GetDataSize(const char* S, const char* I);
int tconf_id_GetDataSize(int handle, const char* S, const char* I);
int tconf_GetDataSizeSubSection(const char* S, const char* I, int n);
int tconf_id_GetDataSizeSubSection(int handle, const char* S, const char* I, int n);
int tconf_GetDataSizeSubItem(const char* S, const char* I, int n);
int tconf_id_GetDataSizeSubItem(int handle, const char* S, const char* I, int n);

const void* tconf_GetData(const char* S, const char* I);
const void* tconf_id_GetData(int handle, const char* S, const char* I);
const void* tconf_GetDataSubSection(const char* S, const char* I, int n);
const void* tconf_id_GetDataSubSection(int handle, const char* S, const char* I, int n);
const void* tconf_GetDataSubItem(const char* S, const char* I, int n);
const void* tconf_id_GetDataSubItem(int handle, const char* S, const char* I, int n);

/* SetX creates a missing section S (at the end) and item I, and replaces the value.
 * SetXSubSection uses occurrence n of S, returning 0 without a change when S exists
 * but that occurrence does not, and creates S when there is none at all. SetXSubItem
 * replaces occurrence n of I in the first S (created if missing), or appends a new
 * occurrence of I when occurrence n does not exist. */
int tconf_SetStr(const char* S, const char* I, const char* text);
int tconf_id_SetStr(int handle, const char* S, const char* I, const char* text);
int tconf_SetStrSubSection(const char* S, const char* I, const char* text, int n);
int tconf_id_SetStrSubSection(int handle, const char* S, const char* I, const char* text, int n);
int tconf_SetStrSubItem(const char* S, const char* I, const char* text, int n);
int tconf_id_SetStrSubItem(int handle, const char* S, const char* I, const char* text, int n);
int tconf_SetInt(const char* S, const char* I, int v);
int tconf_id_SetInt(int handle, const char* S, const char* I, int v);
int tconf_SetIntSubSection(const char* S, const char* I, int v, int n);
int tconf_id_SetIntSubSection(int handle, const char* S, const char* I, int v, int n);
int tconf_SetIntSubItem(const char* S, const char* I, int v, int n);
int tconf_id_SetIntSubItem(int handle, const char* S, const char* I, int v, int n);
int tconf_SetData(const char* S, const char* I, const void* bytes, int size);
int tconf_id_SetData(int handle, const char* S, const char* I, const void* bytes, int size);
int tconf_SetDataSubSection(const char* S, const char* I, const void* bytes, int size, int n);
int tconf_id_SetDataSubSection(int handle, const char* S, const char* I, const void* bytes,
                               int size, int n);
int tconf_SetDataSubItem(const char* S, const char* I, const void* bytes, int size, int n);
int tconf_id_SetDataSubItem(int handle, const char* S, const char* I, const void* bytes, int size,
                            int n);

#ifdef __cplusplus
}
#endif

#endif
