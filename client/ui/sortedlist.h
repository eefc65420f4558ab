// A list of keys kept in ascending order, ignoring letter case and following the
// language's alphabet, each with a pointer attached (the record a key came from).
//
// TSortedKeys is the list itself (no widget); TSortedListBox shows one. Keys that differ
// only in letter case count as the same key: add() keeps the first one and refuses the
// rest, and findExact() finds a key whatever its letter case.
//
// Order: the locale's collation with letter case ignored (QCollator, case-insensitive).
// The "C" locale has no alphabet of its own; English collation stands in for it, so a
// process started without LANG still sorts "ё" beside "е". Keys the collation cannot
// tell apart are ordered by their case-folded text, then by their code units, so the
// order is total and the same on every run.
#pragma once

#include <QAbstractListModel>
#include <QCollator>
#include <QListView>
#include <QLocale>
#include <QSet>
#include <QString>
#include <vector>

class TSortedKeys {
 public:
  struct TEntry {
    QString text;
    void* data = nullptr;  // not owned
  };

  explicit TSortedKeys(const QLocale& locale = QLocale());

  void setLocale(const QLocale& locale);
  QLocale locale() const { return collator.locale(); }

  // Puts text at its sorted place and returns that index, or -1 (nothing added) when an
  // entry equal to text ignoring letter case is already there.
  qsizetype add(const QString& text, void* data);
  // The index add(text, ...) would return, without adding.
  qsizetype position(const QString& text) const;
  // The entries of keys in one go: duplicates ignoring case after the first dropped,
  // the rest sorted. Faster than add() one by one for long lists.
  void assign(const std::vector<TEntry>& keys);
  void clear();

  // The index of the entry equal to text ignoring letter case, or -1.
  qsizetype findExact(const QString& text) const;

  qsizetype size() const { return qsizetype(entries.size()); }
  bool empty() const { return entries.empty(); }
  const TEntry& at(qsizetype i) const { return entries[size_t(i)]; }
  const QString& text(qsizetype i) const { return at(i).text; }
  void* data(qsizetype i) const { return at(i).data; }

  // The order of the list: true when a sorts before b.
  bool lessThan(const QString& a, const QString& b) const;

 private:
  struct TSlot {
    TEntry entry;
    QString folded;
  };
  bool slotLess(const TSlot& a, const TSlot& b) const;
  qsizetype lowerBound(const TSlot& s) const;

  QCollator collator;
  std::vector<TEntry> entries;
  std::vector<QString> foldedTexts;  // beside entries, index for index
  QSet<QString> foldedSet;           // the case-folded texts present
};

// The list model over a TSortedKeys: one row an entry, the key as its display text.
class TSortedKeysModel : public QAbstractListModel {
  Q_OBJECT
 public:
  explicit TSortedKeysModel(QObject* parent = nullptr);

  const TSortedKeys& keys() const { return list; }
  void setLocale(const QLocale& locale);
  qsizetype add(const QString& text, void* data);
  void assign(const std::vector<TSortedKeys::TEntry>& keys);
  void clear();

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  TSortedKeys list;
};

// A list box that keeps its keys sorted (single selection).
class TSortedListBox : public QListView {
  Q_OBJECT
 public:
  explicit TSortedListBox(QWidget* parent = nullptr);

  const TSortedKeys& keys() const { return keyModel->keys(); }
  void setLocale(const QLocale& locale) { keyModel->setLocale(locale); }

  // As TSortedKeys; the view follows.
  int addKey(const QString& text, void* data);
  void setKeys(const std::vector<TSortedKeys::TEntry>& keys);
  void clear();

  int count() const { return int(keys().size()); }
  QString text(int row) const { return keys().text(row); }
  void* data(int row) const { return keys().data(row); }
  int findExact(const QString& text) const { return int(keys().findExact(text)); }

  // The selected row (-1 for none) and its selection; a row out of range clears it.
  int currentRow() const;
  void setCurrentRow(int row);

  // Whole entries the visible area holds (at least 1).
  int pageSize() const;

 private:
  TSortedKeysModel* keyModel;
};
