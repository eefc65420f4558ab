/*
 * Builds the list's view of TOpenedDicts and passes each command on to it, keeping beside it a
 * vector of check results keyed by wrapper pointer. Open and CheckLast record one result per
 * opened dictionary. prune drops results whose wrapper is no longer in dicts_.Wrappers, and Close
 * and CloseAll drop theirs before the wrapper is freed, so a new wrapper at a reused address never
 * takes over an old result. Items and Item build each row from the wrapper, Reader's state and
 * that record.
 */
#include "client/dictlist.h"

#include <algorithm>
#include <cstring>

#include "client/dictclient.h"
#include "client/dictset.h"

namespace {

// A null table gives an empty list; a null name or value becomes an empty string, and the order is
// kept.
TNameValues copyOf(const TParams* p) {
  TNameValues out;
  if (!p) return out;
  for (int i = 0; i < p->Count(); ++i) {
    const char* n = p->NameAt(i);
    const char* v = p->ValueAt(i);
    out.emplace_back(n ? n : "", v ? v : "");
  }
  return out;
}

std::string valueOf(const TParams* p, const char* name) {
  const char* v = p ? p->Value(name) : nullptr;
  return v ? v : "";
}

}  // namespace

// The ok case adds nothing. The errno text is added only when Error is non-zero, giving for
// example "Not opened: /d/x.idx (unreadable: " followed by strerror's text and ")".
std::string notOpenedHint(const TDictListItem& item) {
  std::string out = "Not opened: " + item.FileName;
  switch (item.Check) {
    case IndexCheck::missing:
      out += " (no such file)";
      break;
    case IndexCheck::unreadable:
      out += " (unreadable";
      if (item.Error) out += std::string(": ") + std::strerror(item.Error);
      out += ")";
      break;
    case IndexCheck::notIndex:
      out += " (not an index file, or a damaged one)";
      break;
    case IndexCheck::ok:
      break;
  }
  return out;
}

const TDictList::TChecked* TDictList::checked(const TDictWrapper* w) const {
  for (const TChecked& c : checked_) {
    if (c.Wrapper == w) return &c;
  }
  return nullptr;
}

void TDictList::prune() {
  std::erase_if(checked_,
                [&](const TChecked& c) { return dicts_.Wrappers.IndexOf(c.Wrapper) < 0; });
}

bool TDictList::CheckLast() {
  const TDictWrapper* w = dicts_.WrapperAt(dicts_.Count() - 1);
  if (!w) return false;
  prune();
  // Any earlier record for the same wrapper is replaced, so checking it twice leaves one entry.
  std::erase_if(checked_, [&](const TChecked& c) { return c.Wrapper == w; });
  // A remote dictionary has no local file to examine and is recorded usable.
  if (w->Remote) {
    checked_.push_back({w, IndexCheck::ok, 0, true});
    return true;
  }
  int error = 0;
  IndexCheck check =
      w->FileName.empty() ? IndexCheck::missing : checkIndexFile(w->FileName, &error);
  // Both an id and a good file are needed. A good file without an id keeps Check ok, which is what
  // TDictListItem documents for that case.
  const bool usable = w->Id != 0 && check == IndexCheck::ok;
  checked_.push_back({w, check, error, usable});
  return usable;
}

int TDictList::Open(const std::string& file, int active) {
  // The id is returned even when the check finds the dictionary unusable; callers ask Usable for
  // that.
  int id = OpenDictionaryFile(dicts_, file, active);
  CheckLast();
  return id;
}

bool TDictList::Usable(int id) const {
  const TDictWrapper* w = dicts_.Find(id);
  if (!w) return false;
  const TChecked* c = checked(w);
  // A wrapper with no record, opened some other way and never checked, counts as usable when it
  // has an id.
  return c ? c->Usable : w->Id != 0;
}

