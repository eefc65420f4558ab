// TDictForm: which dictionaries Glancer consults and in which order. The list shows
// the opened dictionaries in priority order, checked when active; one that could not
// be opened says why. Adding, checking, removing and moving change Glancer's state at
// once and say so (dictionariesChanged), upon which the hint window looks its word up
// again. Item i and the i-th opened dictionary always describe the same dictionary.
#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;
class TGlancer;

class TDictForm : public QDialog {
  Q_OBJECT

 public:
  explicit TDictForm(TGlancer& glancer, QWidget* parent = nullptr);

  // The list again from the opened dictionaries, shown or not.
  void Redraw();
  int ItemId(int row) const;

  void Add();
  // Add folder... and Find...: the dictionaries of a folder, or of the computer.
  void AddFolder();
  void FindOnComputer();
  // Indexes opened, sources compiled first into the dictionary folder, with progress.
  void AddFiles(const QStringList& files);
  // After start-up: the compiled dictionaries whose source changed compiled again (the
  // set read anew then), and at an installed program's first start, Find.
  void StartUpChecks();
  void ApplyChecks();
  void Remove();
  void Up();
  void Down();

  QListWidget* DictList;
  QPushButton* AddButton;
  QPushButton* AddFolderButton;
  QPushButton* FindButton;
  QPushButton* UpButton;
  QPushButton* DownButton;
  QPushButton* RemoveButton;
  QPushButton* CloseButton;

 signals:
  void dictionariesChanged();

 private:
  void move(int by);
  TGlancer& glancer;
  bool filling = false;
};
