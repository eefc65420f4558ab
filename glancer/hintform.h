// THintForm: Glancer's window for reading, over Glancer's state (TGlancer).
//
// A small borderless window, always on top, in the tooltip colours: a header (Menu,
// Stay, First, Next, the dictionary label with the record counter, Hide), the record
// in a browser, and in Stay mode a query line with its key list. It pops up beside the
// cursor when a key chord looks the clipboard up, hides itself when the mouse has left
// it, and is driven from the tray icon. Start-up, settings and shutdown run here; the
// rules live in TGlancer. The dialogs it opens are asked for by signal; what they
// change reaches it through RefreshLookUp and AcceptSettings.
#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "glancer/chordsource.h"
#include "glancer/clipboardreader.h"
#include "glancer/glancer.h"
#include "glancer/querybar.h"

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QSystemTrayIcon;
class QTimer;
class QToolButton;
class TBrowser;
class TLocalizer;

class THintForm : public QWidget {
  Q_OBJECT

 public:
  using TBrowserFactory = std::function<TBrowser*(QWidget* parent)>;

  // browser makes the record view; the engine's view unless given.
  explicit THintForm(TGlancer& glancer, TBrowserFactory browser = {});
  ~THintForm() override;

  // Start-up, settings and shutdown.
  void StartUp();
  void ApplySettings();
  void FailStart(const QString& message);
  void LoadDictSet(const std::string& name);
  // withDictSet false: Glancer.ini only.
  void SaveSettings(bool withDictSet = true);
  // OK in the options dialog: save (the set file too unless saveDictSet is false),
  // then apply.
  void AcceptSettings(bool saveDictSet);
  void ShutDown();
  bool Failed() const { return failed; }

  // Reading.
  void LookUp(const std::string& word, bool fromChord);
  void RefreshLookUp();
  void RenderRecord();
  void FirstRecord();
  void NextRecord();
  // A cross-reference of the article: its key looked up in the window, the word
  // shown before kept for Back.
  void FollowReference(const QString& key);
  // Plays the shown article's recorded sound, or speaks its key; when neither can be
  // done, the button's tool tip says why.
  void Pronounce();
  // The language of the shown dictionary's headwords (INFO.KeyLanguage); empty when
  // it names none.
  QString KeyLanguage() const;
  void GoBack();
  bool CanGoBack() const { return !history.empty(); }
  // The header's whole text; DictLabel shows it with the dictionary's name shortened
  // to leave the counter whole.
  QString DictLabelText() const { return dictLabelText; }
  // The word a miss shows, with the "not found" line; empty when no miss is shown.
  QString MissText() const;
  void ShowHintWindow(bool nearCursor);
  void HideHintWindow();
  void RestartHideTimer();
  void ToggleStay();
  void TranslateTexts();
  // The chord handler (afterChord) and the look-up command: the text the application
  // copied (TClipboardReader), in the installation's code page. Nothing read, or an
  // empty text, changes nothing.
  void LookUpClipboard(bool afterChord = true);
  void ShowOptions();
  void ShowDictionaries();
  void ShowAbout();
  // A tick of the hide timer; a click on the tray icon (QSystemTrayIcon's reason).
  void HideTimerTick();
  void TrayActivated(int reason);

  TGlancer& Glancer() { return core; }
  GlancerState& State() { return core.State; }
  // What RenderRecord could not write, shown in place of the record; empty when the
  // record is shown.
  QString RecordError() const;
  TLocalizer* Localizer() const { return localizer; }
  int KeyListLimit() const { return keyListLimit; }
  bool ChordsAvailable() const { return chords.Available(); }
  QString HintText() const { return hideText; }
  QString ShowText() const { return showText; }
  QString TrayToolTip() const;
  // The notices shown beside the tray icon (a damaged settings file set aside, no key
  // chords), oldest first.
  QStringList Notices() const { return notices; }
  int TrayImage() const { return trayImage; }

  // What the window asks of its surroundings; tests replace these.
  std::function<QPoint()> cursorPos;
  std::function<QSize()> desktopSize;
  // The screens' part that windows may take (without panels): where the stored
  // rectangle is fitted.
  std::function<QRect()> availableArea;
  // Where the record files go (the user's temporary folder unless set).
  void setTempDir(const QString& dir);
  // The keyboard hook library to install ("GlancerDll.dll").
  QString hookLibrary = QStringLiteral("GlancerDll.dll");

 signals:
  void quitRequested();
  void optionsRequested();
  void dictionariesRequested();
  void aboutRequested();
  // The opened dictionaries were replaced: a set loaded, or those that could not be
  // opened taken out of it.
  void dictionariesLoaded();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void createControls(TBrowserFactory browser);
  void createActions();
  void arrange();
  void setStayLook(bool stay);
  void queryChanged(const QString& text);
  bool dragMouse(QWidget* watched, QEvent* event, bool grip);
  void showOrHide(bool shown);
  void setTrayImage(int index);
  void showMiss(const QString& word);
  void takeFocus(int tries);
  void fitDictLabel();
  void updatePronounceButton();
  void message(const QString& caption, const QString& text);
  void showNotice(const QString& notice);
  TWindowState windowState() const;

  TGlancer& core;
  TLocalizer* localizer = nullptr;
  TChordSource chords;
  TClipboardReader clipboard;
  bool failed = false;
  bool shutDown = false;
  bool typing = false;               // a look-up from the query line's change
  bool following = false;            // a look-up of a cross-reference or of Back
  std::vector<std::string> history;  // the words shown before each reference followed
  QString dictLabelText = QStringLiteral("<< - >>");
  QString notFoundText = QStringLiteral("Not found");
  int keyListLimit = 1000;
  int trayImage = 1;
  QString showText = QStringLiteral("Show");
  QString hideText = QStringLiteral("Hide");
  QStringList notices;

 public:
  // Controls, named as objectName.
  QFrame* Panel;
  QWidget* HeaderPanel;
  QToolButton* MenuButton;
  QToolButton* StayButton;
  QToolButton* FirstButton;
  QToolButton* NextButton;
  QLabel* DictLabel;
  QToolButton* BackButton;  // left of Hide, while a reference can be gone back from
  QToolButton* HideButton;
  QToolButton* PronounceButton;  // left of Back and Hide
  QWidget* TextPanel;
  TBrowser* TextBrowser;
  QLabel* RecordErrorLabel;  // over the browser when no record file could be written
  QLabel* MissLabel;         // in place of the browser: the word no dictionary holds
  THintQueryBar* FooterPanel;
  QComboBox* QueryCombo;
  QLineEdit* QueryEdit;
  QListView* QueryList;  // the combo box's drop-down list
  QLabel* ResizeImage;
  QTimer* Timer;
  QSystemTrayIcon* TrayIcon;
  QMenu* MainPopup;
  QMenu* TrayIconPopup;
  QAction* BackAction;
  QAction* StayAction;
  QAction* PronounceAction;
  QAction* HideAction;
  QAction* OptionsAction;
  QAction* DictionariesAction;
  QAction* ExitAction;
  QAction* ShowHideAction;
  QAction* TrayOptionsAction;
  QAction* TrayDictionariesAction;
  QAction* AboutAction;
  QAction* TrayExitAction;
};
