/*
 * Keeps a settings tree as a list of sections, each with a list of items, where every distinct
 * name owns one entry whose vector holds that name's occurrences in order. Lookups go through
 * findName, which scans a list for the entry whose first occurrence has the name, and then through
 * occurrence, which picks occurrence n and treats a negative n as 0. Edits add nodes through
 * append, which extends an existing entry or adds a new entry at the end. They remove nodes
 * through removeOccurrence or by erasing a whole entry. Nodes are held by unique_ptr, so a node's
 * name and value keep their address while the vectors around them grow or shift.
 */
#include "treeconf/tree.h"

#include <cstring>

#include "treeconf/format.h"

namespace treeconf {

namespace {

// The list entry for a name, or null. A null name matches nothing.
template <typename List>
auto findName(List& list, const char* name) -> decltype(&list[0]) {
  // Return before a string_view is built, because a string_view made from a null pointer is
  // undefined.
  if (name == nullptr) return nullptr;
  std::string_view wanted(name);
  for (auto& entry : list) {
    // Every entry in a list is non-empty, so front() is valid, and string_view compares length and
    // bytes, so "d" does not find "D".
    if (entry.front()->name == wanted) return &entry;
  }
  return nullptr;
}

// Negative occurrence numbers address occurrence 0, so -1 and -5 both give index 0.
int occurrenceIndex(int n) { return n < 0 ? 0 : n; }

template <typename Entry>
auto occurrence(Entry* entry, int n) -> decltype(entry->front().get()) {
  if (entry == nullptr) return nullptr;
  size_t index = static_cast<size_t>(occurrenceIndex(n));
  // An index past the end gives null; with three occurrences, an n of 3 or 16777215 finds nothing.
  return index < entry->size() ? (*entry)[index].get() : nullptr;
}

// A new occurrence of name: after the last one when the name is in the list, else a
// new entry at the end.
SettingsNode& append(NameList& list, std::string_view name) {
  auto node = std::make_unique<SettingsNode>();
  node->name.assign(name.data(), name.size());
  // Take the reference before the unique_ptr moves into a vector; the node stays on the heap, so
  // the reference survives any reallocation of the vectors.
  SettingsNode& added = *node;
  for (auto& entry : list) {
    if (entry.front()->name == name) {
      entry.push_back(std::move(node));
      return added;
    }
  }
  // emplace_back returns the new empty entry, which takes the node as its occurrence 0, so no
  // entry is ever left empty.
  list.emplace_back().push_back(std::move(node));
  return added;
}

// Removes occurrence n of the entry at position pos. When occurrence 0 goes and others
// remain, the next one becomes the entry and moves to the end of the list.
int removeOccurrence(NameList& list, size_t pos, int n) {
  // Unlike lookups, removal does not treat a negative n as 0: it removes nothing and returns 0.
  if (n < 0) return 0;
  Occurrences& entry = list[pos];
  size_t index = static_cast<size_t>(n);
  if (index >= entry.size()) return 0;
  if (index > 0) {
    entry.erase(entry.begin() + static_cast<std::ptrdiff_t>(index));
    return 1;
  }
  // The entry is moved out before list.erase because erasing invalidates the reference; for
  // example, [A(a0,a1), B] with n 0 becomes [B, A(a1)], and an A holding only a0 disappears.
  Occurrences rest = std::move(entry);
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(pos));
  rest.erase(rest.begin());
  if (!rest.empty()) list.push_back(std::move(rest));
  return 1;
}

size_t positionOf(const NameList& list, const Occurrences* entry) {
  // entry must point into list, and the pointer difference is its position.
  return static_cast<size_t>(entry - list.data());
}

}  // namespace

void SettingsNode::setValue(const void* bytes, int count) {
  // Copy before freeing: the new bytes may be the old value (a value set from a pointer
  // this tree handed out).
  std::unique_ptr<char[]> copy;
  if (bytes != nullptr && count > 0) {
    // The extra byte holds a NUL that size does not count, so a value like "42" stored without a
    // NUL still reads as a terminated string.
    copy = std::make_unique<char[]>(static_cast<size_t>(count) + 1);
    std::memcpy(copy.get(), bytes, static_cast<size_t>(count));
    copy[static_cast<size_t>(count)] = '\0';
  } else {
    count = 0;
  }
  value = std::move(copy);
  size = count;
}

ValueBytes ValueBytes::text(const char* text) {
  if (text == nullptr) return ValueBytes(nullptr, 0);
  // The NUL is part of the stored bytes: "abc" gives size 4, and "" gives size 1, which is a value
  // holding only the NUL.
  return ValueBytes(text, static_cast<int>(std::strlen(text) + 1));
}

