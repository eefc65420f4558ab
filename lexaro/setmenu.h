// The menu of dictionary sets under the Load dictionary set button: one checkable item
// per set of the history, in its order, the set in use checked. It shows the history
// and reports the set chosen; the main window loads it.
#pragma once

#include <QMenu>
#include <QStringList>
#include <functional>

class QActionGroup;

class TSetMenu : public QMenu {
  Q_OBJECT
 public:
  // history: the sets to list, which only grows; inUse: the set in use.
  TSetMenu(const QStringList& history, std::function<QString()> inUse, QWidget* parent);

  // An item for each set the history gained.
  void sync();
  // sync, with the item of the set name checked.
  void sync(const QString& name) {
    sync();
    check(name);
  }

 signals:
  // An item other than the set in use was chosen. The set in use is checked again
  // after it (the old one when what was chosen could not be loaded).
  void chosen(const QString& name);

 private:
  void check(const QString& name);

  const QStringList& history_;
  std::function<QString()> inUse_;
  QActionGroup* group_;
};
