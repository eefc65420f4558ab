/*
 * Builds one item per history entry by index and keeps the check on the set in use after every
 * choice.
 */
#include "lexaro/setmenu.h"

#include <QAction>
#include <QActionGroup>
#include <utility>

TSetMenu::TSetMenu(const QStringList& history, std::function<QString()> inUse, QWidget* parent)
    : QMenu(parent), history_(history), inUse_(std::move(inUse)), group_(new QActionGroup(this)) {
  group_->setExclusive(true);
  // After any choice the check goes back to inUse_(), read after chosen's handlers have returned,
  // so it marks the set actually in use.
  connect(group_, &QActionGroup::triggered, this, [this](QAction* item) {
    const QString name = item->data().toString();
    if (name != inUse_()) emit chosen(name);
    check(inUse_());
  });
}

void TSetMenu::sync() {
  // Starts at the current item count: the history only grows, so the first actions().size()
  // entries already have items.
  for (qsizetype i = actions().size(); i < history_.size(); ++i) {
    QString caption = history_[i];
    // caption is a copy; doubling & shows it literally instead of as a mnemonic, while the data
    // keeps the real name.
    QAction* a = addAction(caption.replace('&', "&&"));
    a->setData(history_[i]);
    a->setCheckable(true);
    group_->addAction(a);
  }
}

void TSetMenu::check(const QString& name) {
  for (QAction* a : actions()) {
    if (a->data().toString() == name) a->setChecked(true);
  }
}
