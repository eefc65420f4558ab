/*
 * Keeps the dictionaries Reader has opened. DictionaryList owns each one through an ItemList node,
 * finds one by id with a walk in priority order, and deletes every dictionary before clear() frees
 * the nodes.
 */
#include "reader/dictionary.h"

#include "reader/itemlist.h"

namespace Vellum {

void Dictionary::markClosed() {
  indexes.clear();
  sources.clear();
  indexById.clear();
  sourceById.clear();
  id = 0;
  state = kDictClosed;
}

DictionaryList::DictionaryList() : list_(reader::emptyList()) {}

DictionaryList::~DictionaryList() { clear(); }

void DictionaryList::append(std::unique_ptr<Dictionary> dictionary) {
  reader::listAppend(list_, dictionary.get());
  // Released only after listAppend returns, so if allocating the node throws, the unique_ptr still
  // frees the dictionary.
  dictionary.release();
}

ItemListNode* DictionaryList::findNode(int id) const {
  if (id == 0) return nullptr;
  for (ItemListNode* node = list_.first; node; node = node->next)
    if (at(node)->id == id) return node;
  return nullptr;
}

Dictionary* DictionaryList::find(int id) const {
  ItemListNode* node = findNode(id);
  return node ? at(node) : nullptr;
}

void DictionaryList::move(uint32_t from, uint32_t to) { reader::listMove(list_, from, to); }

void DictionaryList::clear() {
  for (ItemListNode* node = list_.first; node; node = node->next) delete at(node);
  reader::listClear(list_);
}

}  // namespace Vellum
