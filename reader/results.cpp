#include "reader/results.h"

#include <cstdlib>

#include "reader/itemlist.h"

namespace reader {

void freeRecords(IndexRecord* first) {
  while (first) {
    IndexRecord* next = first->next;
    std::free(first->key);
    std::free(first->text);
    std::free(first->reserved);
    std::free(first);
    first = next;
  }
}

RecordSet* newRecordSet(int dictionary) { return new RecordSet{dictionary, emptyList(), 0}; }

void destroyRecordSet(RecordSet* set) {
  if (!set) return;
  for (ItemListNode* node = set->records.first; node; node = node->next)
    freeRecords(static_cast<IndexRecord*>(node->item));
  listClear(set->records);
  delete set;
}

ReadResult* newReadResult() { return new ReadResult{emptyList(), 0}; }

void destroyReadResult(ReadResult* result) {
  if (!result) return;
  for (ItemListNode* node = result->sets.first; node; node = node->next)
    destroyRecordSet(static_cast<RecordSet*>(node->item));
  listClear(result->sets);
  delete result;
}

}  // namespace reader
