// Operations on ItemList (vellum/records.h), the position-numbered doubly linked list
// that Reader hands out inside record sets and results and also keeps its
// dictionaries in. Nodes are Reader's own; items are never freed here.
#pragma once

#include <cstdint>

#include "vellum/records.h"

namespace reader {

// An empty list.
inline ItemList emptyList() { return ItemList{nullptr, nullptr, nullptr, 0}; }

// Appends item; returns its node.
ItemListNode* listAppend(ItemList& list, void* item);
// Inserts item so that it lands at position (0 to count; count appends). Null when
// the position is out of range.
ItemListNode* listInsert(ItemList& list, uint32_t position, void* item);
// Unlinks the node at position and returns its item; null when out of range.
void* listRemove(ItemList& list, uint32_t position);
// Moves the node at from so that it lands at position to (both below count); the
// others shift. Allocates nothing. False when a position is out of range.
bool listMove(ItemList& list, uint32_t from, uint32_t to);
// The node at position, or null.
ItemListNode* listNodeAt(const ItemList& list, uint32_t position);
void* listItemAt(const ItemList& list, uint32_t position);
// Walking through the cursor: the first item (null when empty), then each next one
// (null after the last).
void* listFirst(ItemList& list);
void* listNext(ItemList& list);
// Frees every node; the items stay with their owner.
void listClear(ItemList& list);

}  // namespace reader
