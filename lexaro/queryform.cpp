/*
 * Runs the main window: a query line, a key list, a dictionary bar and menus, with almost all
 * decisions delegated to the shell_ member. The constructor sets up the localizer, controls and
 * cards, then StartUp. If StartUp fails, it stops after FailStart; otherwise it applies settings,
 * restores history and the dictionary set, and starts the word-help service. Typing restarts
 * Timer, and its timeout rebuilds the key list from shell_.QueryView. Suggestions then arrive
 * through queued callbacks and are kept only if their ticket and word are still current.
 * Dictionary commands return a TAfter that follow turns into bar updates, saves and re-queries.
 * ApplySettings pushes the shell's settings into the window; StoreSettings and saveAll pull the
 * window's state back through snapshot.
 */
#include "lexaro/queryform.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <functional>

#include "client/ui/aboutform.h"
#include "client/ui/codepage.h"
#include "client/ui/dictadder.h"
#include "client/ui/filedialogs.h"
#include "client/ui/localizer.h"
#include "client/ui/messages.h"
#include "client/ui/screenfit.h"
#include "lexaro/dictbar.h"
#include "lexaro/infoform.h"
#include "lexaro/keylistbox.h"
#include "lexaro/optionsform.h"
#include "lexaro/seams.h"

namespace {

// The filter is a bar-separated list of alternating labels and patterns, and it can be localized.
QString setFilter() { return localized("SetFilter", "INI|*.ini|TXT|*.txt|All files|*.*"); }

void tell(QWidget* parent, const QString& caption, const QString& text) {
  // Empty text shows nothing, so callers pass shell results straight through without checking
  // them.
  if (!text.isEmpty()) TMessages::current().error(parent, caption, text);
}
void error(QWidget* parent, const QString& text) {
  tell(parent, localized("ErrorCaption", "Error"), text);
}
void warning(QWidget* parent, const QString& text) {
  tell(parent, localized("WarningCaption", "Warning"), text);
}

}  // namespace

TQueryForm::TQueryForm(const QString& programDir, QWidget* parent) : QMainWindow(parent) {
  // An existing localizer is reused. Otherwise one is created, owned by this window and pointed at
  // the program directory.
  localizer_ = TLocalizer::instance();
  if (!localizer_) {
    localizer_ = new TLocalizer(this);
    localizer_->setProgramFile(QDir(programDir).filePath("Lexaro"));
  }
  setupControls(this, shell_.SetHistory(), [this] { return shell_.StoredDictSetFile(); });
  connectControls();
  setWindowTitle("Mossfox Shell");
  setMinimumSize(150, 150);
  setWindowFlag(Qt::WindowMaximizeButtonHint, false);
  QApplication::setStartDragDistance(5);

  // A word double-clicked in a card: the query line and the key list follow, and the
  // word's articles open as if chosen here.
  shell_.MakeCards(
      toCodePageString(programDir), [this](QWidget* w) { localizer_->translate(w); },
      [this](const QString& word) {
        // putKey clears Typing so the text change does not start the timer; the key list is
        // refreshed directly instead.
        putKey(word);
        RefreshKeyList(word);
        OpenCard(word);
      });
  // These defaults for window geometry and keyboard layout, with an empty query, are handed to
  // StartUp.
  TWindowSnapshot defaults{QRect(530, 192, 211, 319),
                           lexaro::TKeyboardLayout::current().currentName(), QString()};
  QString failure = shell_.StartUp(toCodePageString(programDir), defaults);
  if (!failure.isEmpty()) {
    // Returning here skips every later setup step. The destructor saves only if the shell holds a
    // SettingsHandle.
    FailStart(failure);
    return;
  }
  // Shown only when the shell reports a set-aside message.
  warning(this, shell_.SetAsideMessage());
  ApplySettings();
  shell_.ReadSetHistory();
  DictSetPopup->sync();
  QueryEdit->addItems(shell_.StoredKeyHistory());
  // The history fills the drop-down, but the line starts empty.
  QueryEdit->setEditText(QString());
  LoadDictSet(shell_.StoredDictSetFile());
  RecompileChanged();
  State().FulltextSearch = shell_.StoredFulltext();
  FulltextAction->setChecked(State().FulltextSearch);
  showFulltextMark();
  shell_.StartWordHelp(
      toCodePageString(programDir),
      [this](uint64_t ticket, const QString& word, const QStringList& found) {
        // Both callbacks are posted to this object with Qt::QueuedConnection. suggestionsFound and
        // formsLoaded therefore run on the window's event loop, whichever thread invokes the
        // callbacks.
        QMetaObject::invokeMethod(
            this, [this, ticket, word, found] { suggestionsFound(ticket, word, found); },
            Qt::QueuedConnection);
      },
      [this] { QMetaObject::invokeMethod(this, &TQueryForm::formsLoaded, Qt::QueuedConnection); });
  // Only a key that the shell chooses to restore rebuilds the list at startup.
  if (auto last = shell_.LastKeyToRestore()) RefreshKeyList(*last);
  shell_.RestoreCards();
  ArrangeControls();
  if (!shell_.WorkDirWritable()) warning(this, shell_.SavingWarning(true));
  // An installed program's first start looks for the dictionaries the computer has.
  if (shell_.Program.FirstStart() && shell_.Program.Installed())
    QTimer::singleShot(0, this, &TQueryForm::FindDictionaries);
}

