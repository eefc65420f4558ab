/* The shared structures compile as C and keep the layout the programs read in place
 * (64-bit Linux: natural alignment, 32-bit ints, 8-byte pointers). */
#include <stddef.h>

#include "vellum/records.h"

/* Every offset below assumes 8-byte pointers, so a 32-bit build fails here first instead of at a
   misleading later check. */
_Static_assert(sizeof(void*) == 8, "laid out for 64-bit pointers");

_Static_assert(offsetof(IndexRecord, searchIndex) == 0, "IndexRecord");
/* searchIndex fits in the 2 bytes before source, and key is padded up to the first pointer
   boundary at 8. */
_Static_assert(offsetof(IndexRecord, source) == 2, "IndexRecord");
_Static_assert(offsetof(IndexRecord, key) == 8, "IndexRecord");
_Static_assert(offsetof(IndexRecord, text) == 16, "IndexRecord");
_Static_assert(offsetof(IndexRecord, length) == 24, "IndexRecord");
/* reserved at 32 leaves length an 8-byte slot, including padding, up to the next pointer boundary. */
_Static_assert(offsetof(IndexRecord, reserved) == 32, "IndexRecord");
_Static_assert(offsetof(IndexRecord, next) == 40, "IndexRecord");
/* 48 bytes is six 8-byte slots: the two indices, key, text, length, reserved and next. */
_Static_assert(sizeof(IndexRecord) == 48, "IndexRecord");

_Static_assert(offsetof(ItemListNode, item) == 0, "ItemListNode");
/* position takes an 8-byte slot so that next stays pointer-aligned at 16. */
_Static_assert(offsetof(ItemListNode, position) == 8, "ItemListNode");
_Static_assert(offsetof(ItemListNode, next) == 16, "ItemListNode");
_Static_assert(offsetof(ItemListNode, previous) == 24, "ItemListNode");
_Static_assert(sizeof(ItemListNode) == 32, "ItemListNode");

_Static_assert(offsetof(ItemList, first) == 0, "ItemList");
_Static_assert(offsetof(ItemList, last) == 8, "ItemList");
_Static_assert(offsetof(ItemList, cursor) == 16, "ItemList");
_Static_assert(offsetof(ItemList, count) == 24, "ItemList");
_Static_assert(sizeof(ItemList) == 32, "ItemList");

_Static_assert(offsetof(RecordSet, dictionary) == 0, "RecordSet");
/* A RecordSet embeds its ItemList by value: records spans bytes 8 to 40 (32 bytes), so cursor
   lands at 40. */
_Static_assert(offsetof(RecordSet, records) == 8, "RecordSet");
_Static_assert(offsetof(RecordSet, cursor) == 40, "RecordSet");
_Static_assert(sizeof(RecordSet) == 48, "RecordSet");

_Static_assert(offsetof(ReadResult, sets) == 0, "ReadResult");
/* ReadResult likewise starts with its 32-byte list, so cursor sits at 32 and the total is 40. */
_Static_assert(offsetof(ReadResult, cursor) == 32, "ReadResult");
_Static_assert(sizeof(ReadResult) == 40, "ReadResult");

_Static_assert(offsetof(NameValueTable, count) == 0, "NameValueTable");
_Static_assert(offsetof(NameValueTable, names) == 8, "NameValueTable");
_Static_assert(offsetof(NameValueTable, values) == 16, "NameValueTable");
/* count is padded to 8, and names and values follow as two parallel pointer arrays. */
_Static_assert(sizeof(NameValueTable) == 24, "NameValueTable");
