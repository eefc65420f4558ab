// The in-memory settings tree: sections holding items, both addressed by name and by
// occurrence number when a name repeats.
//
// Each list (the sections of a tree, the items of one section) keeps one entry per
// distinct name, in the order the names first appeared; further occurrences of a name
// hang off that entry in order. Names are byte strings compared by length and bytes.
//
// Every text argument is a NUL-terminated byte string; a null name names nothing, so
// queries with it find nothing and edits with it change nothing and return 0.
//
// Pointers handed out (names, values, the file name) point into the tree and stay
// valid until that node's value is replaced, the node is removed, or the tree is
// cleared or loaded again.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace treeconf {

// The value missing items read as from getInt.
inline constexpr int kMissingInt = 0xFFFFFF;

struct SettingsNode;

// All occurrences of one name, occurrence 0 first. Never empty inside a list.
using Occurrences = std::vector<std::unique_ptr<SettingsNode>>;
using NameList = std::vector<Occurrences>;

// A section or an item.
struct SettingsNode {
  std::string name;
  NameList items;  // sections only
  // Items only: the value bytes followed by one NUL that size does not count, or null
  // when the item has no value (size 0).
  std::unique_ptr<char[]> value;
  int size = 0;

  void setValue(const void* bytes, int count);
};

// Bytes to store as a value: a borrowed buffer, or the decimal text of an integer.
class ValueBytes {
 public:
  ValueBytes(const void* bytes, int size) : bytes_(static_cast<const char*>(bytes)), size_(size) {}
  // The text with its NUL (length plus 1); null stays null (no value).
  static ValueBytes text(const char* text);
  // Decimal digits, '-' for a negative number, then the NUL.
  static ValueBytes number(int value);

  const char* data() const { return bytes_ ? bytes_ : digits_; }
  int size() const { return size_; }
  // Null bytes or a size of 0 or less store no value.
  bool empty() const { return size_ <= 0 || (bytes_ == nullptr && digits_[0] == 0); }

 private:
  ValueBytes() = default;
  const char* bytes_ = nullptr;
  int size_ = 0;
  char digits_[12] = {};
};

// Which occurrence of the section and of the item an operation addresses. Negative
// numbers address occurrence 0.
struct Address {
  int section = 0;
  int item = 0;
};

class SettingsTree {
 public:
  // Queries.
  int sectionExists(const char* section, int n) const;
  int itemExists(const char* section, const char* item, Address at) const;
  int sectionCount() const { return static_cast<int>(sections_.size()); }
  int sectionCountSub(const char* section) const;
  int itemCount(const char* section) const;
  int itemCountSub(const char* section, const char* item) const;
  const char* nameAt(const char* section, int index) const;
  const char* valueAt(const char* section, int index) const;
  const char* value(const char* section, const char* item, Address at) const;
  int valueSize(const char* section, const char* item, Address at) const;
  int getInt(const char* section, const char* item, Address at) const;

  // Edits. A name or value that a save could not write back as it is (see format.h)
  // is refused: the edit returns 0 and changes nothing.
  int addSection(const char* section);
  int addData(const char* section, const char* item, const ValueBytes& bytes);
  int setData(const char* section, const char* item, const ValueBytes& bytes);
  int setDataSubSection(const char* section, const char* item, const ValueBytes& bytes, int n);
  int setDataSubItem(const char* section, const char* item, const ValueBytes& bytes, int n);
  int deleteSection(const char* section);
  int deleteSectionSub(const char* section, int n);
  int deleteItem(const char* section, const char* item);
  int deleteItemSubSection(const char* section, const char* item, int n);
  int deleteItemSubItem(const char* section, const char* item, int n);

  const NameList& sections() const { return sections_; }
  // For building a tree in bulk (the reader); the invariants above are the caller's.
  NameList& sectionList() { return sections_; }

  // The file the tree was last loaded from; null when none.
  const char* fileName() const { return hasFileName_ ? fileName_.c_str() : nullptr; }
  void setFileName(std::string name);

  // Frees every section and forgets the file name.
  void clear();
  // Takes over the sections of other; the file name stays.
  void replaceSections(SettingsTree&& other) { sections_ = std::move(other.sections_); }

 private:
  // Appends a new occurrence of a section, or of an item to a section, and returns it.
  SettingsNode& appendSection(std::string_view name);
  static SettingsNode& appendItem(SettingsNode& section, std::string_view name);
  static bool fits(const char* item, const ValueBytes& bytes);
  const SettingsNode* findSection(const char* section, int n) const;
  SettingsNode* findSection(const char* section, int n);
  const SettingsNode* findItem(const char* section, const char* item, Address at) const;

  NameList sections_;
  std::string fileName_;
  bool hasFileName_ = false;
};

}  // namespace treeconf
