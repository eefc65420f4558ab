// The record sets and results Reader hands out (vellum/records.h), and the release
// of IndexRecord lists received from the index library.
#pragma once

#include <memory>

#include "vellum/records.h"

namespace reader {

// Frees every record of a next-chained list: key, text and reserved string, then
// the record, with free() (the allocator the index library used).
void freeRecords(IndexRecord* first);

// An empty set for dictionary (0 for a query set), cursor 0.
RecordSet* newRecordSet(int dictionary);
// Frees every record chain in the set, its nodes and the set.
void destroyRecordSet(RecordSet* set);
ReadResult* newReadResult();
void destroyReadResult(ReadResult* result);

struct RecordsDeleter {
  void operator()(IndexRecord* r) const { freeRecords(r); }
};
struct RecordSetDeleter {
  void operator()(RecordSet* s) const { destroyRecordSet(s); }
};
struct ReadResultDeleter {
  void operator()(ReadResult* r) const { destroyReadResult(r); }
};
using RecordsPtr = std::unique_ptr<IndexRecord, RecordsDeleter>;
using RecordSetPtr = std::unique_ptr<RecordSet, RecordSetDeleter>;
using ReadResultPtr = std::unique_ptr<ReadResult, ReadResultDeleter>;

}  // namespace reader
