// TQueryForm: the dictionary bar, dictionary sets and the commands of the menus.
#include <QAction>
#include <QActionGroup>
#include <QDesktopServices>
#include <QMenu>
#include <QMessageBox>
#include <QToolButton>
#include <QUrl>

#include "client/ui/aboutform.h"
#include "client/ui/filedialogs.h"
#include "lexaro/dictbar.h"
#include "lexaro/infoform.h"
#include "lexaro/optionsform.h"
#include "lexaro/queryform.h"
#include "lexaro/seams.h"

namespace {

// Filter for the dictionary set dialogs, shared by loading and saving so both offer the same file
// kinds.
constexpr const char* kSetFilter = "INI|*.ini|TXT|*.txt|All files|*.*";

// Looks a text up under key through lexaro::message, with english passed alongside it.
QString msg(const char* key, const char* english) { return lexaro::message(key, english); }

// Every error box in this file has the localized "Error" caption, shown through the current
// TMessages.
void error(QWidget* parent, const QString& text) {
  lexaro::TMessages::current().error(parent, msg("ErrorCaption", "Error"), text);
}

// Names one a line, as many as a box shows on a screen, then how many more there are.
QString screenful(const QStringList& names) {
  // Example: 25 names give 20 lines, then the AndMore line with 5; 20 or fewer are all listed with
  // no extra line.
  constexpr int kShown = 20;
  if (names.size() <= kShown) return names.join('\n');
  return names.mid(0, kShown).join('\n') + '\n' +
         msg("AndMore", "... and %1 more").arg(names.size() - kShown);
}

}  // namespace

// Forwards to the shell, passing file through lexaro::bytes; the return value is passed back
// unchanged.
int TQueryForm::OpenDictionary(const QString& file, int active) {
  return shell_.OpenDictionary(lexaro::bytes(file), active);
}

// Makes one button per item of the shell's list, in list order. Dictionaries that are not usable
// get the shell's NotOpenedHint instead of their own hint.
void TQueryForm::RebuildDictBar() {
  std::vector<TDictBar::TButtonInfo> infos;
  bool popupFound = false;
  for (const TDictListItem& item : shell_.List.Items()) {
    infos.push_back({item.Id, lexaro::text(item.IconCaption),
                     item.Usable ? lexaro::text(item.Hint) : TLexaroShell::NotOpenedHint(item),
                     item.Active});
    popupFound = popupFound || item.Id == State().PopupButton;
  }
  // The button whose menu was last opened is gone, so PopupButton becomes -1; the menu commands
  // below do nothing while it is below zero.
  if (!popupFound) State().PopupButton = -1;
  DictBar->rebuild(infos);
}

void TQueryForm::AddDictionaries() {
  QStringList files = TFileDialogs::current().openFileNames(
      this, msg("AddDictTitle", "Add dictionary file..."), "IDX files|*.idx|All files|*.*", true);
  if (files.isEmpty()) return;
  QStringList failed;
  for (const QString& file : files) {
    // The new dictionary is taken to be the last in State().Dicts, so its usability is checked
    // there. Files that fail are collected so that one box names them all afterwards.
    OpenDictionary(file, 1);
    if (!shell_.Usable(State().Dicts.WrapperAt(State().Dicts.Count() - 1))) failed << file;
  }
  // Settings are saved and the view redone once for all the files chosen, not once per file. The
  // error box comes last, over the updated window.
  SaveSettings();
  ArrangeControls();
  RebuildDictBar();
  RestartQueryTimer();
  if (!failed.isEmpty()) {
    error(this, msg("DictNotOpened",
                    "Unable to open as a dictionary (not an index file, or a damaged one):\n%1\n"
                    "It stays in the dictionary set; close it from its button's menu.")
                    .arg(screenful(failed)));
  }
}

