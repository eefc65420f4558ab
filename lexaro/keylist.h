// The rules of the key list and the query line's history, without widgets: which
// entry the navigation keys select, which keys of a query the list shows and in what
// order, and how opening a key changes the history.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "client/ui/sortedlist.h"
#include "client/views.h"

namespace keylist {

enum class TMove { Up, Down, PageUp, PageDown };

// The move of a navigation key (Qt::Key_Up, Key_Down, Key_PageUp, Key_PageDown);
// nothing for any other key.
std::optional<TMove> moveForKey(int key);

// The selection after a navigation key, for a list of count entries of which page
// whole entries are visible: Up and Down move by one and stop at the ends; Page Up
// goes back a page, to the first entry when less than a page would remain above;
// Page Down goes on a page, to the last entry when less than a page would remain
// below. -1 for an empty list.
int navigate(TMove move, int current, int count, int page);

// What a key pressed in the query line or the key list does: Enter opens the selected
// key; Esc puts the whole application out of the way, and the line still gets the key;
// a navigation key selects Row (-1: the list is empty, the key is used up all the same);
// every other key is the query line's.
enum class TKeyEffect { None, Open, MinimizeAll, Select };
struct TKeyAction {
  TKeyEffect Effect = TKeyEffect::None;
  int Row = -1;
};
TKeyAction keyAction(int key, int current, int count, int page);

// index brought back into a list of count entries; -1 for an empty list.
int clampSelection(int index, int count);

// The keys of Reader's query set in Reader's order, each with its record attached (a
// pointer into the set), for the sorted key list, which keeps the first of keys that
// differ only in letter case. A null set gives none.
std::vector<TSortedKeys::TEntry> keyEntries(const TRecordSet* set);

// Opening key: a new key goes to the top, one already in the history (ignoring case)
// moves there, and one entry is cut from the end when the history has more than
// maxSize entries. True when the key was found below the top and moved: the query
// line then shows key. An empty key changes nothing.
bool recordKey(QStringList& history, const QString& key, int maxSize);

}  // namespace keylist
