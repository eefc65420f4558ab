/* Reader.so: dictionaries over the index library, queried together.
 *
 * init loads the index library by file name (1, or 0 when it cannot be loaded or
 * lacks a function Reader needs); a second init replaces it and closes every
 * dictionary for good. openDict opens a dictionary file and returns its id, the
 * index library's handle (0 when it cannot be opened). Dictionaries are kept in
 * priority order; only active ones answer queries.
 *
 * query and queryLimited return the keys starting with a prefix over all active
 * dictionaries as a RecordSet; read returns one key's records as a ReadResult, one
 * set per dictionary. Both belong to the caller until handed to freeRecordSet or
 * freeResult (which return 1, or 0 for null). Null when nothing was found and on
 * failure alike. NameValueTables are Reader's; callers read them and never free them.
 *
 * Failure values: 0 or null, except isActiveDict, getDictPriority and
 * setDictPriority, which return -1. */
#ifndef VELLUM_READER_H
#define VELLUM_READER_H

#include "vellum/params.h"
#include "vellum/records.h"

#ifdef __cplusplus
extern "C" {
#endif

int init(const char* keyscanFile);
int deinit(void);

int openDict(const char* fileName);
int closeDict(int id);
int isActiveDict(int id); /* 1 active, 0 not */
int activateDict(int id);
int deactivateDict(int id);
int getDictPriority(int id); /* 0-based place in the priority order */
int setDictPriority(int id, int position);
int increaseDictPriority(int id);
int decreaseDictPriority(int id);

RecordSet* query(const char* prefix);
RecordSet* queryLimited(const char* prefix, int limit);
int freeRecordSet(RecordSet* set);
int freeResult(ReadResult* result);

const NameValueTable* getDictInfo(int id);
const NameValueTable* getDictOptions(int id);
const NameValueTable* getDictStatistics(int id);
int getIndexCount(int id);
const NameValueTable* getIndexInfo(int id, int number);
int getSourceCount(int id);
const NameValueTable* getSourceInfo(int id, int number);

int addSearchIndexAll(int number);
int removeSearchIndexAll(int number);

/* Exports whose names other declarations hold already, the C library's read and the
 * index library's one-argument addSearchIndex and removeSearchIndex: their types
 * only, checked against the definitions where Reader defines them. */
typedef ReadResult* (*ReaderRead)(const char* key);
typedef int (*ReaderAddSearchIndex)(int id, int number);
typedef int (*ReaderRemoveSearchIndex)(int id, int number);

#ifdef __cplusplus
}
#endif

#endif