void TQueryForm::LoadDictSet(const QString& name) {
  TSetLoad load = shell_.LoadDictSet(name);
  // A file that is not a set returns before any menu or bar update, so the current set stays as it
  // was.
  if (load.NotASet) {
    error(this,
          msg("NotADictSet", "Not a dictionary set file: %1\nNothing was changed.").arg(load.Path));
    return;
  }
  // A missing file is reported, but the steps below still run.
  if (load.Missing) {
    error(this, msg("DictSetMissing", "Dictionary set file doesn't exist: ") + load.Path);
  }
  syncSetMenu();
  checkSetItems(name);
  RebuildDictBar();
  if (load.NotOpened.isEmpty()) return;
  // Kept, they open once their files are back; removed, nobody is asked again.
  enum { kKeep, kRemove };
  // kKeep is passed to choose as the default; any answer other than kRemove leaves the
  // dictionaries that did not open in the set.
  const int choice = lexaro::TMessages::current().choose(
      this, msg("ErrorCaption", "Error"),
      msg("DictsNotOpened",
          "Unable to open these dictionaries of the set (missing, not index files, or "
          "damaged):\n%1\nKeep them in the set to have them open once the files are back, or "
          "remove them from the set.")
          .arg(screenful(load.NotOpened)),
      {msg("KeepButton", "Keep"), msg("RemoveButton", "Remove")}, kKeep);
  if (choice != kRemove) return;
  shell_.RemoveNotOpened();
  RebuildDictBar();
}

void TQueryForm::SaveDictSet(const QString& name, bool automatic) {
  bool saved = shell_.SaveDictSet(name, automatic);
  syncSetMenu();
  checkSetItems(name);
  // Only a save the user asked for reports failure; automatic saves fail without a box.
  if (!saved && !automatic) {
    error(this, msg("DictSetNotSaved", "Unable to save the dictionary set to %1").arg(name));
  }
}

void TQueryForm::AddSetToHistory(const QString& name, bool write) {
  shell_.AddSetToHistory(name, write);
  syncSetMenu();
}

// Appends only the history names beyond the menu's current item count. Example: with 3 items and 5
// names, names[3] and names[4] are added, and existing items are neither renamed nor removed.
void TQueryForm::syncSetMenu() {
  const QStringList& names = shell_.SetHistory();
  for (int i = DictSetPopup->actions().size(); i < names.size(); ++i) {
    QString caption = names[i];
    // A single '&' in a caption would be read as a mnemonic, so it is doubled there. The action's
    // data keeps the real name, which checkSetItems compares.
    QAction* a = DictSetPopup->addAction(caption.replace('&', "&&"));
    a->setData(names[i]);
    a->setCheckable(true);
    DictSetGroup->addAction(a);
  }
}

void TQueryForm::checkSetItems(const QString& name) {
  for (QAction* a : DictSetPopup->actions()) {
    if (a->data().toString() == name) a->setChecked(true);
  }
}

void TQueryForm::CloseAllDictionaries() {
  // The bar is emptied and PopupButton cleared before the shell closes the dictionaries, so no
  // button is left pointing at a closed one.
  DictBar->rebuild({});
  State().PopupButton = -1;
  shell_.CloseAllDictionaries();
}

void TQueryForm::LoadDictSetCommand() {
  QStringList files = TFileDialogs::current().openFileNames(
      this, msg("LoadSetTitle", "Load dictionary set from file..."), kSetFilter, false);
  if (files.isEmpty()) return;
  LoadDictSet(files.first());
  RestartQueryTimer();
}

void TQueryForm::SaveDictSetCommand() {
  QString file = TFileDialogs::current().saveFileName(
      this, msg("SaveSetTitle", "Save dictionary set to file..."), kSetFilter, "ini", false);
  if (file.isEmpty()) return;
  SaveDictSet(file, false);
}

void TQueryForm::SetMenuItemClicked(QAction* item) {
  QString name = item->data().toString();
  // Choosing the set already stored only re-checks its item, which the click may have unchecked;
  // nothing is reloaded.
  if (name == shell_.StoredDictSetFile()) {
    checkSetItems(name);
    return;
  }
  LoadDictSet(name);
  // The item checked is the shell's stored file after loading, not the clicked name, so a failed
  // load leaves the previous set marked.
  checkSetItems(shell_.StoredDictSetFile());
  RestartQueryTimer();
}

void TQueryForm::DictButtonClicked(int id) {
  // The shell toggles the dictionary and returns its new state, and the button is set from that
  // value rather than flipped locally.
  bool active = shell_.ToggleDict(id);
  if (QToolButton* b = DictBar->button(id)) b->setChecked(active);
  StartQueryTimer();
}

