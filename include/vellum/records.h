/* Structures that cross library boundaries: Keyscan hands IndexRecord lists to
 * Reader, Reader hands record sets and results to the programs, which read them in
 * place. Fields in this order, natural alignment, 32-bit integers.
 *
 * Every allocation here comes from the process-wide malloc; whoever frees a list
 * frees each entry's key, text and reserved string, then the entry, with free(). */
#ifndef VELLUM_RECORDS_H
#define VELLUM_RECORDS_H

#include <stdint.h>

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

#ifdef __cplusplus
}
#endif

#endif