TQueryForm::~TQueryForm() {
  // Nothing is saved when no settings handle exists, for example after some failed starts.
  if (shell_.State.SettingsHandle) saveAll();
}

void TQueryForm::setDialogs(TInfoForm* info, TOptionsForm* options, TAboutForm* about) {
  infoForm_ = info;
  optionsForm_ = options;
  aboutForm_ = about;
}

void TQueryForm::connectControls() {
  // The menus' and tool bar's commands; after a command on the dictionaries, what the
  // shell says follows it.
  const std::pair<QAction*, std::function<void()>> commands[] = {
      {AddDictAction, [this] { AddDictionaries(); }},
      {AddFolderAction, [this] { AddFolder(); }},
      {FindDictsAction, [this] { FindDictionaries(); }},
      {LoadDictSetAction, [this] { LoadDictSetCommand(); }},
      {SaveDictSetAction, [this] { SaveDictSetCommand(); }},
      {ExitAction, [this] { Exit(); }},
      {ToolPanelAction,
       [this] { togglePanel(ToolBar, ToolPanelAction, shell_.Settings.ToolBar, kLexaroToolBar); }},
      {DictPanelAction,
       [this] { togglePanel(DictBar, DictPanelAction, shell_.Settings.DictBar, kLexaroDictBar); }},
      {FulltextAction, [this] { ToggleFulltext(); }},
      {OptionsAction, [this] { ShowOptions(); }},
      {DownloadAction,
       [this] { QDesktopServices::openUrl(QUrl(fromCodePage(State().DownloadURL))); }},
      {AboutAction, [this] { ShowAbout(); }},
      {ActivateItem, [this] { follow(shell_.TogglePopup()); }},
      {ActivateAllItem, [this] { follow(shell_.SwitchAll(true)); }},
      {DeactivateAllItem, [this] { follow(shell_.SwitchAll(false)); }},
      {MoveLeftItem, [this] { follow(shell_.MovePopup(TDictList::TMove::up)); }},
      {MoveRightItem, [this] { follow(shell_.MovePopup(TDictList::TMove::down)); }},
      {InfoItem, [this] { ShowInformation(); }},
      {CloseItem, [this] { follow(shell_.ClosePopup()); }},
      {CloseAllItem, [this] { CloseAll(); }},
  };
  // Each action's triggered signal runs its paired command, with this window as the connection's
  // context.
  for (const auto& [action, command] : commands)
    connect(action, &QAction::triggered, this, command);
  connect(DictSetPopup, &TSetMenu::chosen, this, [this](const QString& name) {
    LoadDictSet(name);
    // A set chosen from the popup changes which dictionaries answer, so the key list is queried
    // again.
    RestartQueryTimer();
  });
  connect(DictBar, &TDictBar::clicked, this, &TQueryForm::DictButtonClicked);
  // The button last released becomes the target of the dictionary menu and the information
  // command.
  connect(DictBar, &TDictBar::released, this, [this](int id) { State().PopupButton = id; });
  connect(DictBar, &TDictBar::contextMenu, this, &TQueryForm::ShowDictMenu);
  connect(DictBar, &TDictBar::doubleClickedEmpty, this, &TQueryForm::AddDictionaries);
  connect(localizer_, &TLocalizer::translated, this, &TQueryForm::TranslateTexts);
  connect(Timer, &QTimer::timeout, this, [this] {
    // Stopped first, so each countdown gives exactly one refresh.
    Timer->stop();
    RefreshKeyList(QueryEdit->currentText());
  });
  connect(QueryEdit, &QComboBox::editTextChanged, this, &TQueryForm::queryTextChanged);
  // Opening the drop-down counts as typing, so a picked item restarts the timer through
  // queryTextChanged.
  connect(QueryEdit, &TQueryLine::popupOpening, this, [this] { State().Typing = true; });
  // A line that only says something takes no click.
  connect(KeyList, &QListView::clicked, this, [this](const QModelIndex& index) {
    if (index.flags() & Qt::ItemIsEnabled) keyClicked();
  });
  connect(KeyList, &QListView::doubleClicked, this, &TQueryForm::OpenSelectedKey);
  // Key presses on the line edit, the combo and the list all go through eventFilter and then
  // handleKey.
  QueryEdit->lineEdit()->installEventFilter(this);
  QueryEdit->installEventFilter(this);
  KeyList->installEventFilter(this);
}

