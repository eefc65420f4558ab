/*
 * Builds the main window's widgets in four steps that setupControls calls in order. createControls
 * makes the tool bar, dictionary bar, key list, query line, status label, timer and the two pop-up
 * menus. createActions then makes the window's actions and fills DictMenu, which must already
 * exist. createMenus puts those actions in the menu bar and tool bar. nameControls runs last,
 * because it calls setObjectName on every pointer the earlier steps set.
 */
#include "lexaro/queryformcontrols.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "lexaro/dictbar.h"
#include "lexaro/keylistbox.h"
#include "lexaro/queryline.h"
#include "lexaro/setmenu.h"

void TQueryFormControls::createControls(QMainWindow* w, const QStringList& setHistory,
                                        std::function<QString()> setInUse) {
  ToolBar = new QToolBar(w);
  ToolBar->setMovable(false);
  ToolBar->setFloatable(false);
  ToolBar->setIconSize(QSize(16, 16));
  // The tool bar cannot be hidden from Qt's own context menu, and the window shows no context menu
  // at all; ToolPanelAction governs it instead.
  ToolBar->toggleViewAction()->setVisible(false);
  w->setContextMenuPolicy(Qt::NoContextMenu);
  w->addToolBar(Qt::TopToolBarArea, ToolBar);

  auto* central = new QWidget(w);
  auto* box = new QVBoxLayout(central);
  box->setContentsMargins(2, 0, 2, 2);
  box->setSpacing(2);
  DictBar = new TDictBar(central);
  KeyList = new TKeyListBox(central);
  // The key list takes no focus, so keys go to the query line. Uniform item sizes let the view
  // skip measuring each row.
  KeyList->setFocusPolicy(Qt::NoFocus);
  KeyList->setUniformItemSizes(true);
  QueryEdit = new TQueryLine(central);
  box->addWidget(DictBar);
  // Stretch factor 1: the key list takes all spare height, while the dictionary bar and query line
  // keep their own.
  box->addWidget(KeyList, 1);
  box->addWidget(QueryEdit);
  w->setCentralWidget(central);
  FulltextMark = new QLabel(w);
  w->statusBar()->setSizeGripEnabled(false);
  w->statusBar()->addWidget(FulltextMark);
  // The status bar starts hidden.
  w->statusBar()->hide();

  Timer = new QTimer(w);
  // Single-shot, so each start gives at most one timeout.
  Timer->setSingleShot(true);
  DictSetPopup = new TSetMenu(setHistory, std::move(setInUse), w);
  DictMenu = new QMenu(w);
}

