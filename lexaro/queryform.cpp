#include "lexaro/queryform.h"

#include <QAbstractItemView>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "client/ui/application.h"
#include "client/ui/localizer.h"
#include "client/ui/screenfit.h"
#include "client/ui/sortedlist.h"
#include "lexaro/cardregistry.h"
#include "lexaro/dictbar.h"
#include "lexaro/seams.h"

TQueryForm::TQueryForm(const QString& programDir, QWidget* parent) : QMainWindow(parent) {
  localizer_ = TLocalizer::instance();
  if (!localizer_) {
    localizer_ = new TLocalizer(this);
    localizer_->setProgramFile(QDir(programDir).filePath("Lexaro"));
  }
  createControls();
  createActions();
  createMenus();
  nameControls();
  connectControls();
  setWindowTitle("Mossfox Shell");
  setMinimumSize(150, 150);
  setWindowFlag(Qt::WindowMaximizeButtonHint, false);
  QApplication::setStartDragDistance(5);

  auto cards = std::make_unique<TCardRegistry>(State().Dicts, lexaro::bytes(programDir));
  cards->Context.Message = [this](const QString& key) {
    const QString kept = Message(key);
    return kept.isEmpty() ? lexaro::message(key.toLatin1().constData(), "") : kept;
  };
  cards->Context.WikipediaURL = [this] { return State().WikipediaURL; };
  cards->Context.Translate = [this](QWidget* w) { localizer_->translate(w); };
  cards->Context.Error = [](QWidget* card, const QString& text) {
    lexaro::TMessages::current().error(card, lexaro::message("ErrorCaption", "Error"), text);
  };
  State().OpenedWindows = std::move(cards);
  TWindowSnapshot defaults{QRect(530, 192, 211, 319),
                           lexaro::TKeyboardLayout::current().currentName(), QString()};
  QString failure = shell_.StartUp(lexaro::bytes(programDir), defaults);
  if (!failure.isEmpty()) {
    FailStart(failure);
    return;
  }
  if (!shell_.SetAsideMessage().isEmpty()) {
    lexaro::TMessages::current().error(this, lexaro::message("WarningCaption", "Warning"),
                                       shell_.SetAsideMessage());
  }
  ApplySettings();
  for (const QString& name : shell_.StoredSetHistory()) AddSetToHistory(name, false);
  QueryEdit->addItems(shell_.StoredKeyHistory());
  QueryEdit->setEditText(QString());
  LoadDictSet(shell_.StoredDictSetFile());
  State().FulltextSearch = shell_.StoredFulltext();
  FulltextAction->setChecked(State().FulltextSearch);
  if (auto last = shell_.LastKeyToRestore()) RefreshKeyList(*last);
  // On the way out already (a signal during a box of the start-up): the cards of the
  // last run stay recorded as they are, no window is opened for them.
  auto* app = qobject_cast<TApplication*>(QCoreApplication::instance());
  if (!app || !app->ending()) {
    shell_.RestoreCards();
    cardsRestored_ = true;
  }
  ArrangeControls();
  if (!shell_.WorkDirWritable()) {
    warnSaving(lexaro::message("WorkDirNotWritable",
                               "The program folder %1 is not writable: settings, key history "
                               "and dictionary sets of this session will not be saved."));
  }
}

void TQueryForm::warnSaving(const QString& text) {
  saveWarned_ = true;
  lexaro::TMessages::current().error(this, lexaro::message("WarningCaption", "Warning"),
                                     text.arg(lexaro::text(State().WorkDir)));
}

TQueryForm::~TQueryForm() {
  if (shell_.State.SettingsHandle) saveAll();
}

void TQueryForm::setDialogs(TInfoForm* info, TOptionsForm* options, TAboutForm* about) {
  infoForm_ = info;
  optionsForm_ = options;
  aboutForm_ = about;
}

