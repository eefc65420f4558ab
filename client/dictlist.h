// TDictList: the opened dictionaries as both programs list them (Lexaro's dictionary
// bar, Glancer's dictionaries dialog), and the commands on them. Qt-free; a window
// redraws from Items() after each command.
//
// The list works on the program's TOpenedDicts (not owned; it must outlive the list)
// and keeps only what Reader cannot say: whether each dictionary was usable when it
// was opened. A dictionary is not usable when Reader gave it no id, or its file is
// missing, unreadable or no index file (checkIndexFile); Reader may still have given
// it an id, but it holds nothing. Such a dictionary stays in the list and in the set
// file, so that it opens again once its file is back.
//
// Ids are Reader's dictionary ids. A command for an id the list does not hold changes
// nothing and answers false (or an empty answer).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "client/indexcheck.h"
#include "client/openeddicts.h"

using TNameValues = std::vector<std::pair<std::string, std::string>>;

struct TDictListItem {
  int Id = 0;
  std::string FileName;  // as opened: an absolute path
  // Lexaro's button caption: IconText, or the id in decimal when there is none.
  std::string IconCaption;
  // Glancer's list caption: DictionaryName, empty when there is none.
  std::string Name;
  // DictionaryInfo; for a dictionary that is not usable, notOpenedHint(item): why it
  // is not open (a window may show its own translation instead, from Check and Error).
  std::string Hint;
  // Reader's answer (IsActiveDict non-zero): what a button shows pressed.
  bool Active = false;
  // The wrapper's Active (what the set file records; non-zero): what Glancer's list
  // shows checked. Equal to Active for every usable dictionary.
  bool Wanted = false;
  bool Usable = true;
  IndexCheck Check = IndexCheck::ok;  // why not usable (ok when Reader gave no id)
  int Error = 0;                      // errno of a failed open or read, else 0
};

// What the information dialog shows, copied out of Reader's tables.
struct TDictInformation {
  bool Found = false;  // false: no such id, everything empty
  std::string FileName;
  TNameValues Info, Options, Statistics;
  std::vector<TNameValues> Indexes, Sources;
};

// "Not opened: " and the file name, and the reason in English when known. A window
// shows its own translation where it has one.
std::string notOpenedHint(const TDictListItem& item);

class TDictList {
 public:
  explicit TDictList(TOpenedDicts& dicts) : dicts_(dicts) {}

  TOpenedDicts& Dicts() { return dicts_; }
  int Count() const { return dicts_.Count(); }

  // The opened dictionaries in the program's order.
  std::vector<TDictListItem> Items();
  // One item; false when id is not opened.
  bool Item(int id, TDictListItem* out);

  // Opens file as both programs do (OpenDictionaryFile: absolute path, the file's own
  // folder current during openDict) and checks it. Returns Reader's id, unchecked.
  int Open(const std::string& file, int active);
  // Checks the dictionary opened last, when something else opened it (the set's load
  // through client/dictset). Returns whether it is usable.
  bool CheckLast();
  bool Usable(int id) const;

  // Activates or deactivates; the new state (Reader's answer). False for an unknown id.
  bool SetActive(int id, bool active);
  // A click on a button or a check box: switches the state; the new state.
  bool Toggle(int id);

  // Up (Lexaro: left) is IncreasePriority, down (right) DecreasePriority: the
  // dictionary moves one place unless it is already first (last), and Reader is asked
  // in any case. Returns the dictionary's place after the move, -1 for an unknown id.
  enum class TMove { up, down };
  int Move(int id, TMove direction);

  // Closes one (Reader's closeDict, wrapper freed); false for an unknown id.
  bool Close(int id);
  void CloseAll();

  // The search indexes for the active dictionaries: full-text (2) instead of the
  // ordinary entries (1), or the other way round.
  void ApplySearchIndexes(bool fulltext);

  // What the information dialog shows. Reader describes a dictionary's indexes and
  // sources only while it is active, so an inactive one is activated for the reading
  // and deactivated again.
  TDictInformation Information(int id);

 private:
  struct TChecked {
    const TDictWrapper* Wrapper;
    IndexCheck Check;
    int Error;
    bool Usable;
  };
  const TChecked* checked(const TDictWrapper* w) const;
  TDictListItem itemOf(const TDictWrapper* w);
  void prune();
  TOpenedDicts& dicts_;
  std::vector<TChecked> checked_;
};
