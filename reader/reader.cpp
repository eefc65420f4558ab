/*
 * Implements Reader, the single instance behind the exports. It owns the index binding and the
 * dictionary list, opens indexes through the library, and copies each index's metadata into
 * NameValueTables. Queries and reads ask every open, active dictionary in priority order and build
 * the results from the records returned. The reusable members keys_, items_, sets_ and tails_ hold
 * state only within one call.
 */
#include "reader/reader.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "bindings/keyscandll.h"
#include "platform/files.h"
#include "reader/itemlist.h"
#include "reader/merge.h"
#include "reader/results.h"
#include "vellum/metadata.h"

namespace reader {
namespace {

namespace meta = Vellum::Metadata;

}  // namespace

// Created on first use and destroyed at program exit, when its destructor closes what is still
// open.
Reader& instance() {
  static Reader reader;
  return reader;
}

bool Reader::usable() const { return keyscan_ && keyscan_->IsValid(); }

Reader::~Reader() {
  // Exceptions from deinit are swallowed, since one leaving a destructor would end the program.
  try {
    deinit();
  } catch (...) {
  }
}

void Reader::closeAll() {
  const bool canClose = usable();
  for (Vellum::Dictionary* d : dictionaries_) {
    // Without a usable binding nothing is closed through the library, but the dictionary is still
    // marked closed, keeping its metadata while its id becomes 0.
    if (d->id != 0 && canClose) keyscan_->id_closeIndex(d->id);
    d->markClosed();
  }
}

int Reader::init(const char* keyscanName) {
  if (keyscan_) {
    // The indexes die with the old library; their dictionaries must not keep ids
    // the new instance will issue again.
    closeAll();
    keyscan_->Load(keyscanName);
  } else {
    keyscan_ = std::make_unique<Vellum::TKeyscanDll>(keyscanName);
  }
  // A failed load or an incomplete binding drops the binding altogether, so usable() stays false
  // until a later init succeeds.
  if (!keyscan_->IsValid()) {
    keyscan_.reset();
    return 0;
  }
  // setInt and setStr are optional and checked one by one; a missing one skips that setting
  // without failing init.
  if (keyscan_->setInt) keyscan_->setInt("Keyscan.fileMappingReader", 1);
  if (keyscan_->setStr) keyscan_->setStr("TError.logFile", "Keyscan.log");
  if (keyscan_->setInt) keyscan_->setInt("Keyscan.caseSensitiveSearch", 0);
  return 1;
}

int Reader::deinit() {
  closeAll();
  // Clearing the list deletes every dictionary, so tables returned by the info getters stop being
  // valid.
  dictionaries_.clear();
  if (!keyscan_) return 0;
  keyscan_.reset();
  return 1;
}

// --- dictionaries and metadata ---

int Reader::openDict(const char* fileName) {
  if (!fileName || platform::findFiles(fileName).empty()) return 0;
  auto dictionary = std::make_unique<Vellum::Dictionary>();
  if (usable()) {
    dictionary->id = keyscan_->openIndex(fileName);
    // Set to open and active (3) even when openIndex returns 0; queries and reads still skip it,
    // since they need a nonzero id.
    dictionary->state = Vellum::kDictOpen | Vellum::kDictActive;
    try {
      if (dictionary->id != 0) loadMetadata(*dictionary);
    } catch (...) {
      // The index is closed before the exception continues, because the unique_ptr frees the
      // dictionary without closing it.
      keyscan_->id_closeIndex(dictionary->id);
      throw;
    }
  }
  const int id = dictionary->id;
  dictionaries_.append(std::move(dictionary));
  return id;
}

void Reader::loadMetadata(Vellum::Dictionary& d) {
  const int id = d.id;
  auto readSection = [&](const std::string& prefix, Vellum::NameValueTable& table) {
    RecordsPtr records(keyscan_->id_readByPartialKey(id, prefix.c_str()));
    for (IndexRecord* r = records.get(); r; r = r->next) {
      // Only keys that start with prefix are kept. The part after prefix becomes the entry's name,
      // and a later record with the same name replaces the earlier value.
      if (!r->key || std::strncmp(r->key, prefix.data(), prefix.size()) != 0) continue;
      const std::string_view name(r->key + prefix.size());
      // Values are zero-terminated text: a record holding a zero byte ends there.
      const std::string_view text =
          r->text
              ? std::string_view(r->text, strnlen(r->text, r->length > 0 ? size_t(r->length) : 0))
              : "";
      // A null text or a length of 0 or below gives an empty view, which set stores as null.
      table.set(name, text);
    }
  };
  readSection(meta::key(meta::kInfo, {}), d.info);
  readSection(meta::key(meta::kOptions, {}), d.options);
  readSection(meta::key(meta::kStatistics, {}), d.statistics);

  auto readDescriptions = [&](std::string_view count, std::string_view section,
                              std::string_view idName,
                              std::vector<std::unique_ptr<Vellum::NameValueTable>>& out,
                              std::unordered_map<int, const Vellum::NameValueTable*>& byId) {
    // The count comes from the statistics entry and is capped at kMaxDescriptions; a count of 0 or
    // below loads no descriptions.
    int n = readCount(id, meta::key(meta::kStatistics, count).c_str());
    if (n > meta::kMaxDescriptions) n = meta::kMaxDescriptions;
    for (int i = 0; i < n; ++i) {
      auto table = std::make_unique<Vellum::NameValueTable>();
      const std::string number = std::to_string(i);
      // The ordinal is stored as the id first, so a section without an id entry is found by its
      // ordinal. readSection overwrites it when the section has one: description 2 whose section
      // sets the id to 7 is found as 7.
      table->set(idName, number);
      readSection(meta::key(section, number + "."), *table);
      byId.emplace(table->getInt(idName), table.get());  // the first of a number stays
      out.push_back(std::move(table));
    }
  };
  readDescriptions(meta::kIndexCount, meta::kIndexes, meta::kIndexId, d.indexes, d.indexById);
  readDescriptions(meta::kSourceCount, meta::kSources, meta::kSourceId, d.sources, d.sourceById);
}

int Reader::readCount(int id, const char* key) const {
  RecordsPtr records(keyscan_->id_readByKey(id, key));
  return records ? Vellum::decimalValue(records->text) : 0;
}

int Reader::closeDict(int id) {
  Vellum::Dictionary* d = dictionaries_.find(id);
  if (!d || !usable()) return 0;
  keyscan_->id_closeIndex(d->id);
  // markClosed sets the id to 0, so the old id no longer finds the dictionary, and a second
  // closeDict with it returns 0.
  d->markClosed();
  return 1;
}

const ::NameValueTable* Reader::getDictInfo(int id) const {
  Vellum::Dictionary* d = dictionaries_.find(id);
  return d ? &d->info : nullptr;
}

const ::NameValueTable* Reader::getDictOptions(int id) const {
  Vellum::Dictionary* d = dictionaries_.find(id);
  return d ? &d->options : nullptr;
}

const ::NameValueTable* Reader::getDictStatistics(int id) const {
  Vellum::Dictionary* d = dictionaries_.find(id);
  return d ? &d->statistics : nullptr;
}

int Reader::getIndexCount(int id) const {
  Vellum::Dictionary* d = dictionaries_.find(id);
  if (!d || !d->openAndActive() || !usable()) return 0;
  // Read again from the library rather than taken from d.indexes, so it is not capped at
  // kMaxDescriptions.
  return readCount(d->id, meta::key(meta::kStatistics, meta::kIndexCount).c_str());
}

int Reader::getSourceCount(int id) const {
  Vellum::Dictionary* d = dictionaries_.find(id);
  if (!d || !d->openAndActive() || !usable()) return 0;
  return readCount(d->id, meta::key(meta::kStatistics, meta::kSourceCount).c_str());
}

namespace {

const ::NameValueTable* findDescription(
    const std::unordered_map<int, const Vellum::NameValueTable*>& byId, int number) {
  auto found = byId.find(number);
  return found == byId.end() ? nullptr : found->second;
}

}  // namespace

const ::NameValueTable* Reader::getIndexInfo(int id, int number) const {
  Vellum::Dictionary* d = dictionaries_.find(id);
  return d ? findDescription(d->indexById, number) : nullptr;
}

const ::NameValueTable* Reader::getSourceInfo(int id, int number) const {
  Vellum::Dictionary* d = dictionaries_.find(id);
  return d ? findDescription(d->sourceById, number) : nullptr;
}

// --- activity and priority ---

int Reader::isActiveDict(int id) const {
  Vellum::Dictionary* d = dictionaries_.find(id);
  if (!d || !(d->state & Vellum::kDictOpen)) return -1;
  return (d->state & Vellum::kDictActive) ? 1 : 0;
}

int Reader::activateDict(int id) {
  Vellum::Dictionary* d = dictionaries_.find(id);
  if (!d) return 0;
  // Returns the new state: 3 for an open dictionary, 2 for one that is not open.
  d->state |= Vellum::kDictActive;
  return d->state;
}

int Reader::deactivateDict(int id) {
  Vellum::Dictionary* d = dictionaries_.find(id);
  if (!d) return 0;
  d->state &= ~Vellum::kDictActive;
  return d->state;
}

int Reader::getDictPriority(int id) const {
  ItemListNode* node = dictionaries_.findNode(id);
  return node ? node->position : -1;
}

int Reader::setDictPriority(int id, int position) {
  ItemListNode* node = dictionaries_.findNode(id);
  if (!node || position < 0 || uint32_t(position) >= dictionaries_.count()) return -1;
  const int old = node->position;
  // Returns 1 when already there, else the old position. For example, moving the dictionary at 3
  // to 0 returns 3, and those at 0 to 2 shift to 1 to 3.
  if (old == position) return 1;
  dictionaries_.move(uint32_t(old), uint32_t(position));
  return old;
}

int Reader::increaseDictPriority(int id) {
  ItemListNode* node = dictionaries_.findNode(id);
  if (!node) return 0;
  const int old = node->position;
  // Position 0 is consulted first, so increasing moves toward 0; a dictionary already first
  // returns 1.
  if (old == 0 || dictionaries_.count() < 2) return 1;
  dictionaries_.move(uint32_t(old), uint32_t(old - 1));
  return old;
}

int Reader::decreaseDictPriority(int id) {
  ItemListNode* node = dictionaries_.findNode(id);
  if (!node) return 0;
  const int old = node->position;
  if (uint32_t(old) + 1 >= dictionaries_.count()) return 1;
  dictionaries_.move(uint32_t(old), uint32_t(old + 1));
  return old;
}

// --- query and read ---

RecordSet* Reader::query(const char* prefix, int limit, bool limited) {
  if (!usable()) return nullptr;
  // keys_ and items_ are reused between calls; reset keeps the table's slots allocated.
  keys_.reset();
  items_.clear();
  try {
    for (const Vellum::Dictionary* d : dictionaries_) {
      if (!d->openAndActive() || d->id == 0) continue;
      // mergeKeys keeps the first record of each key, so a higher-priority dictionary hides the
      // same key in later ones.
      mergeKeys(limited ? keyscan_->id_queryByPartialKeyLimited(d->id, prefix, limit)
                        : keyscan_->id_queryByPartialKey(d->id, prefix),
                keys_, items_);
    }
    if (items_.empty()) return nullptr;
    RecordSet* set = buildRecordSet(0, items_);
    items_.clear();
    return set;
  } catch (...) {
    // Records not yet in a set are freed, then the exception goes on to the export's guard, which
    // returns null.
    for (IndexRecord* r : items_) freeIndexRecords(r);
    items_.clear();
    throw;
  }
}

ReadResult* Reader::read(const char* key) {
  if (!usable()) return nullptr;
  sets_.clear();
  items_.clear();
  try {
    for (const Vellum::Dictionary* d : dictionaries_) {
      if (!d->openAndActive() || d->id == 0) continue;
      RecordsPtr records(keyscan_->id_readByKey(d->id, key));
      if (!records) continue;
      groupBySource(std::move(records), items_, tails_);
      // The slot is added before the set is built, so a throwing push_back cannot leave a built
      // set owned by nothing.
      sets_.push_back(nullptr);
      sets_.back() = buildRecordSet(d->id, items_);
      items_.clear();
    }
    if (sets_.empty()) return nullptr;
    ReadResult* result = buildReadResult(sets_);
    sets_.clear();
    return result;
  } catch (...) {
    for (IndexRecord* r : items_) freeIndexRecords(r);
    items_.clear();
    for (RecordSet* set : sets_) destroyRecordSet(set);
    sets_.clear();
    throw;
  }
}

// --- search indexes ---

int Reader::addSearchIndex(int id, int number) {
  ItemListNode* node = dictionaries_.findNode(id);
  if (!node) return 0;
  Vellum::Dictionary* d = Vellum::DictionaryList::at(node);
  if ((d->state & Vellum::kDictOpen) && usable()) keyscan_->id_addSearchIndex(d->id, number);
  // Returns the priority position, which is also 0 for the first dictionary; the library is called
  // only for an open dictionary and a usable binding.
  return node->position;
}

int Reader::removeSearchIndex(int id, int number) {
  ItemListNode* node = dictionaries_.findNode(id);
  if (!node) return 0;
  Vellum::Dictionary* d = Vellum::DictionaryList::at(node);
  if ((d->state & Vellum::kDictOpen) && usable()) keyscan_->id_removeSearchIndex(d->id, number);
  return node->position;
}

int Reader::addSearchIndexAll(int number) {
  if (!usable()) return 0;
  for (const Vellum::Dictionary* d : dictionaries_) {
    // Inactive dictionaries are included, as long as they are open and have an id.
    if ((d->state & Vellum::kDictOpen) && d->id != 0) keyscan_->id_addSearchIndex(d->id, number);
  }
  return 0;
}

int Reader::removeSearchIndexAll(int number) {
  if (!usable()) return 0;
  for (const Vellum::Dictionary* d : dictionaries_) {
    if ((d->state & Vellum::kDictOpen) && d->id != 0) keyscan_->id_removeSearchIndex(d->id, number);
  }
  return 0;
}

}  // namespace reader
