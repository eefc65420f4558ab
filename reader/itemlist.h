// Operations on ItemList (vellum/records.h), the position-numbered doubly linked list,
// as Reader keeps its dictionaries in one (record sets and results are built whole,
// see results.h). Nodes are allocated here; items are never freed here.
#pragma once

#include <cstdint>

#include "vellum/records.h"

namespace reader {

// An empty list.
inline ItemList emptyList() { return ItemList{nullptr, nullptr, nullptr, 0}; }

// Appends item; returns its node.
ItemListNode* listAppend(ItemList& list, void* item);
// Moves the node at from so that it lands at position to (both below count); the
// others shift. Allocates nothing. False when a position is out of range.
bool listMove(ItemList& list, uint32_t from, uint32_t to);
// The node at position, or null.
ItemListNode* listNodeAt(const ItemList& list, uint32_t position);
// Frees every node; the items stay with their owner.
void listClear(ItemList& list);

}  // namespace reader
