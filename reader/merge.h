// The two merges of Reader's results. Both take over a list from the index library
// and leave every record either in the caller's vectors or freed, also when they throw
// (std::bad_alloc).
#pragma once

#include <vector>

#include "reader/keyset.h"
#include "reader/results.h"
#include "vellum/records.h"

namespace reader {

// Appends to items, one entry each, the records of list whose keys keys does not hold
// yet, and adds those keys. A list whose first record has no key, or an empty one, is
// dropped whole.
void mergeKeys(IndexRecord* list, KeySet& keys, std::vector<IndexRecord*>& items);

// Chains the records of one key by source: firsts gets the first record of each
// source in order of first appearance, tails the last; the records of a source follow
// one another through next.
void groupBySource(RecordsPtr list, std::vector<IndexRecord*>& firsts,
                   std::vector<IndexRecord*>& tails);

}  // namespace reader
