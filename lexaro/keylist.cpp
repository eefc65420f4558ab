/*
 * Pure rules behind the key list. They cover clamping a selection, turning navigation keys into
 * moves and moves into rows, turning a query's record set into list entries, and keeping the query
 * history most recent first. keyAction calls moveForKey and then navigate, and navigate always
 * ends in clampSelection.
 */
#include "lexaro/keylist.h"

#include <algorithm>

#include "client/ui/codepage.h"

namespace keylist {

int clampSelection(int index, int count) {
  if (count <= 0) return -1;
  return std::clamp(index, 0, count - 1);
}

std::optional<TMove> moveForKey(int key) {
  switch (key) {
    case Qt::Key_Up:
      return TMove::Up;
    case Qt::Key_Down:
      return TMove::Down;
    case Qt::Key_PageUp:
      return TMove::PageUp;
    case Qt::Key_PageDown:
      return TMove::PageDown;
    default:
      return std::nullopt;
  }
}

// Enter and Esc are checked before any navigation key; any other key gives the default action,
// None with Row -1.
TKeyAction keyAction(int key, int current, int count, int page) {
  if (key == Qt::Key_Return || key == Qt::Key_Enter) return {TKeyEffect::Open};
  if (key == Qt::Key_Escape) return {TKeyEffect::MinimizeAll};
  const std::optional<TMove> move = moveForKey(key);
  if (!move) return {};
  return {TKeyEffect::Select, navigate(*move, current, count, page)};
}

int navigate(TMove move, int current, int count, int page) {
  if (count <= 0) return -1;
  int i = current;
  switch (move) {
    case TMove::Up:
      i = std::max(current - 1, 0);
      break;
    case TMove::Down:
      i = std::min(current + 1, count - 1);
      break;
    // With page 10: from row 15 the step gives 5, which is below 10, so the row becomes 0; from
    // row 25 it becomes 15.
    case TMove::PageUp:
      i = current - page;
      if (i < page) i = 0;
      break;
    // With count 30 and page 10: from row 22 the step gives 32, and 32 + 10 > 30, so the row
    // becomes 29; from row 5 it becomes 15.
    case TMove::PageDown:
      i = current + page;
      if (i + page > count) i = count - 1;
      break;
  }
  return clampSelection(i, count);
}

// Null records and records without a key are skipped, so the result can be shorter than Count().
std::vector<TSortedKeys::TEntry> keyEntries(const TRecordSet* set) {
  std::vector<TSortedKeys::TEntry> out;
  if (!set) return out;
  out.reserve(set->Count());
  for (const IndexRecord* r : set->Items()) {
    if (r && r->key) out.push_back({fromCodePage(r->key), const_cast<IndexRecord*>(r)});
  }
  return out;
}

// Example with history [b, a] and maxSize 2: key "A" matches at 1 and the stored "a" moves to the
// top, giving [a, b] and true; key "c" is prepended, giving [c, b, a], then one entry is cut to
// leave [c, b] and false.
bool recordKey(QStringList& history, const QString& key, int maxSize) {
  if (key.isEmpty()) return false;
  int at = -1;
  for (int i = 0; i < history.size(); ++i) {
    if (history[i].compare(key, Qt::CaseInsensitive) == 0) {
      at = i;
      break;
    }
  }
  bool moved = false;
  if (at < 0) {
    history.prepend(key);
  } else if (at > 0) {
    history.move(at, 0);
    moved = true;
  }
  if (history.size() > maxSize) history.removeLast();
  return moved;
}

}  // namespace keylist
