// TDictForm: which dictionaries Glancer consults and in which order. The list shows
// the opened dictionaries in priority order, checked when active; adding, checking,
// removing and moving go to Reader at once and the hint window looks its word up
// again. Item i and the i-th opened dictionary always describe the same dictionary.
#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;
class THintForm;

class TDictForm : public QDialog {
  Q_OBJECT

 public:
  explicit TDictForm(THintForm* hint, QWidget* parent = nullptr);

  // Filled and emptied by the hint window, shown or not.
  void Clear();
  void AddItem(const QString& caption, int id, bool checked);
  int ItemId(int row) const;

  void Add();
  void ApplyChecks();
  void Remove();
  void Up();
  void Down();

  QListWidget* DictList;
  QPushButton* AddButton;
  QPushButton* UpButton;
  QPushButton* DownButton;
  QPushButton* RemoveButton;
  QPushButton* CloseButton;

 private:
  void move(int by);
  THintForm* hint;
  bool filling = false;
};