TWindowSnapshot TQueryForm::snapshot() const {
  // Stores the client position and size, not the frame, with the active keyboard layout and the
  // current query text.
  return TWindowSnapshot{QRect(pos(), size()), lexaro::TKeyboardLayout::current().currentName(),
                         QueryEdit->currentText()};
}

QStringList TQueryForm::History() const { return QueryEdit->history(); }

int TQueryForm::Page() const { return KeyList->pageSize(); }

void TQueryForm::ApplySettings() {
  TViewSettings v = shell_.ApplySettings();
  // The interval is read again because the options may have changed the delay.
  Timer->setInterval(shell_.QueryInterval());
  // Without key history, the query line is put in plain mode.
  QueryEdit->setPlain(!State().UseKeyHistory);
  ToolBar->setVisible(v.ToolBar);
  ToolPanelAction->setChecked(v.ToolBar);
  DictBar->setVisible(v.DictBar);
  DictPanelAction->setChecked(v.DictBar);
  // The bar has no pictures: images alone leave the buttons blank.
  DictBar->setCaptionsShown(v.Captions);
  if (!v.KeyboardLayout.isEmpty()) lexaro::TKeyboardLayout::current().activate(v.KeyboardLayout);
  FulltextAction->setChecked(State().FulltextSearch);
  // Fitted to the screens; the fitted bounds are the ones saved again.
  const QRect bounds = screenfit::fitToScreens(v.Bounds, minimumSize());
  move(bounds.topLeft());
  resize(bounds.size());
  localizer_->setLocaleId(v.LocaleId);
  localizer_->setSettingsFile(fromCodePage(shell_.SettingsPath()));
  // translateAll runs before TranslateTexts, so the message width check sees the translated menu.
  localizer_->translateAll();
  TranslateTexts();
  ArrangeControls();
}

void TQueryForm::StoreSettings() {
  shell_.StoreSettings(snapshot());
  // Captions are recomputed from the shell's stored settings, since the options dialog may have
  // changed the dictionary bar's flags.
  DictBar->setCaptionsShown(dictBarCaptions(shell_.Settings));
  QueryEdit->setPlain(!State().UseKeyHistory);
}

void TQueryForm::SaveSettings() {
  if (!saveAll()) warning(this, shell_.SavingWarning(false));
}

bool TQueryForm::saveAll() {
  // The shell's result is what is returned. The locale id is stored only after a successful start,
  // whatever the result.
  bool saved = shell_.SaveSettings(snapshot(), History());
  if (shell_.Started()) localizer_->storeLocaleId();
  return saved;
}

void TQueryForm::FailStart(const QString& message) {
  TMessages::current().plain(this, message);
  // failed_ is set after the message and the exit record.
  shell_.RecordLastExit(message);
  failed_ = true;
}

void TQueryForm::TranslateTexts() {
  shell_.TranslateMessages([this](const QString& key, const QString& english) {
    return localizer_->message(key, english);
  });
  // A translated menu longer than the window widens it, rather than hiding its end
  // behind the overflow arrow.
  const int menu = menuBar()->sizeHint().width();
  // Only widens; a window already wider than the menu keeps its size.
  if (width() < menu) resize(menu, height());
  showFulltextMark();
}

