// Dictionary and DictionaryList: an open index and the metadata Reader read from it,
// and all dictionaries in priority order (position 0 is consulted first).
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "reader/namevaluetable.h"
#include "vellum/records.h"

namespace Vellum {

enum DictState : int {
  kDictClosed = 0,
  kDictOpen = 1,    // bit 0
  kDictActive = 2,  // bit 1
};

struct Dictionary {
  NameValueTable info;
  NameValueTable options;
  NameValueTable statistics;
  std::vector<std::unique_ptr<NameValueTable>> indexes;  // in index order
  std::vector<std::unique_ptr<NameValueTable>> sources;  // in source order
  // The first description of each number ("IndexID", "SourceID" as an integer), made
  // when the descriptions are loaded, so that finding one takes no walk.
  std::unordered_map<int, const NameValueTable*> indexById;
  std::unordered_map<int, const NameValueTable*> sourceById;
  int state = kDictClosed;
  int id = 0;  // the index library's handle; 0 when closed or never opened

  bool openAndActive() const { return (state & (kDictOpen | kDictActive)) == 3; }
  // Forgets the index: frees the descriptions, id and state 0. Info, options and
  // statistics stay, since clients may still hold them.
  void markClosed();
};

// Owns its dictionaries. Entries are only appended and moved; they leave the list
// all at once in clear().
class DictionaryList {
 public:
  DictionaryList();
  ~DictionaryList();
  DictionaryList(const DictionaryList&) = delete;
  DictionaryList& operator=(const DictionaryList&) = delete;

  void append(std::unique_ptr<Dictionary> dictionary);
  // The node of the first dictionary with that id; id 0 names none.
  ItemListNode* findNode(int id) const;
  Dictionary* find(int id) const;
  // Moves the entry at from to position to (both below count()).
  void move(uint32_t from, uint32_t to);
  uint32_t count() const { return list_.count; }
  // In priority order.
  const ItemListNode* first() const { return list_.first; }
  static Dictionary* at(const ItemListNode* node) { return static_cast<Dictionary*>(node->item); }
  void clear();

  // The dictionaries in priority order, for a range-for.
  class Iterator {
   public:
    explicit Iterator(const ItemListNode* node) : node_(node) {}
    Dictionary* operator*() const { return at(node_); }
    Iterator& operator++() {
      node_ = node_->next;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return node_ != other.node_; }

   private:
    const ItemListNode* node_;
  };
  Iterator begin() const { return Iterator(list_.first); }
  Iterator end() const { return Iterator(nullptr); }

 private:
  ItemList list_;
};

}  // namespace Vellum
