// The controls of Lexaro's main window, named as their objectName, and how they are
// made: the tool bar, the dictionary bar, the key list and the query line, the menus
// with their actions and the dictionary button menu. TQueryForm makes them once and
// gives them their behaviour.
#pragma once

#include <QStringList>
#include <functional>

class QAction;
class QMainWindow;
class QMenu;
class QTimer;
class QToolBar;
class QToolButton;
class TDictBar;
class TQueryLine;
class TSetMenu;
class QLabel;
class TKeyListBox;

struct TQueryFormControls {
  // Makes every control on window, with its shortcut, hint and object name; the set
  // menu lists setHistory and checks setInUse.
  void setupControls(QMainWindow* window, const QStringList& setHistory,
                     std::function<QString()> setInUse) {
    createControls(window, setHistory, std::move(setInUse));
    createActions(window);
    createMenus(window);
    nameControls(window);
  }

  QToolBar* ToolBar = nullptr;
  TDictBar* DictBar = nullptr;
  TKeyListBox* KeyList = nullptr;
  // Shown in the status bar while full-text search is on.
  QLabel* FulltextMark = nullptr;
  TQueryLine* QueryEdit = nullptr;
  QTimer* Timer = nullptr;
  TSetMenu* DictSetPopup = nullptr;
  QMenu* DictMenu = nullptr;
  QToolButton* LoadDictSetButton = nullptr;
  QToolButton* OptionsButton = nullptr;
  QMenu *FileMenu = nullptr, *ViewMenu = nullptr, *ToolsMenu = nullptr, *IndexesMenu = nullptr,
        *HelpMenu = nullptr;
  QAction *AddDictAction = nullptr, *LoadDictSetAction = nullptr, *SaveDictSetAction = nullptr,
          *ExitAction = nullptr, *ToolPanelAction = nullptr, *DictPanelAction = nullptr,
          *FulltextAction = nullptr, *OptionsAction = nullptr, *DownloadAction = nullptr,
          *AboutAction = nullptr, *AddFolderAction = nullptr, *FindDictsAction = nullptr;
  QAction *ActivateItem = nullptr, *ActivateAllItem = nullptr, *DeactivateAllItem = nullptr,
          *MoveLeftItem = nullptr, *MoveRightItem = nullptr, *InfoItem = nullptr,
          *CloseItem = nullptr, *CloseAllItem = nullptr;

 private:
  void createControls(QMainWindow* w, const QStringList& setHistory,
                      std::function<QString()> setInUse);
  void createActions(QMainWindow* w);
  void createMenus(QMainWindow* w);
  void nameControls(QMainWindow* w);
};
