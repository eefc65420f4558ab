/*
 * Shows the shell's dictionary list in a checkable list widget, with a column of buttons beside
 * it. Each button makes one change to the list through TGlancer and the shell, then rebuilds the
 * widget with Redraw and emits dictionariesChanged. Every item keeps its dictionary id in
 * Qt::UserRole, and ItemId reads it back for Remove and move. Redraw raises filling while it fills
 * the widget, so the itemChanged handler ignores the check states Redraw sets itself. ApplyChecks
 * pairs row i with the i-th entry of List.Items() by position alone.
 */
#include "glancer/dictform.h"

#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "client/dictlist.h"
#include "client/ui/codepage.h"
#include "client/ui/dictadder.h"
#include "client/ui/filedialogs.h"
#include "client/ui/messages.h"
#include "glancer/glancer.h"

namespace {

// The set's dictionary files as absolute paths.
QStringList openFiles(TProgramShell& program) {
  QStringList out;
  // fromCodePage comes first because the shell keeps file names in the installation's code page.
  // absoluteFilePath makes relative names comparable with the absolute index paths AddFiles checks
  // against.
  for (const std::string& f : program.DictionaryFiles())
    out << QFileInfo(fromCodePage(f)).absoluteFilePath();
  return out;
}

}  // namespace