void TQueryForm::createControls() {
  ToolBar = new QToolBar(this);
  ToolBar->setMovable(false);
  ToolBar->setFloatable(false);
  ToolBar->setIconSize(QSize(16, 16));
  ToolBar->toggleViewAction()->setVisible(false);
  setContextMenuPolicy(Qt::NoContextMenu);
  addToolBar(Qt::TopToolBarArea, ToolBar);

  auto* central = new QWidget(this);
  auto* box = new QVBoxLayout(central);
  box->setContentsMargins(2, 0, 2, 2);
  box->setSpacing(2);
  DictBar = new TDictBar(central);
  KeyList = new TSortedListBox(central);
  KeyList->setFocusPolicy(Qt::NoFocus);
  KeyList->setUniformItemSizes(true);
  QueryEdit = new TQueryLine(central);
  box->addWidget(DictBar);
  box->addWidget(KeyList, 1);
  box->addWidget(QueryEdit);
  setCentralWidget(central);

  Timer = new QTimer(this);
  Timer->setSingleShot(true);
  DictSetPopup = new QMenu(this);
  DictSetGroup = new QActionGroup(this);
  DictSetGroup->setExclusive(true);
  DictMenu = new QMenu(this);
}

void TQueryForm::createActions() {
  QStyle* s = style();
  auto make = [this](QAction*& a, const QString& text, const QKeySequence& key, const QString& hint,
                     const QIcon& icon = QIcon()) {
    a = new QAction(icon, text, this);
    a->setShortcut(key);
    a->setShortcutContext(Qt::WindowShortcut);
    a->setToolTip(hint.isEmpty() ? text : hint);
    addAction(a);
  };
  make(AddDictAction, "Add dictionary ...", Qt::Key_Insert, "Add dictionary",
       s->standardIcon(QStyle::SP_FileIcon));
  make(LoadDictSetAction, "Load dictionary set ...", QKeySequence("Ctrl+L"),
       "Load dictionary set from file", s->standardIcon(QStyle::SP_DialogOpenButton));
  make(SaveDictSetAction, "Save dictionary set...", QKeySequence("Ctrl+S"),
       "Save current dictionary set to file", s->standardIcon(QStyle::SP_DialogSaveButton));
  make(ExitAction, "Exit", QKeySequence(), QString());
  make(ToolPanelAction, "Tool panel", Qt::Key_F6, QString());
  make(DictPanelAction, "Dictionary panel", Qt::Key_F7, "Show dictionary panel",
       s->standardIcon(QStyle::SP_FileDialogListView));
  make(FulltextAction, "Fulltext search", QKeySequence("Ctrl+F"),
       "Perform search in fulltext index");
  make(OptionsAction, "Options...", QKeySequence("Ctrl+P"), "Display options dialog",
       s->standardIcon(QStyle::SP_FileDialogDetailedView));
  make(DownloadAction, "Download dictionaries...", QKeySequence(), QString());
  make(AboutAction, "About ...", QKeySequence(), QString());
  ToolPanelAction->setCheckable(true);
  DictPanelAction->setCheckable(true);
  FulltextAction->setCheckable(true);

  auto item = [this](QAction*& a, const QString& text) { a = DictMenu->addAction(text); };
  item(ActivateItem, "Activate");
  QFont bold = ActivateItem->font();
  bold.setBold(true);
  ActivateItem->setFont(bold);
  item(ActivateAllItem, "Activate all");
  item(DeactivateAllItem, "Deactivate all");
  item(MoveLeftItem, "Move left");
  item(MoveRightItem, "Move right");
  DictMenu->addSeparator();
  item(InfoItem, "Information...");
  DictMenu->addSeparator();
  item(CloseItem, "Close");
  item(CloseAllItem, "Close all");
}

void TQueryForm::createMenus() {
  FileMenu = menuBar()->addMenu("&File");
  FileMenu->addAction(AddDictAction);
  FileMenu->addAction(LoadDictSetAction);
  FileMenu->addAction(SaveDictSetAction);
  FileMenu->addSeparator();
  FileMenu->addAction(ExitAction);
  ViewMenu = menuBar()->addMenu("&View");
  ViewMenu->addAction(ToolPanelAction);
  ViewMenu->addAction(DictPanelAction);
  ToolsMenu = menuBar()->addMenu("&Tools");
  IndexesMenu = ToolsMenu->addMenu("Indexes");
  IndexesMenu->addAction(FulltextAction);
  ToolsMenu->addAction(OptionsAction);
  HelpMenu = menuBar()->addMenu("&Help");
  HelpMenu->addAction(DownloadAction);
  HelpMenu->addSeparator();
  HelpMenu->addAction(AboutAction);

  ToolBar->addAction(AddDictAction);
  ToolBar->addAction(LoadDictSetAction);
  LoadDictSetButton = qobject_cast<QToolButton*>(ToolBar->widgetForAction(LoadDictSetAction));
  LoadDictSetButton->setMenu(DictSetPopup);
  LoadDictSetButton->setPopupMode(QToolButton::MenuButtonPopup);
  ToolBar->addAction(SaveDictSetAction);
  ToolBar->addSeparator();
  ToolBar->addAction(DictPanelAction);
  ToolBar->addAction(OptionsAction);
  OptionsButton = qobject_cast<QToolButton*>(ToolBar->widgetForAction(OptionsAction));
}

