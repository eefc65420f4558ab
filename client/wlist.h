// TWList: an ordered list of pointers with the layout of Reader's ItemList, so that
// the lists inside Reader's record sets and results can be read in place as TWLists.
//
// The list owns its nodes, never the elements. Positions are 0-based; every node's
// position field is kept up to date. A TWList that the program constructs allocates
// and frees its own nodes; one that lives inside a Reader structure is only read
// (Count, At, IndexOf, Items) and never changed: Reader frees it.
#pragma once

#include <cstddef>
#include <type_traits>

#include "vellum/records.h"

class TWList : public ItemList {
 public:
  TWList() : ItemList{nullptr, nullptr, nullptr, 0} {}
  ~TWList() { Clear(); }
  TWList(const TWList&) = delete;
  TWList& operator=(const TWList&) = delete;

  int Count() const { return static_cast<int>(count); }
  // Appends at the end. 1.
  int Add(void* element);
  // Inserts so that element gets position index; index Count() appends. 0 and no
  // change when index is negative or above Count(), else 1.
  int Insert(void* element, int index);
  // Removes the node at index (not the element); a cursor on it moves to the next
  // node. 0 when index is outside the list, else 1.
  int Delete(int index);
  int Remove(void* element) { return Delete(IndexOf(element)); }
  // The element at from is deleted and inserted again at to. 0 (no change) when
  // either position is outside the list, else 1.
  int Move(int from, int to);
  // Deletes every node. 1.
  int Clear();
  // First element, cursor set there; null when empty.
  void* First();
  // Moves the cursor on and returns that element; null at the end, when empty or
  // before the first First().
  void* Next();
  // Position of the first node holding element, or -1.
  int IndexOf(const void* element) const;
  // Deletes every node whose element is null; returns how many went.
  int Pack();
  // Element at index; null outside the list.
  void* At(int index) const;

  // Walks the elements in order without touching the cursor, which keeps Reader's
  // lists untouched: for (auto* r : list.Items<IndexRecord>()) ...
  template <typename T>
  class Range {
   public:
    class iterator {
     public:
      explicit iterator(const ItemListNode* n) : n_(n) {}
      T* operator*() const { return static_cast<T*>(n_->item); }
      iterator& operator++() {
        n_ = n_->next;
        return *this;
      }
      bool operator!=(const iterator& o) const { return n_ != o.n_; }

     private:
      const ItemListNode* n_;
    };
    explicit Range(const ItemListNode* first) : first_(first) {}
    iterator begin() const { return iterator(first_); }
    iterator end() const { return iterator(nullptr); }

   private:
    const ItemListNode* first_;
  };
  template <typename T>
  Range<T> Items() const {
    return Range<T>(first);
  }

 private:
  ItemListNode* NodeAt(int index) const;
  void Renumber(ItemListNode* from, int position);
  void Unlink(ItemListNode* node);
};

static_assert(sizeof(TWList) == sizeof(ItemList) && std::is_standard_layout_v<TWList>,
              "TWList must read Reader's ItemList in place");
