/*
 * Keeps keys sorted in the locale's collation order, with at most one entry per case-folded text,
 * and shows them in a list view. TSortedKeys keeps entries and foldedTexts index for index, while
 * foldedSet answers whether a folded text is already present. The order is a case-insensitive
 * collation, with ties broken first by folded text and then by the raw text, so distinct texts
 * always have a fixed order. TSortedKeysModel wraps the list for Qt's model/view and asks for the
 * row before inserting, so the view is told exactly where the row goes. TSortedListBox is the
 * single-selection view over that model.
 */
#include "client/ui/sortedlist.h"

#include <algorithm>
#include <numeric>

namespace {

QLocale collationLocale(const QLocale& locale) {
  // The C locale collates as English (United States).
  return locale.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates)
                                         : locale;
}

}  // namespace

TSortedKeys::TSortedKeys(const QLocale& locale) { setLocale(locale); }

void TSortedKeys::setLocale(const QLocale& locale) {
  collator = QCollator(collationLocale(locale));
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  collator.setNumericMode(false);
  collator.setIgnorePunctuation(false);
  // Everything is re-sorted under the new collator, and each entry keeps its data pointer.
  std::vector<TEntry> old;
  old.swap(entries);
  assign(old);
}

bool TSortedKeys::slotLess(const TSlot& a, const TSlot& b) const {
  const int c = collator.compare(a.entry.text, b.entry.text);
  if (c != 0) return c < 0;
  const int f = a.folded.compare(b.folded);
  if (f != 0) return f < 0;
  return a.entry.text < b.entry.text;
}

bool TSortedKeys::lessThan(const QString& a, const QString& b) const {
  // The data pointers play no part in the comparison, so none are given.
  return slotLess({{a, nullptr}, a.toCaseFolded()}, {{b, nullptr}, b.toCaseFolded()});
}

qsizetype TSortedKeys::lowerBound(const TSlot& s) const {
  qsizetype lo = 0, hi = size();
  while (lo < hi) {
    const qsizetype mid = lo + (hi - lo) / 2;
    // Binary search for the first slot not less than s, which is where s would be inserted.
    if (slotLess({entries[size_t(mid)], foldedTexts[size_t(mid)]}, s))
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

qsizetype TSortedKeys::position(const QString& text) const {
  TSlot s{{text, nullptr}, text.toCaseFolded()};
  // -1 for a text whose folded form is already present, such as "apple" when "Apple" exists.
  return foldedSet.contains(s.folded) ? -1 : lowerBound(s);
}

qsizetype TSortedKeys::add(const QString& text, void* data) {
  TSlot s{{text, data}, text.toCaseFolded()};
  // add and position agree: both refuse a duplicate folded text and otherwise use lowerBound on
  // the same list.
  if (foldedSet.contains(s.folded)) return -1;
  const qsizetype at = lowerBound(s);
  entries.insert(entries.begin() + at, s.entry);
  foldedTexts.insert(foldedTexts.begin() + at, s.folded);
  foldedSet.insert(s.folded);
  return at;
}

void TSortedKeys::assign(const std::vector<TEntry>& keys) {
  entries.clear();
  foldedTexts.clear();
  foldedSet.clear();
  std::vector<TSlot> pending;
  pending.reserve(keys.size());
  for (const TEntry& e : keys) {
    QString folded = e.text.toCaseFolded();
    // The first of the texts that fold alike wins: for "Apple" then "apple", only "Apple" is kept,
    // with its data.
    if (foldedSet.contains(folded)) continue;
    foldedSet.insert(folded);
    pending.push_back({e, std::move(folded)});
  }
  // Collation keys once per entry rather than once per comparison.
  std::vector<QCollatorSortKey> sortKeys;
  sortKeys.reserve(pending.size());
  // A collation key is made once per entry rather than once per comparison.
  for (const TSlot& s : pending) sortKeys.push_back(collator.sortKey(s.entry.text));
  std::vector<size_t> order(pending.size());
  std::iota(order.begin(), order.end(), size_t(0));
  // The tie-breaks are the same as in slotLess, so a later add inserts consistently with the order
  // built here.
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const int c = sortKeys[a].compare(sortKeys[b]);
    if (c != 0) return c < 0;
    const int f = pending[a].folded.compare(pending[b].folded);
    if (f != 0) return f < 0;
    return pending[a].entry.text < pending[b].entry.text;
  });
  entries.reserve(pending.size());
  foldedTexts.reserve(pending.size());
  for (size_t i : order) {
    entries.push_back(std::move(pending[i].entry));
    foldedTexts.push_back(std::move(pending[i].folded));
  }
}

