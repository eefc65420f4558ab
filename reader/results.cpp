/*
 * Builds the record sets and read results handed out to clients, each as one malloc block: the
 * header structure followed directly by its list nodes. buildWithList lays out and links the nodes
 * for both kinds, and the two build functions then set the header's own fields. Destroying walks
 * the list from its first node and releases every item before freeing the block. A result's
 * destroy therefore frees its sets and all their records.
 */
#include "reader/results.h"

#include <cstdlib>
#include <new>

namespace reader {
namespace {

// The nodes start right after the header, so the header size must be a multiple of the node
// alignment for nodes[0] to be aligned.
static_assert(sizeof(RecordSet) % alignof(ItemListNode) == 0);
static_assert(sizeof(ReadResult) % alignof(ItemListNode) == 0);

// Allocates a Header followed by items.size() nodes and links the nodes in order.
template <typename Header, typename Item>
Header* buildWithList(const std::vector<Item*>& items, ItemList Header::*list) {
  void* block = std::malloc(sizeof(Header) + items.size() * sizeof(ItemListNode));
  if (!block) throw std::bad_alloc();
  // Header{} value-initialises the header, so any field not set below or by the caller starts at
  // zero.
  auto* header = new (block) Header{};
  auto* nodes = reinterpret_cast<ItemListNode*>(static_cast<char*>(block) + sizeof(Header));
  const size_t n = items.size();
  for (size_t i = 0; i < n; ++i) {
    // Node i holds item i and its index i, and links to the following and preceding nodes. For
    // example, with n = 3, node 0 has no predecessor and node 2 has no successor.
    new (&nodes[i])
        ItemListNode{items[i], static_cast<int32_t>(i), i + 1 < n ? &nodes[i + 1] : nullptr,
                     i > 0 ? &nodes[i - 1] : nullptr};
  }
  ItemList& l = header->*list;
  l.first = n ? &nodes[0] : nullptr;
  l.last = n ? &nodes[n - 1] : nullptr;
  // With n = 0 the list is empty: both ends are null, count is 0 and the block is only the header.
  l.cursor = nullptr;
  l.count = static_cast<uint32_t>(n);
  return header;
}

}  // namespace

RecordSet* buildRecordSet(int dictionary, const std::vector<IndexRecord*>& items) {
  RecordSet* set = buildWithList(items, &RecordSet::records);
  set->dictionary = dictionary;
  set->cursor = 0;
  return set;
}

void destroyRecordSet(RecordSet* set) {
  if (!set) return;
  // Each node's item heads a record chain from the index library, and the whole chain is released
  // before the block.
  for (ItemListNode* node = set->records.first; node; node = node->next)
    freeIndexRecords(static_cast<IndexRecord*>(node->item));
  std::free(set);
}

ReadResult* buildReadResult(const std::vector<RecordSet*>& sets) {
  ReadResult* result = buildWithList(sets, &ReadResult::sets);
  result->cursor = 0;
  return result;
}

void destroyReadResult(ReadResult* result) {
  if (!result) return;
  // Each set is destroyed in full, records included, so freeing a result needs no separate frees
  // of its sets.
  for (ItemListNode* node = result->sets.first; node; node = node->next)
    destroyRecordSet(static_cast<RecordSet*>(node->item));
  std::free(result);
}

}  // namespace reader
