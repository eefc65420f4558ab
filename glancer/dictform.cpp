#include "glancer/dictform.h"

#include <QFrame>
#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "client/ui/codepage.h"
#include "client/ui/filedialogs.h"
#include "glancer/hintform.h"

TDictForm::TDictForm(THintForm* h, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      hint(h) {
  setObjectName("DictForm");
  setWindowTitle("Dictionaries");
  setMinimumSize(300, 243);
  resize(300, 243);
  setBackgroundRole(QPalette::Button);
  setAutoFillBackground(true);

  DictList = new QListWidget(this);
  DictList->setObjectName("DictList");
  DictList->setFrameShape(QFrame::StyledPanel);
  AddButton =
      new QPushButton(style()->standardIcon(QStyle::SP_FileDialogNewFolder), "Add...", this);
  AddButton->setObjectName("AddButton");
  UpButton = new QPushButton("Up", this);
  UpButton->setObjectName("UpButton");
  DownButton = new QPushButton("Down", this);
  DownButton->setObjectName("DownButton");
  RemoveButton = new QPushButton("Remove", this);
  RemoveButton->setObjectName("RemoveButton");
  CloseButton = new QPushButton("Close", this);
  CloseButton->setObjectName("CloseButton");
  for (QPushButton* b : {AddButton, UpButton, DownButton, RemoveButton, CloseButton}) {
    b->setAutoDefault(false);
  }

  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  auto* column = new QVBoxLayout;
  column->addWidget(AddButton);
  column->addWidget(line);
  column->addWidget(UpButton);
  column->addWidget(DownButton);
  column->addWidget(RemoveButton);
  column->addStretch(1);
  column->addWidget(CloseButton);
  auto* grid = new QHBoxLayout(this);
  grid->setContentsMargins(8, 8, 8, 8);
  grid->addWidget(DictList, 1);
  grid->addLayout(column);

  connect(AddButton, &QPushButton::clicked, this, &TDictForm::Add);
  connect(UpButton, &QPushButton::clicked, this, &TDictForm::Up);
  connect(DownButton, &QPushButton::clicked, this, &TDictForm::Down);
  connect(RemoveButton, &QPushButton::clicked, this, &TDictForm::Remove);
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(DictList, &QListWidget::itemChanged, this, [this] {
    if (!filling) ApplyChecks();
  });
}

void TDictForm::Clear() {
  filling = true;
  DictList->clear();
  filling = false;
}

void TDictForm::AddItem(const QString& caption, int id, bool checked) {
  filling = true;
  auto* item = new QListWidgetItem(caption, DictList);
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
  item->setData(Qt::UserRole, id);
  item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  filling = false;
}

int TDictForm::ItemId(int row) const {
  QListWidgetItem* item = DictList->item(row);
  return item ? item->data(Qt::UserRole).toInt() : 0;
}

void TDictForm::Add() {
  const QStringList files =
      TFileDialogs::current().openFileNames(this, QString(), QString(), false);
  if (files.isEmpty()) return;
  hint->OpenDictionary(toCodePage(files.first()).toStdString(), 1);
  hint->RefreshLookUp();
}

void TDictForm::ApplyChecks() {
  TOpenedDicts& dicts = hint->State().Dicts;
  for (int i = 0; i < DictList->count() && i < dicts.Count(); ++i) {
    const int id = dicts.WrapperAt(i)->Id;
    if (DictList->item(i)->checkState() == Qt::Checked) {
      dicts.ActivateDict(id);
    } else {
      dicts.DeactivateDict(id);
    }
  }
  hint->RefreshLookUp();
}

void TDictForm::Remove() {
  const int row = DictList->currentRow();
  if (row < 0) return;
  const int id = ItemId(row);
  TOpenedDicts& dicts = hint->State().Dicts;
  if (!dicts.Find(id)) return;
  dicts.CloseDict(id);
  filling = true;
  delete DictList->takeItem(row);
  filling = false;
  hint->RefreshLookUp();
}

void TDictForm::move(int by) {
  const int row = DictList->currentRow();
  const int to = row + by;
  if (row < 0 || to < 0 || to >= DictList->count()) return;
  const int id = ItemId(row);
  TOpenedDicts& dicts = hint->State().Dicts;
  if (!dicts.Find(id)) return;
  if (by < 0) {
    dicts.IncreasePriority(id);
  } else {
    dicts.DecreasePriority(id);
  }
  filling = true;
  QListWidgetItem* item = DictList->takeItem(row);
  DictList->insertItem(to, item);
  DictList->setCurrentRow(to);
  filling = false;
  hint->RefreshLookUp();
}

void TDictForm::Up() { move(-1); }
void TDictForm::Down() { move(1); }