TDictForm::TDictForm(TGlancer& g, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      glancer(g) {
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
  AddFolderButton = new QPushButton("Add folder...", this);
  AddFolderButton->setObjectName("AddFolderButton");
  FindButton = new QPushButton("Find...", this);
  FindButton->setObjectName("FindButton");
  FindButton->setToolTip("Find dictionaries on this computer ...");
  UpButton = new QPushButton("Up", this);
  UpButton->setObjectName("UpButton");
  DownButton = new QPushButton("Down", this);
  DownButton->setObjectName("DownButton");
  RemoveButton = new QPushButton("Remove", this);
  RemoveButton->setObjectName("RemoveButton");
  CloseButton = new QPushButton("Close", this);
  CloseButton->setObjectName("CloseButton");
  for (QPushButton* b :
       {AddButton, AddFolderButton, FindButton, UpButton, DownButton, RemoveButton, CloseButton}) {
    // QDialog push buttons are auto-default otherwise, so Enter would press whichever button has
    // focus, for example Remove.
    b->setAutoDefault(false);
  }

  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  auto* column = new QVBoxLayout;
  column->addWidget(AddButton);
  column->addWidget(AddFolderButton);
  column->addWidget(FindButton);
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
  connect(AddFolderButton, &QPushButton::clicked, this, &TDictForm::AddFolder);
  connect(FindButton, &QPushButton::clicked, this, &TDictForm::FindOnComputer);
  connect(UpButton, &QPushButton::clicked, this, &TDictForm::Up);
  connect(DownButton, &QPushButton::clicked, this, &TDictForm::Down);
  connect(RemoveButton, &QPushButton::clicked, this, &TDictForm::Remove);
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
  // itemChanged also fires for every check state that Redraw writes. The filling flag lets only a
  // user's toggle reach ApplyChecks.
  connect(DictList, &QListWidget::itemChanged, this, [this] {
    if (!filling) ApplyChecks();
  });
}

void TDictForm::Redraw() {
  filling = true;
  // The selected row is kept across the clear. It is restored only if it still exists: after
  // removing row 2 of 3, only 2 rows remain, so no row is reselected.
  const int row = DictList->currentRow();
  DictList->clear();
  for (const TDictListItem& d : glancer.Shell.List.Items()) {
    auto* item = new QListWidgetItem(fromCodePage(d.Name), DictList);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // The id lets Remove and move address the dictionary itself, whatever the row's text says.
    item->setData(Qt::UserRole, d.Id);
    item->setCheckState(d.Wanted ? Qt::Checked : Qt::Unchecked);
    if (!d.Usable) {
      // Reader has no name for it: the file stands in, greyed, and its hint says why.
      if (d.Name.empty()) item->setText(QFileInfo(fromCodePage(d.FileName)).fileName());
      item->setForeground(palette().brush(QPalette::Disabled, QPalette::Text));
      item->setToolTip(fromCodePage(notOpenedHint(d)));
    }
  }
  if (row >= 0 && row < DictList->count()) DictList->setCurrentRow(row);
  filling = false;
}

int TDictForm::ItemId(int row) const {
  QListWidgetItem* item = DictList->item(row);
  // 0 for a row that does not exist, which is also the id that dictionaries Reader never opened
  // share.
  return item ? item->data(Qt::UserRole).toInt() : 0;
}

void TDictForm::Add() {
  AddFiles(TFileDialogs::current().openFileNames(
      this, QString(), localized("AddDictFilter", kDictionaryFilter), false));
}

void TDictForm::AddFiles(const QStringList& files) {
  if (files.isEmpty()) return;
  // Errors are shown first; only the indexes that came through (sources compiled into the
  // dictionary folder) are opened below.
  const TDictAdding adding = prepareDictionaries(this, files, glancer.Shell.DictionaryFolder());
  showAddingErrors(this, adding.Errors);
  TDictList& list = glancer.Shell.List;
  const QStringList open = openFiles(glancer.Shell);
  bool added = false;
  for (const QString& index : adding.Indexes) {
    // One already in the set is not opened a second time.
    if (open.contains(QFileInfo(index).absoluteFilePath())) continue;
    // The dictionary just opened is taken to be the last one in the list; last is checked for null
    // before it is used.
    const int id = glancer.OpenDictionary(toCodePageString(index), 1);
    const TDictWrapper* last = list.Dicts().WrapperAt(list.Count() - 1);
    // This is set even when the dictionary failed to open, so the list is redrawn to show it
    // greyed, or without it if the user chose to close it.
    added = true;
    // Nothing of the set file changes before the next save: Remove only closes it.
    if (last && !list.Usable(id) &&
        askRemoveNotOpened(this, localized("Error", "Error"), {fromCodePage(last->FileName)})) {
      list.Close(id);
    }
  }
  // Nothing new was opened (every index was already in the set, or none came through): no redraw
  // and no signal.
  if (!added) return;
  Redraw();
  emit dictionariesChanged();
}

void TDictForm::AddFolder() { AddFiles(chooseDictionaryFolder(this)); }

void TDictForm::FindOnComputer() {
  AddFiles(findDictionaries(this, glancer.Shell.DictionaryFolder(), glancer.Settings.SourceFolder,
                            openFiles(glancer.Shell)));
}

void TDictForm::StartUpChecks() {
  // When a changed source was compiled again, the set is read anew so that the list reflects the
  // rebuilt files. The first-start Find runs after that.
  if (!recompileChanged(this, glancer.Shell.CompiledSources()).isEmpty()) {
    glancer.LoadDictSet(glancer.Settings.DictSetFile);
    Redraw();
    emit dictionariesChanged();
  }
  if (glancer.Shell.FirstStart() && glancer.Shell.Installed()) FindOnComputer();
}

void TDictForm::ApplyChecks() {
  const std::vector<TDictListItem> items = glancer.Shell.List.Items();
  // Every row's check state is written, not only the one that changed, stopping at the shorter of
  // the widget and the list. One signal follows.
  for (int i = 0; i < DictList->count() && i < static_cast<int>(items.size()); ++i) {
    glancer.Shell.List.SetActive(items[i].Id, DictList->item(i)->checkState() == Qt::Checked);
  }
  emit dictionariesChanged();
}

void TDictForm::Remove() {
  const int row = DictList->currentRow();
  // With no selection, or when Close refuses the id, the list and the widget stay as they are and
  // nothing is emitted.
  if (row < 0 || !glancer.Shell.List.Close(ItemId(row))) return;
  Redraw();
  emit dictionariesChanged();
}

void TDictForm::move(int by) {
  const int row = DictList->currentRow();
  const int to = row + by;
  // The bounds are checked on the widget first. For example, Down on row 1 of 3 gives to = 2 < 3,
  // so Move is asked, and its answer place is selected after Redraw has restored row 1.
  if (row < 0 || to < 0 || to >= DictList->count()) return;
  const int place =
      glancer.Shell.List.Move(ItemId(row), by < 0 ? TDictList::TMove::up : TDictList::TMove::down);
  // A negative place means the list did not move the dictionary.
  if (place < 0) return;
  Redraw();
  DictList->setCurrentRow(place);
  emit dictionariesChanged();
}

void TDictForm::Up() { move(-1); }
void TDictForm::Down() { move(1); }
