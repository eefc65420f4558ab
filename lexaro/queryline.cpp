/*
 * Makes the query line an editable combo box whose drop-down list is the key history; in plain
 * mode the arrow is styled away and the list is not opened.
 */
#include "lexaro/queryline.h"

TQueryLine::TQueryLine(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  // The line holds what was typed: no completion from the history, which stays the
  // drop-down list.
  setCompleter(nullptr);
  setInsertPolicy(QComboBox::NoInsert);
  setMaxVisibleItems(12);
}

void TQueryLine::setPlain(bool plain) {
  plain_ = plain;
  setStyleSheet(plain ? "QComboBox::drop-down { width: 0px; border: none; }"
                        "QComboBox::down-arrow { image: none; }"
                      : QString());
}

void TQueryLine::showPopup() {
  if (plain_) return;
  emit popupOpening();
  QComboBox::showPopup();
}

QStringList TQueryLine::history() const {
  QStringList out;
  for (int i = 0; i < count(); ++i) out << itemText(i);
  return out;
}

void TQueryLine::setHistory(const QStringList& keys) {
  const QString text = currentText();
  // Signals are blocked while clearing, so refilling the items signals nothing. The typed text is
  // restored after the new items are added.
  blockSignals(true);
  clear();
  addItems(keys);
  setEditText(text);
  blockSignals(false);
}
