/* Keyscan.so: lookups in index files, the byte tries that idxc writes.
 *
 * openIndex opens a file and returns a handle (1, 2, ... in order of successful
 * openings, never reused while the library stays loaded), or 0 when the file cannot
 * be opened as an index; the reason goes to the error log. The latest handle opened
 * is the current one. Each operation comes twice: id_X takes a handle first, X acts
 * on the current handle. A handle that names no open index makes a call fail.
 *
 * Lookups return a list of IndexRecord entries (vellum/records.h) that passes to the
 * caller, who frees it with freeIndexRecords; null when nothing was found and on
 * failure alike. Keys of a case-insensitive index are matched after folding by the
 * language data the index names. The read forms return the records of the active
 * search indexes; the query forms one key-only entry per key. The partial forms take
 * every key that starts with the prefix; a limit of 0 means none, otherwise at most
 * limit entries come back.
 *
 * Search indexes are numbered; 0 and 1 are active in a newly opened index.
 * The int functions return 1 on success and 0 on failure. */
#ifndef VELLUM_KEYSCAN_H
#define VELLUM_KEYSCAN_H

#include "vellum/params.h"
#include "vellum/records.h"

#ifdef __cplusplus
extern "C" {
#endif

int openIndex(const char* fileName);
int closeIndex(void);
int id_closeIndex(int handle); /* 1 if the handle named an open index, now closed */

IndexRecord* readByKey(const char* key);
IndexRecord* id_readByKey(int handle, const char* key);
IndexRecord* readByPartialKey(const char* prefix);
IndexRecord* id_readByPartialKey(int handle, const char* prefix);
IndexRecord* queryByPartialKey(const char* prefix);
IndexRecord* id_queryByPartialKey(int handle, const char* prefix);
IndexRecord* readByPartialKeyLimited(const char* prefix, int limit);
IndexRecord* id_readByPartialKeyLimited(int handle, const char* prefix, int limit);
IndexRecord* queryByPartialKeyLimited(const char* prefix, int limit);
IndexRecord* id_queryByPartialKeyLimited(int handle, const char* prefix, int limit);

int addSearchIndex(int number);
int id_addSearchIndex(int handle, int number);
int removeSearchIndex(int number);
int id_removeSearchIndex(int handle, int number);
int isSearchIndex(int number); /* 1 active, 0 not (or no such index) */
int id_isSearchIndex(int handle, int number);
/* On every open index. */
int addSearchIndexAll(int number);
int removeSearchIndexAll(int number);

#ifdef __cplusplus
}
#endif

#endif
