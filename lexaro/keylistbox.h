// The main window's key list: a few head rows (a line that says something, a
// dictionary form, a spelling suggestion) above the sorted keys of the query. A row
// that says something is disabled and cannot be selected; such rows come first. A form
// or a suggestion opens its key like any key row.
#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <vector>

#include "client/ui/sortedlist.h"

struct TKeyHeadRow {
  enum class TKind { Note, Form, Suggestion };
  TKind Kind = TKind::Note;
  QString Shown;  // the row's text
  QString Key;    // the key it opens; empty for a note
};

class TKeyListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  // The kind of a row (TKeyHeadRow::TKind as int, -1 for a key row).
  static constexpr int KindRole = Qt::UserRole + 1;

  explicit TKeyListModel(QObject* parent = nullptr);

  const TSortedKeys& keys() const { return list_; }
  const std::vector<TKeyHeadRow>& head() const { return head_; }
  void setRows(std::vector<TKeyHeadRow> head, const std::vector<TSortedKeys::TEntry>& keys);
  void addHead(const std::vector<TKeyHeadRow>& rows);
  // Keys that came later (a server's), each at its sorted place, a key already there
  // (letter case aside) once. When they are the first keys, the note that there were
  // none goes.
  void addKeys(const std::vector<QString>& keys);
  // The row of key (letter case ignored) among the keys; -1 when it is not there.
  int findKey(const QString& key) const;
  void setShown(int headRow, const QString& text);
  void clear();

  int count() const { return int(head_.size() + size_t(list_.size())); }
  QString key(int row) const;
  QString shown(int row) const;
  bool selectable(int row) const { return !key(row).isEmpty(); }
  // The first row that can be selected; -1 for none.
  int firstSelectable() const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  std::vector<TKeyHeadRow> head_;
  TSortedKeys list_;
};

class TKeyListBox : public QListView {
  Q_OBJECT
 public:
  explicit TKeyListBox(QWidget* parent = nullptr);

  TKeyListModel& rows() { return *model_; }
  const TSortedKeys& keys() const { return model_->keys(); }
  int headCount() const { return int(model_->head().size()); }

  // The keys alone, below no head rows.
  void setKeys(const std::vector<TSortedKeys::TEntry>& keys) { model_->setRows({}, keys); }
  void clear() { model_->clear(); }

  int count() const { return model_->count(); }
  // The key a row opens (empty for a note); what it shows.
  QString text(int row) const { return model_->key(row); }
  QString shown(int row) const { return model_->shown(row); }
  int firstSelectable() const { return model_->firstSelectable(); }

  // The selected row (-1 for none); a row out of range or not selectable clears it.
  int currentRow() const;
  void setCurrentRow(int row);
  // Whole entries the visible area holds (at least 1).
  int pageSize() const;

 private:
  TKeyListModel* model_;
};
