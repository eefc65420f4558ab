/* Structures that cross library boundaries: Keyscan hands IndexRecord lists to
 * Reader, Reader hands record sets and results to the programs, which read them in
 * place. Fields in this order, natural alignment, 32-bit integers.
 *
 * Every IndexRecord comes from the process-wide malloc; whoever frees a list frees
 * each entry's key, text and reserved string, then the entry, with free(), as
 * freeIndexRecords does.
 * RecordSet and ReadResult belong to the caller of Reader's query, queryLimited or
 * read until given back to freeRecordSet or freeResult, which free everything in
 * them; the caller neither frees their parts nor changes their links. */
#ifndef VELLUM_RECORDS_H
#define VELLUM_RECORDS_H

#include <stdint.h>
#include <stdlib.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One record, or one key-only entry, of a lookup result. */
typedef struct IndexRecord {
  int16_t searchIndex;      /* 0 in a key-only entry */
  int16_t source;           /* 0 in a key-only entry */
  char* key;                /* zero-terminated, owned */
  char* text;               /* length bytes and a 0; null in a key-only entry */
  int32_t length;           /* body bytes without the added 0 */
  char* reserved;           /* always null from Keyscan; freed with the entry if set */
  struct IndexRecord* next; /* null at the end */
} IndexRecord;

/* Frees a whole list the way its owner must; returns the number of entries freed. */
static inline int freeIndexRecords(IndexRecord* list) {
  int count = 0;
  while (list) {
    IndexRecord* next = list->next;
    free(list->key);
    free(list->text);
    free(list->reserved);
    free(list);
    list = next;
    ++count;
  }
  return count;
}

/* One node of an ItemList. */
typedef struct ItemListNode {
  void* item;                    /* the element */
  int32_t position;              /* 0-based place in the list, kept up to date */
  struct ItemListNode* next;     /* towards last; null at the end */
  struct ItemListNode* previous; /* towards first; null at the start */
} ItemListNode;

/* Reader's position-numbered doubly linked list. */
typedef struct ItemList {
  ItemListNode* first;  /* null when empty */
  ItemListNode* last;   /* null when empty */
  ItemListNode* cursor; /* node of the last first/next step; a walking aid */
  uint32_t count;       /* number of nodes */
} ItemList;

/* A query set (dictionary 0; each item one key-only IndexRecord whose next is null)
 * or a read set (the dictionary's id; each item the first record of a source group,
 * the group's records chained through next, groups in order of first appearance of
 * their source). Items are IndexRecord pointers. */
typedef struct RecordSet {
  int32_t dictionary;
  ItemList records; /* held in place */
  int32_t cursor;   /* 0 from Reader; the caller's walking position */
} RecordSet;

/* What a read returns: one read RecordSet per dictionary with records for the key,
 * in priority order. Items are RecordSet pointers. */
typedef struct ReadResult {
  ItemList sets;  /* held in place */
  int32_t cursor; /* 0 from Reader; the caller's walking position */
} ReadResult;

/* Named values as Reader hands out dictionary, index and source metadata. Owned by
 * Reader; callers read them and never free them. Names are distinct; a value is null
 * when it is empty. */
typedef struct NameValueTable {
  int32_t count;
  char** names;  /* count zero-terminated names */
  char** values; /* count zero-terminated values, or null */
} NameValueTable;

#ifdef __cplusplus
}
#endif

#endif
