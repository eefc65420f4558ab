// TQueryLine: the main window's query line, a combo box whose drop-down list is the
// key history, or a plain edit line when the history is off. It never completes the
// typed text by itself.
#pragma once

#include <QComboBox>

class TQueryLine : public QComboBox {
  Q_OBJECT
 public:
  explicit TQueryLine(QWidget* parent = nullptr);
  void setPlain(bool plain);
  bool isPlain() const { return plain_; }
  void showPopup() override;
  // The key history, most recent first.
  QStringList history() const;
  // The history replaced; the line's text stays, and no change is signalled.
  void setHistory(const QStringList& keys);

 signals:
  void popupOpening();

 private:
  bool plain_ = false;
};