void TSortedKeys::clear() {
  entries.clear();
  foldedTexts.clear();
  foldedSet.clear();
}

qsizetype TSortedKeys::findExact(const QString& text) const {
  TSlot s{{text, nullptr}, text.toCaseFolded()};
  if (!foldedSet.contains(s.folded)) return -1;
  // The entry with this folded text sits where the collation puts text, give or take
  // the neighbours the collation cannot tell from it.
  const qsizetype at = lowerBound(s);
  // The entry can only sit among the neighbours that collate equal to text, searched from
  // lowerBound upward and then downward.
  for (qsizetype i = at; i < size() && collator.compare(entries[size_t(i)].text, text) == 0; ++i)
    if (foldedTexts[size_t(i)] == s.folded) return i;
  for (qsizetype i = at - 1; i >= 0 && collator.compare(entries[size_t(i)].text, text) == 0; --i)
    if (foldedTexts[size_t(i)] == s.folded) return i;
  // A full scan is the last resort, for when no equally collating neighbour holds the folded text.
  for (qsizetype i = 0; i < size(); ++i)
    if (foldedTexts[size_t(i)] == s.folded) return i;
  return -1;
}

TSortedKeysModel::TSortedKeysModel(QObject* parent) : QAbstractListModel(parent) {}

void TSortedKeysModel::setLocale(const QLocale& locale) {
  beginResetModel();
  list.setLocale(locale);
  endResetModel();
}

qsizetype TSortedKeysModel::add(const QString& text, void* data) {
  // The row is computed before the insert because beginInsertRows must come first; -1 (a
  // duplicate) changes nothing.
  const qsizetype row = list.position(text);
  if (row < 0) return -1;
  beginInsertRows(QModelIndex(), int(row), int(row));
  list.add(text, data);
  endInsertRows();
  return row;
}

void TSortedKeysModel::assign(const std::vector<TSortedKeys::TEntry>& keys) {
  beginResetModel();
  list.assign(keys);
  endResetModel();
}

void TSortedKeysModel::clear() {
  // An empty list is left alone, so views are not reset for nothing.
  if (list.empty()) return;
  beginResetModel();
  list.clear();
  endResetModel();
}

int TSortedKeysModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(list.size());
}

QVariant TSortedKeysModel::data(const QModelIndex& index, int role) const {
  // A row past the end, which a stale index could carry, gives an empty value.
  if (!index.isValid() || index.row() >= list.size()) return {};
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return list.text(index.row());
  return {};
}

TSortedListBox::TSortedListBox(QWidget* parent)
    : QListView(parent), keyModel(new TSortedKeysModel(this)) {
  setModel(keyModel);
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
}

int TSortedListBox::addKey(const QString& text, void* data) {
  return int(keyModel->add(text, data));
}

void TSortedListBox::setKeys(const std::vector<TSortedKeys::TEntry>& keys) {
  keyModel->assign(keys);
}

void TSortedListBox::clear() { keyModel->clear(); }

int TSortedListBox::currentRow() const {
  const QModelIndex i = currentIndex();
  return i.isValid() ? i.row() : -1;
}

void TSortedListBox::setCurrentRow(int row) {
  if (row < 0 || row >= count()) {
    setCurrentIndex(QModelIndex());
    return;
  }
  const QModelIndex i = keyModel->index(row);
  setCurrentIndex(i);
  scrollTo(i);
}

int TSortedListBox::pageSize() const {
  // Rows are uniform, so row 0 gives the height of every row; an empty list uses the font's line
  // height. Example: a viewport 200 high with rows of 20 gives 10, and the result is never below
  // 1.
  const int h = count() > 0 ? sizeHintForRow(0) : fontMetrics().height();
  return std::max(1, h > 0 ? viewport()->height() / h : 1);
}
