// THintQueryBar: the hint window's footer in Stay mode. The query line, the keys that
// begin with it in a list that opens inside the window above the footer (the keyboard
// stays with the line: Up and Down choose, Enter takes the key), and the resize grip,
// whose mouse the window handles.
#pragma once

#include <QStringList>
#include <QWidget>

#include "glancer/placement.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;

class THintQueryBar : public QWidget {
  Q_OBJECT

 public:
  // The bar goes on parent; its list on window, over the text.
  THintQueryBar(QWidget* parent, QWidget* window);

  // The line's text set from outside: no typed signal (and the cursor stays when
  // the text is the same).
  void setText(const QString& text);
  QString text() const;
  // Fills the list, opens it and selects the key equal to typed (ignoring case), if
  // any.
  void showKeys(const QStringList& keys, const QString& typed);
  void setListOpen(bool open);
  // The footer's controls and the list where the window's layout puts them.
  void place(const placement::THintLayout& layout);
  // Rows of the list as tall as they are drawn (16 before the list has any).
  int rowHeight() const;
  void focusLine();

 signals:
  // The user changed the line (typing, or a key taken from the list).
  void typed(const QString& text);
  void escapePressed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool lineKey(int key);
  void takeListItem(int row);

  QWidget* window;
  bool busy = false;

 public:
  QComboBox* QueryCombo;
  QLineEdit* QueryEdit;
  QListView* QueryList;  // the combo box's drop-down list
  QLabel* ResizeImage;
};