void TQueryForm::nameControls() {
  setObjectName("QueryForm");
  const QList<QPair<QObject*, const char*>> names = {
      {ToolBar, "ToolBar"},
      {DictBar, "DictBar"},
      {KeyList, "KeyList"},
      {QueryEdit, "QueryEdit"},
      {Timer, "Timer"},
      {DictSetPopup, "DictSetPopup"},
      {DictMenu, "DictPopup"},
      {LoadDictSetButton, "LoadDictSetButton"},
      {OptionsButton, "OptionsButton"},
      {FileMenu, "FileMenu"},
      {ViewMenu, "ViewMenu"},
      {ToolsMenu, "ToolsMenu"},
      {IndexesMenu, "IndexesMenu"},
      {HelpMenu, "HelpMenu"},
      {AddDictAction, "AddDictAction"},
      {LoadDictSetAction, "LoadDictSetAction"},
      {SaveDictSetAction, "SaveDictSetAction"},
      {ExitAction, "ExitAction"},
      {ToolPanelAction, "ToolPanelAction"},
      {DictPanelAction, "DictPanelAction"},
      {FulltextAction, "FulltextAction"},
      {OptionsAction, "OptionsAction"},
      {DownloadAction, "DownloadAction"},
      {AboutAction, "AboutAction"},
      {ActivateItem, "ActivateItem"},
      {ActivateAllItem, "ActivateAllItem"},
      {DeactivateAllItem, "DeactivateAllItem"},
      {MoveLeftItem, "MoveLeftItem"},
      {MoveRightItem, "MoveRightItem"},
      {InfoItem, "InfoItem"},
      {CloseItem, "CloseItem"},
      {CloseAllItem, "CloseAllItem"},
  };
  for (auto [object, name] : names) object->setObjectName(name);
}

void TQueryForm::connectControls() {
  connect(AddDictAction, &QAction::triggered, this, &TQueryForm::AddDictionaries);
  connect(LoadDictSetAction, &QAction::triggered, this, &TQueryForm::LoadDictSetCommand);
  connect(SaveDictSetAction, &QAction::triggered, this, &TQueryForm::SaveDictSetCommand);
  connect(ExitAction, &QAction::triggered, this, &TQueryForm::Exit);
  connect(ToolPanelAction, &QAction::triggered, this, &TQueryForm::ToggleToolPanel);
  connect(DictPanelAction, &QAction::triggered, this, &TQueryForm::ToggleDictPanel);
  connect(FulltextAction, &QAction::triggered, this, &TQueryForm::ToggleFulltext);
  connect(OptionsAction, &QAction::triggered, this, &TQueryForm::ShowOptions);
  connect(DownloadAction, &QAction::triggered, this, &TQueryForm::DownloadDictionaries);
  connect(AboutAction, &QAction::triggered, this, &TQueryForm::ShowAbout);
  connect(ActivateItem, &QAction::triggered, this, &TQueryForm::ActivateCommand);
  connect(ActivateAllItem, &QAction::triggered, this, &TQueryForm::ActivateAll);
  connect(DeactivateAllItem, &QAction::triggered, this, &TQueryForm::DeactivateAll);
  connect(MoveLeftItem, &QAction::triggered, this, &TQueryForm::MoveLeft);
  connect(MoveRightItem, &QAction::triggered, this, &TQueryForm::MoveRight);
  connect(InfoItem, &QAction::triggered, this, &TQueryForm::ShowInformation);
  connect(CloseItem, &QAction::triggered, this, &TQueryForm::CloseDictionary);
  connect(CloseAllItem, &QAction::triggered, this, &TQueryForm::CloseAll);
  connect(DictSetGroup, &QActionGroup::triggered, this, &TQueryForm::SetMenuItemClicked);
  connect(DictBar, &TDictBar::clicked, this, &TQueryForm::DictButtonClicked);
  connect(DictBar, &TDictBar::released, this, [this](int id) { State().PopupButton = id; });
  connect(DictBar, &TDictBar::contextMenu, this, &TQueryForm::ShowDictMenu);
  connect(DictBar, &TDictBar::doubleClickedEmpty, this, &TQueryForm::AddDictionaries);
  connect(localizer_, &TLocalizer::translated, this, &TQueryForm::TranslateTexts);
  connect(Timer, &QTimer::timeout, this, [this] {
    Timer->stop();
    RefreshKeyList(QueryEdit->currentText());
  });
  connect(QueryEdit, &QComboBox::editTextChanged, this, &TQueryForm::queryTextChanged);
  connect(QueryEdit, &TQueryLine::popupOpening, this, [this] { State().Typing = true; });
  connect(KeyList, &QListView::clicked, this, &TQueryForm::keyClicked);
  connect(KeyList, &QListView::doubleClicked, this, &TQueryForm::OpenSelectedKey);
  QueryEdit->lineEdit()->installEventFilter(this);
  QueryEdit->installEventFilter(this);
  KeyList->installEventFilter(this);
}

