// TQueryForm, Lexaro's main window: the query line, the sorted key list, the tool bar
// and the dictionary bar. It shows the state of its TLexaroShell and forwards the
// user's commands to it; the rules live in the shell and in keylist.h.
#pragma once

#include <QMainWindow>
#include <QTimer>
#include <memory>

#include "lexaro/queryformcontrols.h"
#include "lexaro/queryline.h"
#include "lexaro/setmenu.h"
#include "lexaro/shell.h"

class TSortedListBox;
class QToolBar;
class QToolButton;
class TDictBar;
class TInfoForm;
class TOptionsForm;
class TAboutForm;
class TLocalizer;
class TRemoteLookup;
struct TRemoteAnswer;

class TQueryForm : public QMainWindow, public TQueryFormControls {
  Q_OBJECT
 public:
  using LexaroState = ::LexaroState;

  // Runs StartUp. programDir: where Lexaro.ini, the libraries and the set live.
  explicit TQueryForm(const QString& programDir, QWidget* parent = nullptr);
  // SaveSettings.
  ~TQueryForm() override;

  LexaroState& State() { return shell_.State; }
  TLexaroShell& Shell() { return shell_; }
  bool Failed() const { return failed_; }
  void setDialogs(TInfoForm* info, TOptionsForm* options, TAboutForm* about = nullptr);

  // Part of the window's operations that the commands and tests reach.
  void ApplySettings();
  void StoreSettings();
  void SaveSettings();
  void FailStart(const QString& message);
  void TranslateTexts();
  void HandleException(const QString& message);
  void RestartQueryTimer();
  void StartQueryTimer();
  void RefreshKeyList(const QString& key);
  void OpenSelectedKey();
  void OpenCard(const QString& key);
  void ArrangeControls();
  void RebuildDictBar();
  void LoadDictSet(const QString& name);
  void SaveDictSet(const QString& name, bool automatic);

  // Commands (menus, tool bar, dictionary bar, context menu).
  void AddDictionaries();
  // Add folder ... and Find dictionaries on this computer ... (queryformdicts.cpp).
  void AddFolder();
  void FindDictionaries();
  // Indexes opened, sources compiled first into the dictionary folder, with progress.
  void AddDictionaryFiles(const QStringList& files);
  // The set's compiled dictionaries whose source changed compiled again, and the set
  // read anew when any was.
  void RecompileChanged();
  void LoadDictSetCommand();
  void SaveDictSetCommand();
  // File > Exit: the program ends without recording the open cards.
  void Exit();
  // A signal ends the program as the close box does: the open cards recorded (the
  // rest is saved as the window is destroyed).
  void EndBySignal();
  // The desktop's session manager asks: everything the close box keeps, on disk now.
  void SaveSession();
  void ToggleFulltext();
  void ShowOptions();
  void ShowAbout();
  void DictButtonClicked(int id);
  void ShowInformation();
  void CloseAll();
  void ShowDictMenu(int id, const QPoint& globalPos);

  QString Message(const QString& key) const { return shell_.Message(key); }
  QStringList History() const;
  int Page() const;

 signals:
  // The key list was refilled (by the typing timer, a command or a navigation).
  void keyListRefreshed();
  // The window was closed, or File > Exit: the program ends.
  void quitRequested();
  // The spelling suggestions of the list's word came and shown rows of them were added.
  void suggestionsAnswered(int shown);

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void connectControls();
  bool handleKey(int key);
  void queryTextChanged();
  void keyClicked();
  void putKey(const QString& key);
  bool saveAll();
  TWindowSnapshot snapshot() const;
  // The tool bar or the dictionary bar shown or hidden, with its menu item and setting.
  void togglePanel(QWidget* panel, QAction* action, bool& setting, TSettingKey key);
  // What the shell says follows a command on the dictionaries.
  void follow(const TAfter& after);
  // The frame, not only the inside, moved onto the screen (and cut to it), once the
  // window has one.
  void fitFrameToScreen();
  // The status bar says whether full-text search is on.
  void showFulltextMark();
  void formsLoaded();
  void suggestionsFound(uint64_t ticket, const QString& word, const QStringList& found);
  // The dictionaries on DICT servers (queryformremote.cpp): their keys merged into the
  // list and their articles joined to the card once they arrive; what failed in the
  // status line.
  void askRemoteKeys(const QString& key);
  void askRemoteArticles(const QString& key);
  void takeRemoteAnswer(const TRemoteAnswer& answer);

  TLexaroShell shell_;
  bool failed_ = false;
  TInfoForm* infoForm_ = nullptr;
  TOptionsForm* optionsForm_ = nullptr;
  TAboutForm* aboutForm_ = nullptr;
  TLocalizer* localizer_ = nullptr;
  bool frameFitted_ = false;
  QString suggestFor_;               // the word of the list whose suggestions are awaited
  TRemoteLookup* remote_ = nullptr;  // made when the first server is asked
};
