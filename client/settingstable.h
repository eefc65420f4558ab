// Settings as data: a program's settings are one struct and one table of rows
// {section, item, member, groups, cut}; writing the defaults, reading the tree and
// storing back are walks of that table in its order.
//
// Defaults. The struct's member initialisers are the defaults; a value only known at
// run time (the program's folder, the keyboard layout, the window's bounds) is set on
// the struct by the program before setDefaults. setDefaults writes the rows of the
// group kSettingDefault and nothing else, so a row without a default stays missing
// in a tree that holds only defaults.
//
// Reading. Loading a settings file replaces the whole tree, so a key the file lacks is
// missing and is read as Treeconf reads a missing key: an int as kTreeconfMissingInt
// (16777215), a text as "". A cut then applies (values above it become the cut); a
// missing int therefore reads as the cut where the row has one. A bool row is an int
// in the file read by its rule: kNonZero (missing reads as on) or kIsOne (exactly 1;
// missing reads as off); it is written as 0 or 1.
//
// Storing. store(tree, table, settings, groups) writes the rows that belong to any of
// the given groups; a row marked kSettingKeepMissing is left alone while its int value
// is kTreeconfMissingInt (a value the program never had, such as a locale id that was
// never chosen). A row marked kSettingWriteOnly is never read: it holds a value the
// program always writes the same (Lexaro's DictSetName).
#pragma once

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "client/conftree.h"
#include "vellum/treeconf.h"

struct TSettingKey {
  const char* Section;
  const char* Item;
};

// When a row is written. A row may be in several groups.
enum TSettingGroup : unsigned {
  kSettingDefault = 1u << 0,      // by setDefaults, before the settings file is read
  kSettingStart = 1u << 1,        // at start-up (the working directory, written back)
  kSettingSaved = 1u << 2,        // at every save of the settings (the window's state)
  kSettingOptions = 1u << 3,      // when the options dialog hands its edited copy back
  kSettingView = 1u << 4,         // when the user shows or hides a bar
  kSettingSet = 1u << 5,          // when a dictionary set is loaded or saved
  kSettingKeepMissing = 1u << 8,  // flag: not stored while the int is the missing value
  kSettingWriteOnly = 1u << 9,    // flag: never read; load keeps the struct's value
};
constexpr unsigned kSettingAllGroups =
    kSettingStart | kSettingSaved | kSettingOptions | kSettingView | kSettingSet;

enum class TBoolRule { kNonZero, kIsOne };

constexpr int kNoCut = INT_MAX;

// One row. Exactly one of Int, Bool and Text is set.
template <class S>
struct TSettingRow {
  TSettingKey Key;
  int S::*Int = nullptr;
  bool S::*Bool = nullptr;
  std::string S::*Text = nullptr;
  unsigned Groups = 0;
  int Cut = kNoCut;  // ints only
  TBoolRule Rule = TBoolRule::kNonZero;

  static TSettingRow IntRow(TSettingKey key, int S::*m, unsigned groups, int cut = kNoCut) {
    TSettingRow r{key};
    r.Int = m;
    r.Groups = groups;
    r.Cut = cut;
    return r;
  }
  static TSettingRow BoolRow(TSettingKey key, bool S::*m, TBoolRule rule, unsigned groups) {
    TSettingRow r{key};
    r.Bool = m;
    r.Rule = rule;
    r.Groups = groups;
    return r;
  }
  static TSettingRow TextRow(TSettingKey key, std::string S::*m, unsigned groups) {
    TSettingRow r{key};
    r.Text = m;
    r.Groups = groups;
    return r;
  }
};

template <class S>
using TSettingsTable = std::vector<TSettingRow<S>>;