void TQueryForm::ShowDictMenu(int id, const QPoint& globalPos) {
  State().PopupButton = id;
  // The first item's text follows the dictionary's state for that id when the menu opens.
  ActivateItem->setText(shell_.IsActive(id) ? Message("Deactivate") : Message("Activate"));
  DictMenu->popup(globalPos);
}

void TQueryForm::ActivateCommand() {
  if (State().PopupButton < 0) return;
  DictButtonClicked(State().PopupButton);
  SaveSettings();
  shell_.ApplySearchIndexes();
}

void TQueryForm::ActivateAll() {
  for (QToolButton* b : DictBar->buttons()) {
    // Each unchecked button is toggled through DictButtonClicked, so the shell and the button stay
    // in step. DeactivateAll does the same with the checked ones.
    if (!b->isChecked()) DictButtonClicked(b->property("dictId").toInt());
  }
  SaveSettings();
}

void TQueryForm::DeactivateAll() {
  for (QToolButton* b : DictBar->buttons()) {
    if (b->isChecked()) DictButtonClicked(b->property("dictId").toInt());
  }
  SaveSettings();
}

void TQueryForm::MoveLeft() {
  if (State().PopupButton < 0) return;
  // TMove::up moves the dictionary one place toward the start of the list, which the rebuilt bar
  // shows on the left.
  shell_.List.Move(State().PopupButton, TDictList::TMove::up);
  RebuildDictBar();
  SaveSettings();
}

void TQueryForm::MoveRight() {
  if (State().PopupButton < 0) return;
  shell_.List.Move(State().PopupButton, TDictList::TMove::down);
  RebuildDictBar();
  SaveSettings();
}

void TQueryForm::CloseDictionary() {
  if (State().PopupButton < 0) return;
  shell_.List.Close(State().PopupButton);
  State().PopupButton = -1;
  SaveSettings();
  RebuildDictBar();
  shell_.ApplySearchIndexes();
}

void TQueryForm::CloseAll() {
  CloseAllDictionaries();
  ApplySettings();
}

void TQueryForm::ShowInformation() {
  int id = State().PopupButton;
  if (id < 0 || !infoForm_) return;
  TOpenedDicts& d = State().Dicts;
  // The dictionary is activated for the time it takes to read its details. It is deactivated again
  // only when IsActiveDict gave zero or less beforehand.
  int wasActive = d.IsActiveDict(id);
  d.ActivateDict(id);
  std::vector<const TParams*> indexes, sources;
  for (int i = 0; i < d.GetIndexCount(id); ++i) indexes.push_back(d.GetIndexInfo(id, i));
  for (int i = 0; i < d.GetSourceCount(id); ++i) sources.push_back(d.GetSourceInfo(id, i));
  infoForm_->ShowInfo(lexaro::text(d.GetDictFileName(id)), d.GetDictInfo(id), d.GetDictOptions(id),
                      d.GetDictStatistics(id), indexes, sources);
  if (wasActive <= 0) d.DeactivateDict(id);
}

void TQueryForm::ToggleFulltext() {
  State().FulltextSearch = !State().FulltextSearch;
  FulltextAction->setChecked(State().FulltextSearch);
  shell_.ApplySearchIndexes();
  RestartQueryTimer();
}

void TQueryForm::ShowOptions() {
  if (!optionsForm_) return;
  // The action is made checkable and checked while the modal dialog runs, then reset, so its tool
  // button looks pressed. Changes are taken only on Accepted.
  OptionsAction->setCheckable(true);
  OptionsAction->setChecked(true);
  int result = optionsForm_->exec();
  OptionsAction->setChecked(false);
  OptionsAction->setCheckable(false);
  if (result != QDialog::Accepted) return;
  StoreSettings();
  ArrangeControls();
  RestartQueryTimer();
}

void TQueryForm::DownloadDictionaries() {
  // Opens State().DownloadURL with QDesktopServices, as text.
  QDesktopServices::openUrl(QUrl(lexaro::text(State().DownloadURL)));
}

void TQueryForm::ShowAbout() {
  if (aboutForm_) aboutForm_->ShowWithCaption("Shell");
}