void TQueryForm::HandleException(const QString& message) {
  shell_.RecordException(message);
  SaveSettings();
}

void TQueryForm::ArrangeControls() {
  // Forces the layout to recompute at once instead of waiting for the next event.
  if (centralWidget()->layout()) centralWidget()->layout()->activate();
}

void TQueryForm::RestartQueryTimer() {
  // Stop then start restarts the countdown, so a fast typist gets one refresh after the last
  // keystroke.
  Timer->setInterval(shell_.QueryInterval());
  Timer->stop();
  StartQueryTimer();
}

void TQueryForm::StartQueryTimer() {
  // No delay: the list follows at once.
  if (State().QueryDelay <= 0) {
    RefreshKeyList(QueryEdit->currentText());
    return;
  }
  Timer->start();
}

// Programmatic text changes made with Typing cleared, as putKey does, never start the timer.
void TQueryForm::queryTextChanged() {
  if (State().Typing) RestartQueryTimer();
}

void TQueryForm::RefreshKeyList(const QString& key) {
  // Set only when different, so a refresh for the current text does not emit editTextChanged.
  if (QueryEdit->currentText() != key) QueryEdit->setEditText(key);
  suggestFor_.clear();
  // Pending suggestions are cancelled and suggestFor_ is cleared before anything else. A late
  // answer for the previous key is then rejected in suggestionsFound. An empty key returns after
  // this and leaves the old rows in place.
  shell_.CancelSuggestions();
  if (key.isEmpty()) return;
  TKeyListView view = shell_.QueryView(key);
  // Head rows come first, then the keys. The cursor goes to the first row that can be selected,
  // which skips the head rows.
  KeyList->rows().setRows(std::move(view.Head), view.Keys);
  KeyList->setCurrentRow(KeyList->firstSelectable());
  // Asked after the list is shown: the search never holds it up.
  suggestFor_ = view.SuggestFor;
  if (!suggestFor_.isEmpty()) shell_.AskSuggestions(suggestFor_);
  emit keyListRefreshed();
  askRemoteKeys(key);
}

void TQueryForm::formsLoaded() {
  // The word typed while the morphology loaded gets its form now.
  const QString key = QueryEdit->currentText();
  // Refreshed only when the shell now has a form for a non-empty current word.
  if (!key.isEmpty() && !shell_.Form(key).isEmpty()) RefreshKeyList(key);
}

void TQueryForm::suggestionsFound(uint64_t ticket, const QString& word, const QStringList& found) {
  // A newer keystroke may have come since the search ended.
  if (!shell_.SuggestionCurrent(ticket) || word != suggestFor_) return;
  suggestFor_.clear();
  const std::vector<TKeyHeadRow> rows = shell_.SuggestionRows(word, found, KeyList->rows().head());
  // Checked before the new rows are added. If nothing was selected, the first selectable row is
  // picked afterwards; an existing selection is left alone.
  const bool noneSelected = KeyList->currentRow() < 0;
  KeyList->rows().addHead(rows);
  if (noneSelected) KeyList->setCurrentRow(KeyList->firstSelectable());
  emit suggestionsAnswered(int(rows.size()));
}

void TQueryForm::showFulltextMark() {
  FulltextMark->setText(localized("FulltextMark", "Full-text search is on"));
  // The status bar, and with it the mark, is visible only while full-text search is on.
  statusBar()->setVisible(State().FulltextSearch);
}

void TQueryForm::putKey(const QString& key) {
  State().Typing = false;
  QueryEdit->setEditText(key);
  // The whole text is selected, so the next keystroke replaces it.
  QueryEdit->lineEdit()->selectAll();
}

bool TQueryForm::handleKey(int key) {
  // Lines that only say something lead the list and are passed over.
  const int first = std::max(0, KeyList->firstSelectable());
  const int selectable = KeyList->firstSelectable() < 0 ? 0 : KeyList->count() - first;
  keylist::TKeyAction a =
      keylist::keyAction(key, KeyList->currentRow() - first, selectable, Page());
  if (a.Row >= 0) a.Row += first;
  switch (a.Effect) {
    case keylist::TKeyEffect::Open:
      OpenSelectedKey();
      return true;
    case keylist::TKeyEffect::MinimizeAll:
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && !w->isMinimized()) w->showMinimized();
      }
      // The minimize key is not consumed, so the widget still receives it.
      return false;
    case keylist::TKeyEffect::Select:
      if (a.Row >= 0) {
        KeyList->setCurrentRow(a.Row);
        putKey(KeyList->text(a.Row));
      }
      // Select consumes the key even when there is no row to move to.
      return true;
    case keylist::TKeyEffect::None:
      break;
  }
  return false;
}