TWindowSnapshot TQueryForm::snapshot() const {
  return TWindowSnapshot{QRect(pos(), size()), lexaro::TKeyboardLayout::current().currentName(),
                         QueryEdit->currentText()};
}

QStringList TQueryForm::History() const {
  QStringList out;
  for (int i = 0; i < QueryEdit->count(); ++i) out << QueryEdit->itemText(i);
  return out;
}

int TQueryForm::Page() const { return KeyList->pageSize(); }

void TQueryForm::ApplySettings() {
  TViewSettings v = shell_.ApplySettings();
  Timer->setInterval(shell_.QueryInterval());
  QueryEdit->setPlain(!State().UseKeyHistory);
  ToolBar->setVisible(v.ToolBar);
  ToolPanelAction->setChecked(v.ToolBar);
  DictBar->setVisible(v.DictBar);
  DictPanelAction->setChecked(v.DictBar);
  applyDictBarDisplay(v.Images, v.Captions);
  if (!v.KeyboardLayout.isEmpty()) lexaro::TKeyboardLayout::current().activate(v.KeyboardLayout);
  FulltextAction->setChecked(State().FulltextSearch);
  // Fitted to the screens; the fitted bounds are the ones saved again.
  const QRect bounds = screenfit::fitToScreens(v.Bounds, minimumSize());
  move(bounds.topLeft());
  resize(bounds.size());
  localizer_->setLocaleId(v.LocaleId);
  localizer_->setSettingsFile(lexaro::text(shell_.SettingsPath()));
  localizer_->translateAll();
  TranslateTexts();
  ArrangeControls();
}

void TQueryForm::applyDictBarDisplay(bool images, bool captions) {
  Q_UNUSED(images);  // the bar has no pictures: images alone leave the buttons blank
  DictBar->setCaptionsShown(captions);
}

void TQueryForm::StoreSettings() {
  shell_.StoreSettings(snapshot());
  applyDictBarDisplay(dictBarImages(shell_.Settings), dictBarCaptions(shell_.Settings));
  QueryEdit->setPlain(!State().UseKeyHistory);
}

void TQueryForm::SaveSettings() { saveOrWarn(); }

bool TQueryForm::saveAll() {
  bool saved = shell_.SaveSettings(snapshot(), History());
  if (shell_.Started()) localizer_->storeLocaleId();
  return saved;
}

void TQueryForm::saveOrWarn() {
  if (saveAll() || saveWarned_) return;
  warnSaving(lexaro::message("SettingsNotSaved",
                             "Settings could not be saved to %1. Lexaro goes on; check that the "
                             "folder is writable and has free space."));
}

void TQueryForm::FailStart(const QString& message) {
  lexaro::TMessages::current().plain(this, message);
  shell_.RecordLastExit(message);
  failed_ = true;
}