ValueBytes ValueBytes::number(int value) {
  ValueBytes v;
  // Digits of the magnitude, computed unsigned so that INT_MIN has one too.
  unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  // Ten digits cover the largest magnitude, 2147483648, and digits_ holds a '-', those ten digits
  // and the NUL.
  char reversed[10];
  int count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  int length = 0;
  // bytes_ stays null, so data() returns digits_; -305 gives reversed "503", digits "-305" and
  // size 5 counting the NUL.
  if (value < 0) v.digits_[length++] = '-';
  while (count > 0) v.digits_[length++] = reversed[--count];
  v.digits_[length] = '\0';
  v.size_ = length + 1;
  return v;
}

const SettingsNode* SettingsTree::findSection(const char* section, int n) const {
  return occurrence(findName(sections_, section), n);
}

SettingsNode* SettingsTree::findSection(const char* section, int n) {
  return occurrence(findName(sections_, section), n);
}

const SettingsNode* SettingsTree::findItem(const char* section, const char* item,
                                           Address at) const {
  // The section occurrence is chosen first and the item occurrence inside it second; if either is
  // missing the result is null.
  const SettingsNode* s = findSection(section, at.section);
  if (s == nullptr) return nullptr;
  return occurrence(findName(s->items, item), at.item);
}

int SettingsTree::sectionExists(const char* section, int n) const {
  return findSection(section, n) != nullptr;
}

int SettingsTree::itemExists(const char* section, const char* item, Address at) const {
  return findItem(section, item, at) != nullptr;
}

int SettingsTree::sectionCountSub(const char* section) const {
  const Occurrences* entry = findName(sections_, section);
  return entry ? static_cast<int>(entry->size()) : 0;
}

int SettingsTree::itemCount(const char* section) const {
  // Only section occurrence 0 counts, and each distinct item name counts once however often it
  // repeats.
  const SettingsNode* s = findSection(section, 0);
  return s ? static_cast<int>(s->items.size()) : 0;
}

int SettingsTree::itemCountSub(const char* section, const char* item) const {
  const SettingsNode* s = findSection(section, 0);
  if (s == nullptr) return 0;
  const Occurrences* entry = findName(s->items, item);
  return entry ? static_cast<int>(entry->size()) : 0;
}

const char* SettingsTree::nameAt(const char* section, int index) const {
  const SettingsNode* s = findSection(section, 0);
  // Indexes run over distinct names in order of first appearance, and a negative index gives null
  // rather than 0.
  if (s == nullptr || index < 0 || static_cast<size_t>(index) >= s->items.size()) return nullptr;
  return s->items[static_cast<size_t>(index)].front()->name.c_str();
}

const char* SettingsTree::valueAt(const char* section, int index) const {
  const SettingsNode* s = findSection(section, 0);
  if (s == nullptr || index < 0 || static_cast<size_t>(index) >= s->items.size()) return nullptr;
  return s->items[static_cast<size_t>(index)].front()->value.get();
}

const char* SettingsTree::value(const char* section, const char* item, Address at) const {
  const SettingsNode* node = findItem(section, item, at);
  return node ? node->value.get() : nullptr;
}

int SettingsTree::valueSize(const char* section, const char* item, Address at) const {
  const SettingsNode* node = findItem(section, item, at);
  return node ? node->size : 0;
}

int SettingsTree::getInt(const char* section, const char* item, Address at) const {
  const SettingsNode* node = findItem(section, item, at);
  // A missing item reads as kMissingInt and a present item without a value reads as 0, so a stored
  // "16777215" cannot be told from a missing item.
  if (node == nullptr) return kMissingInt;
  if (node->value == nullptr) return 0;
  // The value is NUL-terminated past its size, so the scan stops inside the buffer.
  const char* p = node->value.get();
  bool negative = false;
  // At most one sign is taken and the scan stops at the first non-digit: " 12" gives 0, "12abc"
  // gives 12 and "0x10" gives 0.
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  // Wraps around on overflow like a 32-bit register, without undefined behaviour.
  unsigned result = 0;
  while (*p >= '0' && *p <= '9') result = result * 10u + static_cast<unsigned>(*p++ - '0');
  // "2147483648" accumulates 2147483648u and reads back as INT_MIN, and "4294967297" wraps to 1.
  if (negative) result = 0u - result;
  return static_cast<int>(result);
}

SettingsNode& SettingsTree::appendSection(std::string_view name) { return append(sections_, name); }

SettingsNode& SettingsTree::appendItem(SettingsNode& section, std::string_view name) {
  return append(section.items, name);
}

bool SettingsTree::fits(const char* item, const ValueBytes& bytes) {
  return bytes.empty() ? itemFits(item, nullptr, 0) : itemFits(item, bytes.data(), bytes.size());
}

