/*
 * Keeps a doubly linked list of ItemListNodes through first, last, count and cursor, with each
 * node's position field rewritten after every change. Insert and Delete find their node with
 * NodeAt, relink it, then renumber from the point of change to the end. Move is a Delete followed
 * by an Insert. Pack and Clear free nodes in a single pass. Unlink keeps the cursor off a node
 * that is about to be freed.
 */
#include "client/wlist.h"

ItemListNode* TWList::NodeAt(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  // Walk from the nearer end.
  if (index < Count() / 2) {
    ItemListNode* n = first;
    while (index-- > 0) n = n->next;
    return n;
  }
  // In a list of 10, index 3 takes 3 steps from first and index 8 takes 1 step back from last.
  ItemListNode* n = last;
  for (int i = Count() - 1; i > index; --i) n = n->previous;
  return n;
}

void TWList::Renumber(ItemListNode* from, int position) {
  for (ItemListNode* n = from; n; n = n->next) n->position = position++;
}

int TWList::Add(void* element) { return Insert(element, Count()); }

int TWList::Insert(void* element, int index) {
  if (index < 0 || index > Count()) return 0;
  auto* node = new ItemListNode{element, index, nullptr, nullptr};
  ItemListNode* after = NodeAt(index);  // the node that will follow, null at the end
  node->next = after;
  // With no follower, the node goes after last. Inserting at index 3 into a list of 3 makes it the
  // new last, at position 3.
  node->previous = after ? after->previous : last;
  if (node->previous) {
    node->previous->next = node;
  } else {
    first = node;
  }
  if (after) {
    after->previous = node;
  } else {
    last = node;
  }
  ++count;
  // Renumbering starts at the follower with index+1. When appending, after is null, so nothing is
  // renumbered and the new node already holds index.
  Renumber(after, index + 1);
  return 1;
}

void TWList::Unlink(ItemListNode* node) {
  // The cursor moves to the successor before the node is freed. A following Next then returns the
  // node after that successor.
  if (cursor == node) cursor = node->next;
  if (node->previous) {
    node->previous->next = node->next;
  } else {
    first = node->next;
  }
  if (node->next) {
    node->next->previous = node->previous;
  } else {
    last = node->previous;
  }
  --count;
}

int TWList::Delete(int index) {
  ItemListNode* node = NodeAt(index);
  if (!node) return 0;
  ItemListNode* next = node->next;
  Unlink(node);
  delete node;
  // Renumbering starts from the old successor at the freed index: deleting 1 from [a,b,c] gives c
  // position 1.
  Renumber(next, index);
  return 1;
}

int TWList::Move(int from, int to) {
  if (from < 0 || from >= Count() || to < 0 || to >= Count()) return 0;
  // Both checks use the old Count(), so to is still valid after Delete. Moving 0 to 2 in [a,b,c]
  // gives [b,c], then inserting at 2 gives [b,c,a].
  void* element = At(from);
  Delete(from);
  return Insert(element, to);
}

int TWList::Clear() {
  ItemListNode* n = first;
  while (n) {
    ItemListNode* next = n->next;
    delete n;
    n = next;
  }
  // The cursor is cleared too, since it pointed into freed nodes.
  first = last = cursor = nullptr;
  count = 0;
  return 1;
}

void* TWList::First() {
  cursor = first;
  return cursor ? cursor->item : nullptr;
}

void* TWList::Next() {
  if (!cursor) return nullptr;
  cursor = cursor->next;
  return cursor ? cursor->item : nullptr;
}

int TWList::IndexOf(const void* element) const {
  int i = 0;
  for (const ItemListNode* n = first; n; n = n->next, ++i) {
    if (n->item == element) return i;
  }
  return -1;
}

int TWList::Pack() {
  int removed = 0;
  ItemListNode* n = first;
  while (n) {
    ItemListNode* next = n->next;
    if (!n->item) {
      Unlink(n);
      delete n;
      ++removed;
    }
    n = next;
  }
  // Positions are renumbered once, from the head, after all removals.
  if (removed) Renumber(first, 0);
  return removed;
}

void* TWList::At(int index) const {
  ItemListNode* n = NodeAt(index);
  return n ? n->item : nullptr;
}