namespace settingstable {

// The int a row reads from an int as the tree gave it (the cut applied).
inline int cutInt(int value, int cut) { return value > cut ? cut : value; }
inline bool readBool(int value, TBoolRule rule) {
  return rule == TBoolRule::kIsOne ? value == 1 : value != 0;
}
inline bool sameKey(TSettingKey a, TSettingKey b) {
  return std::strcmp(a.Section, b.Section) == 0 && std::strcmp(a.Item, b.Item) == 0;
}

template <class S>
void writeRow(const TConfTree& tree, const TSettingRow<S>& r, const S& s) {
  if (r.Int) {
    if ((r.Groups & kSettingKeepMissing) && s.*r.Int == kTreeconfMissingInt) return;
    tree.SetInt(r.Key.Section, r.Key.Item, s.*r.Int);
  } else if (r.Bool) {
    tree.SetInt(r.Key.Section, r.Key.Item, s.*r.Bool ? 1 : 0);
  } else if (r.Text) {
    tree.SetStr(r.Key.Section, r.Key.Item, s.*r.Text);
  }
}

template <class S>
void readRow(const TConfTree& tree, const TSettingRow<S>& r, S& s) {
  if (r.Groups & kSettingWriteOnly) return;
  if (r.Int) {
    s.*r.Int = cutInt(tree.GetInt(r.Key.Section, r.Key.Item), r.Cut);
  } else if (r.Bool) {
    s.*r.Bool = readBool(tree.GetInt(r.Key.Section, r.Key.Item), r.Rule);
  } else if (r.Text) {
    s.*r.Text = tree.Text(r.Key.Section, r.Key.Item);
  }
}

}  // namespace settingstable

// Writes the rows of kSettingDefault from s, in table order.
template <class S>
void setDefaults(const TConfTree& tree, const TSettingsTable<S>& table, const S& s) {
  for (const auto& r : table) {
    if (r.Groups & kSettingDefault) settingstable::writeRow(tree, r, s);
  }
}

// Reads every row into s (missing values and cuts as above).
template <class S>
void load(const TConfTree& tree, const TSettingsTable<S>& table, S& s) {
  for (const auto& r : table) settingstable::readRow(tree, r, s);
}

// Writes the rows that belong to any group of groups, in table order.
template <class S>
void store(const TConfTree& tree, const TSettingsTable<S>& table, const S& s,
           unsigned groups = kSettingAllGroups) {
  groups &= ~(kSettingKeepMissing | kSettingWriteOnly);
  for (const auto& r : table) {
    if (r.Groups & groups) settingstable::writeRow(tree, r, s);
  }
}

// Writes or reads the one row of key; false when the table has no such row.
template <class S>
bool storeItem(const TConfTree& tree, const TSettingsTable<S>& table, const S& s, TSettingKey key) {
  for (const auto& r : table) {
    if (!settingstable::sameKey(r.Key, key)) continue;
    settingstable::writeRow(tree, r, s);
    return true;
  }
  return false;
}
template <class S>
bool loadItem(const TConfTree& tree, const TSettingsTable<S>& table, S& s, TSettingKey key) {
  for (const auto& r : table) {
    if (!settingstable::sameKey(r.Key, key)) continue;
    settingstable::readRow(tree, r, s);
    return true;
  }
  return false;
}

// What every program's settings hold and the program shell uses. The programs'
// structs derive from it, and their tables name these members too.
struct TProgramSettings {
  std::string WorkDir;  // absolute, with a trailing '/'
  std::string ReaderDll = "Reader.dll";
  std::string KeyscanDll = "Keyscan.dll";
  std::string DictSetFile;
  // A folder of the user's that "Find dictionaries on this computer" also searches.
  std::string SourceFolder;
};

// The program shell's access to a program's settings struct and table, so that the
// shell need not know the struct. TTableSettings below is the one implementation.
class TSettingsPort {
 public:
  virtual ~TSettingsPort() = default;
  virtual void SetDefaults(const TConfTree& tree) = 0;
  virtual void Load(const TConfTree& tree) = 0;
  virtual void Store(const TConfTree& tree, unsigned groups) = 0;
  virtual TProgramSettings& Core() = 0;
};

// Binds a settings struct (not owned; it must outlive this) to its table.
template <class S>
class TTableSettings final : public TSettingsPort {
 public:
  TTableSettings(const TSettingsTable<S>& table, S& settings) : table_(table), s_(settings) {}
  void SetDefaults(const TConfTree& tree) override { ::setDefaults(tree, table_, s_); }
  void Load(const TConfTree& tree) override { ::load(tree, table_, s_); }
  void Store(const TConfTree& tree, unsigned groups) override { ::store(tree, table_, s_, groups); }
  TProgramSettings& Core() override { return s_; }

 private:
  const TSettingsTable<S>& table_;
  S& s_;
};
