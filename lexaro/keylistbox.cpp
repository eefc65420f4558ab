/*
 * A list model that puts head rows before the sorted keys, and a single-selection view over it.
 * Rows below head_.size() are head rows; the rest map into list_ after subtracting that count, and
 * key, shown, data and flags all follow this split. A row whose key is empty is neither enabled
 * nor selectable. The view refuses such rows as current and computes the page size that navigation
 * uses.
 */
#include "lexaro/keylistbox.h"

#include <QFont>
#include <algorithm>

TKeyListModel::TKeyListModel(QObject* parent) : QAbstractListModel(parent) {}

void TKeyListModel::setRows(std::vector<TKeyHeadRow> head,
                            const std::vector<TSortedKeys::TEntry>& keys) {
  beginResetModel();
  head_ = std::move(head);
  list_.assign(keys);
  endResetModel();
}

// The new rows go between the last head row and the first key, so every key row moves down by
// rows.size().
void TKeyListModel::addHead(const std::vector<TKeyHeadRow>& rows) {
  if (rows.empty()) return;
  const int at = int(head_.size());
  beginInsertRows(QModelIndex(), at, at + int(rows.size()) - 1);
  head_.insert(head_.end(), rows.begin(), rows.end());
  endInsertRows();
}

// A full reset is used because each key can land anywhere in the sorted list. Note rows are
// removed only when there were no keys before this call.
void TKeyListModel::addKeys(const std::vector<QString>& keys) {
  if (keys.empty()) return;
  beginResetModel();
  if (list_.empty()) {
    head_.erase(
        std::remove_if(head_.begin(), head_.end(),
                       [](const TKeyHeadRow& r) { return r.Kind == TKeyHeadRow::TKind::Note; }),
        head_.end());
  }
  for (const QString& k : keys) list_.add(k, nullptr);
  endResetModel();
}

// The position is offset by the head count: a key at position 2 below 3 head rows is row 5.
int TKeyListModel::findKey(const QString& key) const {
  const qsizetype i = list_.findExact(key);
  return i < 0 ? -1 : int(head_.size()) + int(i);
}

// Only this row's text changes, so dataChanged is enough and the selection survives.
void TKeyListModel::setShown(int headRow, const QString& text) {
  if (headRow < 0 || headRow >= int(head_.size())) return;
  head_[size_t(headRow)].Shown = text;
  emit dataChanged(index(headRow), index(headRow));
}

void TKeyListModel::clear() {
  if (head_.empty() && list_.empty()) return;
  beginResetModel();
  head_.clear();
  list_.clear();
  endResetModel();
}

QString TKeyListModel::key(int row) const {
  if (row < 0 || row >= count()) return {};
  if (row < int(head_.size())) return head_[size_t(row)].Key;
  return list_.text(row - int(head_.size()));
}

QString TKeyListModel::shown(int row) const {
  if (row >= 0 && row < int(head_.size())) return head_[size_t(row)].Shown;
  return key(row);
}

int TKeyListModel::firstSelectable() const {
  for (int i = 0; i < count(); ++i) {
    if (selectable(i)) return i;
  }
  return -1;
}

int TKeyListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : count();
}

// Form and suggestion rows are italic; notes and key rows use the view's font. KindRole gives -1
// for key rows.
QVariant TKeyListModel::data(const QModelIndex& index, int role) const {
  const int row = index.row();
  if (!index.isValid() || row >= count()) return {};
  const bool head = row < int(head_.size());
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
      return shown(row);
    case KindRole:
      return head ? int(head_[size_t(row)].Kind) : -1;
    case Qt::FontRole:
      if (head && head_[size_t(row)].Kind != TKeyHeadRow::TKind::Note) {
        QFont f;
        f.setItalic(true);
        return f;
      }
      return {};
    default:
      return {};
  }
}

// An empty key, as on a note, gives no flags, so the row shows as disabled and cannot be picked.
Qt::ItemFlags TKeyListModel::flags(const QModelIndex& index) const {
  if (!index.isValid() || !selectable(index.row())) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

TKeyListBox::TKeyListBox(QWidget* parent) : QListView(parent), model_(new TKeyListModel(this)) {
  setModel(model_);
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
}

int TKeyListBox::currentRow() const {
  const QModelIndex i = currentIndex();
  return i.isValid() ? i.row() : -1;
}

// A row that cannot be selected clears the current index instead of leaving the old one in place.
void TKeyListBox::setCurrentRow(int row) {
  if (row < 0 || row >= count() || !model_->selectable(row)) {
    setCurrentIndex(QModelIndex());
    return;
  }
  const QModelIndex i = model_->index(row);
  setCurrentIndex(i);
  scrollTo(i);
}

// Item sizes are uniform, so row 0's height stands for every row: a 200 px viewport with 18 px
// rows gives 11. With no rows the font height is used instead.
int TKeyListBox::pageSize() const {
  const int h = count() > 0 ? sizeHintForRow(0) : fontMetrics().height();
  return std::max(1, h > 0 ? viewport()->height() / h : 1);
}
