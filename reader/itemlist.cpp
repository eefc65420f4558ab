/*
 * Implements the ItemList operations on nodes that carry their own position. listAppend numbers a
 * new node with the old count. listMove relinks a node and renumbers from the lower of its two
 * positions. listNodeAt walks from the nearer end.
 */
#include "reader/itemlist.h"

namespace reader {
namespace {

void renumberFrom(ItemListNode* node, int32_t position) {
  for (; node; node = node->next) node->position = position++;
}

}  // namespace

ItemListNode* listAppend(ItemList& list, void* item) {
  auto* node = new ItemListNode{item, static_cast<int32_t>(list.count), nullptr, list.last};
  if (list.last)
    list.last->next = node;
  else
    list.first = node;
  list.last = node;
  ++list.count;
  return node;
}

bool listMove(ItemList& list, uint32_t from, uint32_t to) {
  if (from >= list.count || to >= list.count) return false;
  if (from == to) return true;
  ItemListNode* node = listNodeAt(list, from);
  // Unlink.
  if (node->previous)
    node->previous->next = node->next;
  else
    list.first = node->next;
  if (node->next)
    node->next->previous = node->previous;
  else
    list.last = node->previous;
  // Relink before the node now at to (counting without the moved one), or at the end.
  ItemListNode* before = list.first;
  // The moved node is unlinked, so walking to steps reaches the node that must follow it. For
  // example, moving 0 to 2 in A B C D walks B C D two steps to D, giving B C A D. When to is count
  // - 1, the walk runs off the end and leaves before null.
  for (uint32_t i = 0; before && i < to; ++i) before = before->next;
  node->next = before;
  node->previous = before ? before->previous : list.last;
  if (node->previous)
    node->previous->next = node;
  else
    list.first = node;
  if (before)
    before->previous = node;
  else
    list.last = node;
  const uint32_t low = from < to ? from : to;
  // Positions below the lower of from and to are unchanged; listNodeAt may use count, which the
  // move leaves as it was.
  renumberFrom(listNodeAt(list, low), static_cast<int32_t>(low));
  return true;
}

ItemListNode* listNodeAt(const ItemList& list, uint32_t position) {
  if (position >= list.count) return nullptr;
  ItemListNode* node;
  // Walk from whichever end is nearer.
  if (position < list.count / 2) {
    node = list.first;
    for (uint32_t i = 0; i < position; ++i) node = node->next;
  } else {
    node = list.last;
    for (uint32_t i = list.count - 1; i > position; --i) node = node->previous;
  }
  return node;
}

void listClear(ItemList& list) {
  for (ItemListNode* node = list.first; node;) {
    ItemListNode* next = node->next;
    delete node;
    node = next;
  }
  list = emptyList();
}

}  // namespace reader