bool TQueryForm::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress &&
      (watched == QueryEdit->lineEdit() || watched == QueryEdit || watched == KeyList)) {
    auto* k = static_cast<QKeyEvent*>(e);
    // A consumed key stops here. Any other key pressed in the query line or the combo marks
    // typing, so the next text change restarts the timer; keys in the list do not.
    if (handleKey(k->key())) return true;
    if (watched != KeyList) State().Typing = true;
  }
  return QMainWindow::eventFilter(watched, e);
}

void TQueryForm::keyClicked() {
  int row = KeyList->currentRow();
  if (row >= 0) {
    QueryEdit->setEditText(KeyList->text(row));
    QueryEdit->lineEdit()->selectAll();
  }
  // Focus goes back to the query line, so typing can continue after a click.
  QueryEdit->setFocus();
}

void TQueryForm::OpenSelectedKey() {
  int row = KeyList->currentRow();
  if (row >= 0) OpenCard(KeyList->text(row));
}

void TQueryForm::OpenCard(const QString& key) {
  // Stopped so that a pending refresh cannot replace the list for the key being opened.
  Timer->stop();
  if (State().UseKeyHistory && !key.isEmpty()) {
    QStringList history = History();
    // History is capped at KeyHistorySize entries. When recordKey reports a move, the text is put
    // back with Typing cleared, so it starts no refresh.
    const bool moved = keylist::recordKey(history, key, State().KeyHistorySize);
    QueryEdit->setHistory(history);
    if (moved) {
      State().Typing = false;
      QueryEdit->setEditText(key);
    }
  }
  shell_.OpenCard(key);
  askRemoteArticles(key);
}

void TQueryForm::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  // Runs once per window lifetime.
  if (frameFitted_) return;
  frameFitted_ = true;
  // The start fitted the inside; the frame is known once the window is on the screen.
  QTimer::singleShot(0, this, &TQueryForm::fitFrameToScreen);
}

void TQueryForm::fitFrameToScreen() {
  const QRect frame = frameGeometry();
  // extra is the frame's size beyond the client area. For example, a 231x350 frame around a
  // 211x319 client gives 20x31, so the fit uses a minimum of 170x181, and the extra is taken off
  // again before resizing.
  const QSize extra = frame.size() - size();
  const QRect fitted = screenfit::fitToScreens(frame, minimumSize() + extra);
  if (fitted == frame) return;
  move(fitted.topLeft());
  resize(fitted.size() - extra);
}

// The application's quit closes every window, this one too: after Exit that close
// records nothing.
void TQueryForm::closeEvent(QCloseEvent* e) {
  shell_.EndByClose();
  e->accept();
  emit quitRequested();
}

void TQueryForm::Exit() {
  // An explicit exit is recorded differently from a close; the comment above closeEvent explains
  // how the two interact.
  shell_.EndByExit();
  emit quitRequested();
}

// A signal-driven end is recorded the same way as a window close.
void TQueryForm::EndBySignal() { shell_.EndByClose(); }

void TQueryForm::SaveSession() {
  shell_.SaveCardsForSession();
  // Open cards are saved for the session before the settings.
  saveAll();
}

void TQueryForm::changeEvent(QEvent* e) {
  // Each activation puts the cursor in the query line with its text selected.
  if (e->type() == QEvent::ActivationChange && isActiveWindow()) {
    QueryEdit->setFocus();
    QueryEdit->lineEdit()->selectAll();
  }
  QMainWindow::changeEvent(e);
}

void TQueryForm::togglePanel(QWidget* panel, QAction* action, bool& setting, TSettingKey key) {
  // The new setting is the opposite of the current visibility, so each call flips the panel, its
  // action and the stored key together.
  setting = panel->isHidden();
  panel->setVisible(setting);
  action->setChecked(setting);
  shell_.StoreSetting(key);
  ArrangeControls();
}

void TQueryForm::RebuildDictBar() { DictBar->rebuild(shell_.DictButtons()); }