TDictListItem TDictList::itemOf(const TDictWrapper* w) {
  TDictListItem item;
  item.Id = w->Id;
  item.FileName = w->FileName;
  item.Wanted = w->Active != 0;
  item.Active = dicts_.IsActiveDict(w->Id) > 0;
  if (const TChecked* c = checked(w)) {
    item.Usable = c->Usable;
    item.Check = c->Check;
    item.Error = c->Error;
  } else {
    item.Usable = w->Id != 0;
  }
  // The id in decimal is the caption unless a branch below replaces it; an empty IconText keeps
  // it.
  item.IconCaption = std::to_string(w->Id);
  TDictAddress address;
  if (w->Remote && ParseDictAddress(w->FileName, &address)) {
    // The server's description comes later, from a thread of the window's.
    item.IconCaption = item.Name = w->Description.empty() ? address.Database : w->Description;
    item.Hint = w->FileName;
  } else if (item.Usable) {
    const TParams* info = dicts_.GetDictInfo(w->Id);
    std::string icon = valueOf(info, "IconText");
    if (!icon.empty()) item.IconCaption = icon;
    item.Name = valueOf(info, "DictionaryName");
    item.Hint = valueOf(info, "DictionaryInfo");
  } else {
    // Name stays empty and the caption stays the id for a dictionary that is not usable.
    item.Hint = notOpenedHint(item);
  }
  return item;
}

bool TDictList::Item(int id, TDictListItem* out) {
  const TDictWrapper* w = dicts_.Find(id);
  if (!w || !out) return false;
  *out = itemOf(w);
  return true;
}

std::vector<TDictListItem> TDictList::Items() {
  prune();
  std::vector<TDictListItem> items;
  for (int i = 0; i < dicts_.Count(); ++i) items.push_back(itemOf(dicts_.WrapperAt(i)));
  return items;
}

bool TDictList::SetActive(int id, bool active) {
  if (!dicts_.Find(id)) return false;
  if (active) {
    dicts_.ActivateDict(id);
  } else {
    dicts_.DeactivateDict(id);
  }
  // It returns Reader's state after the call, not the state asked for.
  return dicts_.IsActiveDict(id) > 0;
}

bool TDictList::Toggle(int id) {
  if (!dicts_.Find(id)) return false;
  // Anything not reported active (0 or less) is activated.
  return SetActive(id, dicts_.IsActiveDict(id) <= 0);
}

int TDictList::Move(int id, TMove direction) {
  const TDictWrapper* w = dicts_.Find(id);
  if (!w) return -1;
  if (direction == TMove::up) {
    dicts_.IncreasePriority(id);
  } else {
    dicts_.DecreasePriority(id);
  }
  // The place is read after the move, from the wrappers' order.
  return dicts_.Wrappers.IndexOf(w);
}

bool TDictList::Close(int id) {
  const TDictWrapper* w = dicts_.Find(id);
  if (!w) return false;
  // The record goes before CloseDict frees the wrapper, while the pointer still matches.
  std::erase_if(checked_, [&](const TChecked& c) { return c.Wrapper == w; });
  return dicts_.CloseDict(id) != 0;
}

void TDictList::CloseAll() {
  checked_.clear();
  dicts_.CloseAll();
}

void TDictList::ApplySearchIndexes(bool fulltext) {
  if (fulltext) {
    // Index kind 2 is full text and 1 the ordinary entries. Each direction adds the wanted kind
    // before removing the other.
    dicts_.AddSearchIndexAll(2);
    dicts_.RemoveSearchIndexAll(1);
  } else {
    dicts_.RemoveSearchIndexAll(2);
    dicts_.AddSearchIndexAll(1);
  }
}

TDictInformation TDictList::Information(int id) {
  TDictInformation out;
  if (!dicts_.Find(id)) return out;
  out.Found = true;
  // The state is saved before activating, so a dictionary that was already active stays active
  // afterwards.
  const int wasActive = dicts_.IsActiveDict(id);
  dicts_.ActivateDict(id);
  out.FileName = dicts_.GetDictFileName(id);
  out.Info = copyOf(dicts_.GetDictInfo(id));
  out.Options = copyOf(dicts_.GetDictOptions(id));
  out.Statistics = copyOf(dicts_.GetDictStatistics(id));
  for (int i = 0; i < dicts_.GetIndexCount(id); ++i) {
    out.Indexes.push_back(copyOf(dicts_.GetIndexInfo(id, i)));
  }
  for (int i = 0; i < dicts_.GetSourceCount(id); ++i) {
    out.Sources.push_back(copyOf(dicts_.GetSourceInfo(id, i)));
  }
  if (wasActive <= 0) dicts_.DeactivateDict(id);
  return out;
}