int SettingsTree::addSection(const char* section) {
  if (section == nullptr || !sectionNameFits(section)) return 0;
  // Returns the number the new occurrence gets, so the third "DICTIONARY" returns 2; a refused
  // name also returns 0.
  int before = sectionCountSub(section);
  appendSection(section);
  return before;
}

int SettingsTree::addData(const char* section, const char* item, const ValueBytes& bytes) {
  SettingsNode* s = findSection(section, 0);
  // Items are added only to section occurrence 0, and a missing section is not created, unlike the
  // set forms.
  if (s == nullptr || item == nullptr || !fits(item, bytes)) return 0;
  SettingsNode& added = appendItem(*s, item);
  if (!bytes.empty()) added.setValue(bytes.data(), bytes.size());
  return 1;
}

int SettingsTree::setData(const char* section, const char* item, const ValueBytes& bytes) {
  return setDataSubSection(section, item, bytes, 0);
}

int SettingsTree::setDataSubSection(const char* section, const char* item, const ValueBytes& bytes,
                                    int n) {
  // All checks run before any change, so a refused item never leaves a newly created section
  // behind.
  if (section == nullptr || item == nullptr || !fits(item, bytes)) return 0;
  SettingsNode* s;
  // An absent name creates a section whatever n is; a present name needs n to address an existing
  // occurrence, or the call returns 0.
  if (findName(sections_, section) == nullptr) {
    if (!sectionNameFits(section)) return 0;
    s = &appendSection(section);
  } else {
    s = findSection(section, n);
    if (s == nullptr) return 0;
  }
  Occurrences* entry = findName(s->items, item);
  // Occurrence 0 of the item is replaced in place, and a new item goes to the end of the section's
  // list.
  SettingsNode& node = entry ? *entry->front() : appendItem(*s, item);
  if (bytes.empty()) {
    node.setValue(nullptr, 0);
  } else {
    node.setValue(bytes.data(), bytes.size());
  }
  return 1;
}

int SettingsTree::setDataSubItem(const char* section, const char* item, const ValueBytes& bytes,
                                 int n) {
  if (section == nullptr || item == nullptr || !fits(item, bytes)) return 0;
  SettingsNode* s = findSection(section, 0);
  if (s == nullptr) {
    if (!sectionNameFits(section)) return 0;
    s = &appendSection(section);
  }
  SettingsNode* node = occurrence(findName(s->items, item), n);
  // A missing occurrence n appends at the end, so with one occurrence an n of 7 makes occurrence
  // 1.
  if (node == nullptr) node = &appendItem(*s, item);
  if (bytes.empty()) {
    node->setValue(nullptr, 0);
  } else {
    node->setValue(bytes.data(), bytes.size());
  }
  return 1;
}

int SettingsTree::deleteSection(const char* section) {
  const Occurrences* entry = findName(sections_, section);
  if (entry == nullptr) return 0;
  // Erasing the entry drops every occurrence, so a later add starts again at occurrence 0 at the
  // end of the list.
  sections_.erase(sections_.begin() + static_cast<std::ptrdiff_t>(positionOf(sections_, entry)));
  return 1;
}

int SettingsTree::deleteSectionSub(const char* section, int n) {
  const Occurrences* entry = findName(sections_, section);
  if (entry == nullptr) return 0;
  return removeOccurrence(sections_, positionOf(sections_, entry), n);
}

int SettingsTree::deleteItem(const char* section, const char* item) {
  SettingsNode* s = findSection(section, 0);
  if (s == nullptr) return 0;
  const Occurrences* entry = findName(s->items, item);
  if (entry == nullptr) return 0;
  s->items.erase(s->items.begin() + static_cast<std::ptrdiff_t>(positionOf(s->items, entry)));
  return 1;
}

int SettingsTree::deleteItemSubSection(const char* section, const char* item, int n) {
  SettingsNode* s = findSection(section, n);
  if (s == nullptr) return 0;
  const Occurrences* entry = findName(s->items, item);
  if (entry == nullptr) return 0;
  // n selects the section occurrence; inside it only item occurrence 0 is removed, and any
  // remaining occurrences move to the end of the item order.
  return removeOccurrence(s->items, positionOf(s->items, entry), 0);
}

int SettingsTree::deleteItemSubItem(const char* section, const char* item, int n) {
  SettingsNode* s = findSection(section, 0);
  if (s == nullptr) return 0;
  const Occurrences* entry = findName(s->items, item);
  if (entry == nullptr) return 0;
  return removeOccurrence(s->items, positionOf(s->items, entry), n);
}

void SettingsTree::setFileName(std::string name) {
  fileName_ = std::move(name);
  // The flag tells a set file name, even an empty one, apart from no name, which fileName()
  // reports as null.
  hasFileName_ = true;
}

void SettingsTree::clear() {
  sections_.clear();
  fileName_.clear();
  hasFileName_ = false;
}

}  // namespace treeconf
