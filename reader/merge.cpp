/*
 * Both merges detach one record at a time from a RecordsPtr that owns the rest of the list, so
 * records not yet handled are freed with it on any throw.
 */
#include "reader/merge.h"

#include <utility>

namespace reader {

void mergeKeys(IndexRecord* list, KeySet& keys, std::vector<IndexRecord*>& items) {
  RecordsPtr rest(list);
  if (!rest || !rest->key || !*rest->key) return;
  while (rest) {
    RecordsPtr record(rest.release());
    rest.reset(record->next);
    record->next = nullptr;
    if (record->key && keys.insert(record->key)) {
      // Pushed before release: if push_back throws, record still owns the node and frees it.
      items.push_back(record.get());
      record.release();
    }
  }
}

void groupBySource(RecordsPtr list, std::vector<IndexRecord*>& firsts,
                   std::vector<IndexRecord*>& tails) {
  firsts.clear();
  tails.clear();
  RecordsPtr rest(std::move(list));
  while (rest) {
    IndexRecord* r = rest.get();
    size_t g = 0;
    while (g < firsts.size() && firsts[g]->source != r->source) ++g;
    if (g == firsts.size()) {
      // Room first, so that the record is never in both a group and rest.
      firsts.reserve(g + 1);
      tails.reserve(g + 1);
      firsts.push_back(r);
      tails.push_back(r);
    } else {
      tails[g]->next = r;
      tails[g] = r;
    }
    // Released before reset, since reset would free r, which now belongs to a group.
    rest.release();
    rest.reset(r->next);
    r->next = nullptr;
  }
}

}  // namespace reader
