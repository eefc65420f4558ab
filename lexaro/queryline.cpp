#include "lexaro/queryline.h"

TQueryLine::TQueryLine(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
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