void TQueryForm::follow(const TAfter& after) {
  // Each toggled id updates its button and starts the timer. With no delay, each one refreshes the
  // key list at once.
  for (int id : after.Toggled) {
    DictBar->setPressed(id, shell_.IsActive(id));
    StartQueryTimer();
  }
  if (after.Save) SaveSettings();
  if (after.Arrange) ArrangeControls();
  if (after.Redraw) RebuildDictBar();
  if (after.Requery) RestartQueryTimer();
  // Shown only if the shell reported an error.
  error(this, after.Error);
}

void TQueryForm::AddDictionaries() {
  AddDictionaryFiles(TFileDialogs::current().openFileNames(
      this, localized("AddDictTitle", "Add dictionary file..."),
      localized("AddDictFilter", kDictionaryFilter), true));
}

void TQueryForm::LoadDictSet(const QString& name) {
  TSetLoad load = shell_.LoadDictSet(name);
  error(this, load.Error);
  // A file that is not a set stops before the popup and bar change.
  if (load.NotASet) return;
  DictSetPopup->sync(name);
  RebuildDictBar();
  // If the user declines removal, the unopened dictionaries stay listed on the rebuilt bar.
  // Otherwise they are removed and the bar is rebuilt again.
  if (!askRemoveNotOpened(this, localized("ErrorCaption", "Error"), load.NotOpened)) return;
  shell_.RemoveNotOpened();
  RebuildDictBar();
}

void TQueryForm::SaveDictSet(const QString& name, bool automatic) {
  const QString failed = shell_.SaveDictSet(name, automatic);
  // The popup is synced even when saving fails.
  DictSetPopup->sync(name);
  error(this, failed);
}

void TQueryForm::LoadDictSetCommand() {
  QStringList files = TFileDialogs::current().openFileNames(
      this, localized("LoadSetTitle", "Load dictionary set from file..."), setFilter(), false);
  if (files.isEmpty()) return;
  // Only the first chosen file is loaded.
  LoadDictSet(files.first());
  RestartQueryTimer();
}

void TQueryForm::SaveDictSetCommand() {
  QString file = TFileDialogs::current().saveFileName(
      this, localized("SaveSetTitle", "Save dictionary set to file..."), setFilter(), "ini", false);
  if (file.isEmpty()) return;
  SaveDictSet(file, false);
}

void TQueryForm::DictButtonClicked(int id) { follow(shell_.ToggleDict(id)); }

void TQueryForm::ShowDictMenu(int id, const QPoint& globalPos) {
  // Recorded so that the menu's commands act on the button that was right-clicked.
  State().PopupButton = id;
  ActivateItem->setText(shell_.IsActive(id) ? Message("Deactivate") : Message("Activate"));
  DictMenu->popup(globalPos);
}

void TQueryForm::CloseAll() {
  // The bar is emptied and the popup target reset to -1 before the shell closes everything, so
  // ShowInformation does nothing. ApplySettings then redraws the whole view.
  DictBar->rebuild({});
  State().PopupButton = -1;
  shell_.CloseAllDictionaries();
  ApplySettings();
}

void TQueryForm::ShowInformation() {
  const int id = State().PopupButton;
  // Needs a valid popup target and an information dialog.
  if (id >= 0 && infoForm_) infoForm_->ShowInfo(shell_.List.Information(id));
}

void TQueryForm::ToggleFulltext() {
  // The check mark follows the state returned by the shell, not the action's own toggle.
  FulltextAction->setChecked(shell_.ToggleFulltext());
  showFulltextMark();
  RestartQueryTimer();
}

void TQueryForm::ShowOptions() {
  if (!optionsForm_) return;
  // The action is made checkable only while the modal dialog runs, so it shows as pressed during
  // that time.
  OptionsAction->setCheckable(true);
  OptionsAction->setChecked(true);
  int result = optionsForm_->exec();
  OptionsAction->setChecked(false);
  OptionsAction->setCheckable(false);
  // Any accepted dialog, modified or not, stores settings and re-queries; a rejected one changes
  // nothing.
  if (result != QDialog::Accepted) return;
  StoreSettings();
  ArrangeControls();
  RestartQueryTimer();
}

void TQueryForm::ShowAbout() {
  // Does nothing when no about dialog was set with setDialogs.
  if (aboutForm_) aboutForm_->ShowWithCaption("Shell");
}
