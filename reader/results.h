// The record sets and results Reader hands out (vellum/records.h), and the release
// of IndexRecord lists received from the index library.
//
// A set or result is one allocation: the structure followed by the nodes of its
// list, linked in order. Nothing may insert into or remove from these lists; they
// are read in place and given back whole.
#pragma once

#include <memory>
#include <vector>

#include "vellum/records.h"

namespace reader {

// A set for dictionary (0 for a query set) whose items are the given records, cursor
// 0. Throws std::bad_alloc; the records stay the caller's then.
RecordSet* buildRecordSet(int dictionary, const std::vector<IndexRecord*>& items);
// Frees every record chain in the set, then the set.
void destroyRecordSet(RecordSet* set);
// A result holding the given sets. Throws std::bad_alloc; the sets stay the caller's.
ReadResult* buildReadResult(const std::vector<RecordSet*>& sets);
void destroyReadResult(ReadResult* result);

struct RecordsDeleter {
  void operator()(IndexRecord* r) const { freeIndexRecords(r); }
};
using RecordsPtr = std::unique_ptr<IndexRecord, RecordsDeleter>;

}  // namespace reader
