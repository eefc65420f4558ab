// The programs' views of what Reader hands out, read in place:
//   TParams     a NameValueTable (dictionary, index and source metadata), Reader's;
//   TRecordSet  a RecordSet: a query set of key-only records, or the source groups of
//               one dictionary in a read (each item the first IndexRecord of a group,
//               the rest chained through next);
//   TResult     a ReadResult: one TRecordSet per dictionary with records.
// A TRecordSet or TResult is valid from the call that returned it until it is given
// back to TOpenedDicts::FreeRecordSet or FreeResult; the program never creates,
// frees or relinks one, and only its Cursor field is the program's to change.
#pragma once

#include <cstddef>
#include <cstdint>

#include "client/wlist.h"
#include "vellum/records.h"

struct TParams {
  int32_t count = 0;
  char** names = nullptr;
  char** values = nullptr;

  int Count() const { return count; }
  // Exact, case-sensitive; -1 when absent (or name is null).
  int IndexOf(const char* name) const;
  // Null when i is outside 0..Count()-1.
  const char* NameAt(int i) const;
  const char* ValueAt(int i) const;
  // The value of name; null when absent or empty.
  const char* Value(const char* name) const;

  static const TParams* From(const NameValueTable* table) {
    return reinterpret_cast<const TParams*>(table);
  }
};

class TRecordSet {
 public:
  TRecordSet() = delete;
  ~TRecordSet() = delete;

  int32_t DictId;  // 0 in a query set
  TWList Records;  // items: IndexRecord*
  int32_t Cursor;  // 0 from Reader; First() and Next() walk with it

  int Count() const { return Records.Count(); }
  // Cursor := 1; the record at 0, null when empty.
  const IndexRecord* First();
  // The record at Cursor, Cursor then advanced; null past the end.
  const IndexRecord* Next();
  const IndexRecord* At(int i) const { return static_cast<const IndexRecord*>(Records.At(i)); }
  auto Items() const { return Records.Items<const IndexRecord>(); }

  static TRecordSet* From(RecordSet* set) { return reinterpret_cast<TRecordSet*>(set); }
  RecordSet* Raw() { return reinterpret_cast<RecordSet*>(this); }
};

class TResult {
 public:
  TResult() = delete;
  ~TResult() = delete;

  TWList Sets;     // items: TRecordSet*
  int32_t Cursor;  // 0 from Reader; First() and Next() walk with it

  int Count() const { return Sets.Count(); }
  // Cursor := 1; the set at 0, null when empty.
  TRecordSet* First();
  // The set at Cursor, Cursor then advanced; null past the end.
  TRecordSet* Next();
  TRecordSet* At(int i) const { return static_cast<TRecordSet*>(Sets.At(i)); }
  auto Items() const { return Sets.Items<TRecordSet>(); }

  static TResult* From(ReadResult* result) { return reinterpret_cast<TResult*>(result); }
  ReadResult* Raw() { return reinterpret_cast<ReadResult*>(this); }
};

static_assert(sizeof(TParams) == sizeof(NameValueTable) &&
              offsetof(TParams, names) == offsetof(NameValueTable, names) &&
              offsetof(TParams, values) == offsetof(NameValueTable, values));
static_assert(sizeof(TRecordSet) == sizeof(RecordSet) &&
              offsetof(TRecordSet, Records) == offsetof(RecordSet, records) &&
              offsetof(TRecordSet, Cursor) == offsetof(RecordSet, cursor));
static_assert(sizeof(TResult) == sizeof(ReadResult) &&
              offsetof(TResult, Cursor) == offsetof(ReadResult, cursor));