void TQueryFormControls::createActions(QMainWindow* w) {
  QStyle* s = w->style();
  // Each action is added to the window and has a window-wide shortcut, so a key such as F6 still
  // works while the tool bar is hidden. An empty hint falls back to the text as the tool tip.
  auto make = [w](QAction*& a, const QString& text, const QKeySequence& key, const QString& hint,
                  const QIcon& icon = QIcon()) {
    a = new QAction(icon, text, w);
    a->setShortcut(key);
    a->setShortcutContext(Qt::WindowShortcut);
    a->setToolTip(hint.isEmpty() ? text : hint);
    w->addAction(a);
  };
  make(AddDictAction, "Add dictionary ...", Qt::Key_Insert, "Add dictionary",
       s->standardIcon(QStyle::SP_FileIcon));
  make(AddFolderAction, "Add folder ...", QKeySequence(), "Add the dictionaries of a folder");
  make(FindDictsAction, "Find dictionaries on this computer ...", QKeySequence(),
       "Find the dictionaries this computer has");
  make(LoadDictSetAction, "Load dictionary set ...", QKeySequence("Ctrl+L"),
       "Load dictionary set from file", s->standardIcon(QStyle::SP_DialogOpenButton));
  make(SaveDictSetAction, "Save dictionary set...", QKeySequence("Ctrl+S"),
       "Save current dictionary set to file", s->standardIcon(QStyle::SP_DialogSaveButton));
  make(ExitAction, "Exit", QKeySequence(), QString());
  make(ToolPanelAction, "Tool panel", Qt::Key_F6, QString());
  make(DictPanelAction, "Dictionary panel", Qt::Key_F7, "Show dictionary panel",
       s->standardIcon(QStyle::SP_FileDialogListView));
  make(FulltextAction, "Fulltext search", QKeySequence("Ctrl+F"),
       "Perform search in fulltext index", s->standardIcon(QStyle::SP_FileDialogContentsView));
  make(OptionsAction, "Options...", QKeySequence("Ctrl+P"), "Display options dialog",
       s->standardIcon(QStyle::SP_FileDialogDetailedView));
  make(DownloadAction, "Download dictionaries...", QKeySequence(), QString());
  make(AboutAction, "About ...", QKeySequence(), QString());
  ToolPanelAction->setCheckable(true);
  DictPanelAction->setCheckable(true);
  FulltextAction->setCheckable(true);

  // DictMenu items get only a text: no shortcut, icon or hint.
  auto item = [this](QAction*& a, const QString& text) { a = DictMenu->addAction(text); };
  item(ActivateItem, "Activate");
  // The bold first item marks it as the menu's main command.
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

void TQueryFormControls::createMenus(QMainWindow* w) {
  FileMenu = w->menuBar()->addMenu("&File");
  FileMenu->addAction(AddDictAction);
  FileMenu->addAction(AddFolderAction);
  FileMenu->addAction(FindDictsAction);
  FileMenu->addAction(LoadDictSetAction);
  FileMenu->addAction(SaveDictSetAction);
  FileMenu->addSeparator();
  FileMenu->addAction(ExitAction);
  ViewMenu = w->menuBar()->addMenu("&View");
  ViewMenu->addAction(ToolPanelAction);
  ViewMenu->addAction(DictPanelAction);
  ToolsMenu = w->menuBar()->addMenu("&Tools");
  IndexesMenu = ToolsMenu->addMenu("Indexes");
  IndexesMenu->addAction(FulltextAction);
  ToolsMenu->addAction(OptionsAction);
  HelpMenu = w->menuBar()->addMenu("&Help");
  HelpMenu->addAction(DownloadAction);
  HelpMenu->addSeparator();
  HelpMenu->addAction(AboutAction);

  ToolBar->addAction(AddDictAction);
  ToolBar->addAction(LoadDictSetAction);
  // widgetForAction gives the button the tool bar made for the action, so this only works after
  // addAction. MenuButtonPopup: the button runs the load command, and its arrow opens the set
  // history.
  LoadDictSetButton = qobject_cast<QToolButton*>(ToolBar->widgetForAction(LoadDictSetAction));
  LoadDictSetButton->setMenu(DictSetPopup);
  LoadDictSetButton->setPopupMode(QToolButton::MenuButtonPopup);
  ToolBar->addAction(SaveDictSetAction);
  ToolBar->addSeparator();
  ToolBar->addAction(DictPanelAction);
  ToolBar->addAction(FulltextAction);
  ToolBar->addAction(OptionsAction);
  // Taken the same way, after OptionsAction was added to the tool bar.
  OptionsButton = qobject_cast<QToolButton*>(ToolBar->widgetForAction(OptionsAction));
}

void TQueryFormControls::nameControls(QMainWindow* w) {
  w->setObjectName("QueryForm");
  // Pairs each control with the object name it carries. DictMenu is named "DictPopup".
  const QList<QPair<QObject*, const char*>> names = {
      {ToolBar, "ToolBar"},
      {DictBar, "DictBar"},
      {KeyList, "KeyList"},
      {FulltextMark, "FulltextMark"},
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
      {AddFolderAction, "AddFolderAction"},
      {FindDictsAction, "FindDictsAction"},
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
  // A null pointer in the list would crash here, so every control above must already exist.
  for (auto [object, name] : names) object->setObjectName(name);
}