void TQueryForm::TranslateTexts() {
  shell_.TranslateMessages([this](const QString& key, const QString& english) {
    return localizer_->message(key, english);
  });
}

void TQueryForm::HandleException(const QString& message) {
  shell_.RecordException(message);
  SaveSettings();
}

void TQueryForm::ArrangeControls() {
  if (centralWidget()->layout()) centralWidget()->layout()->activate();
}

void TQueryForm::RestartQueryTimer() {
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

void TQueryForm::queryTextChanged() {
  if (State().Typing) RestartQueryTimer();
}

void TQueryForm::RefreshKeyList(const QString& key) {
  if (QueryEdit->currentText() != key) QueryEdit->setEditText(key);
  if (key.isEmpty()) return;
  KeyList->setKeys(shell_.Query(key));
  if (KeyList->count() > 0) KeyList->setCurrentRow(0);
  emit keyListRefreshed();
}

void TQueryForm::putKey(const QString& key) {
  State().Typing = false;
  QueryEdit->setEditText(key);
  QueryEdit->lineEdit()->selectAll();
}

bool TQueryForm::handleKey(int key) {
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    OpenSelectedKey();
    return true;
  }
  if (key == Qt::Key_Escape) {
    // The whole application goes out of the way: the main window and its cards.
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->isVisible() && !w->isMinimized()) w->showMinimized();
    }
    return false;
  }
  const std::optional<keylist::TMove> move = keylist::moveForKey(key);
  if (!move) return false;
  int row = keylist::navigate(*move, KeyList->currentRow(), KeyList->count(), Page());
  if (row < 0) return true;
  KeyList->setCurrentRow(row);
  putKey(KeyList->text(row));
  return true;
}

bool TQueryForm::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress &&
      (watched == QueryEdit->lineEdit() || watched == QueryEdit || watched == KeyList)) {
    auto* k = static_cast<QKeyEvent*>(e);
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
  QueryEdit->setFocus();
}

void TQueryForm::OpenSelectedKey() {
  int row = KeyList->currentRow();
  if (row >= 0) OpenCard(KeyList->text(row));
}

void TQueryForm::OpenCard(const QString& key) {
  Timer->stop();
  if (State().UseKeyHistory && !key.isEmpty()) {
    QStringList history = History();
    bool moved = keylist::recordKey(history, key, State().KeyHistorySize);
    QString text = QueryEdit->currentText();
    QueryEdit->blockSignals(true);
    QueryEdit->clear();
    QueryEdit->addItems(history);
    QueryEdit->setEditText(text);
    QueryEdit->blockSignals(false);
    if (moved) {
      State().Typing = false;
      QueryEdit->setEditText(key);
    }
  }
  TResult* result = shell_.Read(key);
  if (!result) return;
  State().OpenedWindows->OpenCardWindow(key, result, std::nullopt, false);
}

void TQueryForm::recordCards() {
  if (cardsRestored_) shell_.SaveCards();
}

// The application's quit closes every window, this one too: after Exit that close
// records nothing.
void TQueryForm::closeEvent(QCloseEvent* e) {
  if (!ending_) recordCards();
  ending_ = true;
  e->accept();
  emit quitRequested();
}

void TQueryForm::Exit() {
  ending_ = true;
  emit quitRequested();
}

void TQueryForm::EndBySignal() {
  if (!ending_) recordCards();
  ending_ = true;
}

void TQueryForm::SaveSession() {
  if (!ending_) recordCards();
  saveAll();
}

void TQueryForm::changeEvent(QEvent* e) {
  if (e->type() == QEvent::ActivationChange && isActiveWindow()) {
    QueryEdit->setFocus();
    QueryEdit->lineEdit()->selectAll();
  }
  QMainWindow::changeEvent(e);
}

void TQueryForm::ToggleToolPanel() { togglePanel(ToolBar, ToolPanelAction, "ToolBar"); }

void TQueryForm::ToggleDictPanel() { togglePanel(DictBar, DictPanelAction, "DictBar"); }

void TQueryForm::togglePanel(QWidget* panel, QAction* action, const char* setting) {
  bool show = panel->isHidden();
  panel->setVisible(show);
  action->setChecked(show);
  shell_.SetInt("VIEW", setting, show ? 1 : 0);
  ArrangeControls();
}
