// Lexaro's state and settings without a window. The program shell (client/
// programshell.h) holds what Glancer shares: the bindings of Treeconf and Reader, the
// settings tree (Lexaro.ini) and the dictionary set tree, the start-up, the set's load
// and save, the opened dictionaries and their list. TLexaroShell keeps what is
// Lexaro's own: the key-list query, the key history, the set history and menu, the
// cards, and the settings struct the window reads. TQueryForm shows this state and
// forwards the user's commands to it.
#pragma once

#include <QMap>
#include <QRect>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bindings/treeconfdll.h"
#include "client/conftree.h"
#include "client/dictlist.h"
#include "client/dictset.h"
#include "client/lexarosettings.h"
#include "client/openeddicts.h"
#include "client/programshell.h"
#include "client/wordhelp.h"
#include "lexaro/cards.h"
#include "lexaro/keylist.h"
#include "lexaro/keylistbox.h"

class QWidget;

struct LexaroState {
  explicit LexaroState(TProgramShell& program) : Conf(program.Conf), Dicts(program.Dicts) {}
  LexaroState(const LexaroState&) = delete;
  LexaroState& operator=(const LexaroState&) = delete;

  bool Typing = false;
  int PopupButton = -1;  // the identifier of the dictionary button last clicked; -1 none
  std::string WorkDir;   // absolute, with a trailing '/'
  std::string ReaderDll;
  std::string KeyscanDll;
  std::string WikipediaURL;
  std::string DownloadURL;
  int SettingsHandle = 0;
  int DictSetHandle = 0;
  int QuerySize = 50;
  int QueryDelay = 10;
  bool UseKeyHistory = true;
  int KeyHistorySize = 10;
  bool FulltextSearch = false;
  bool WordForms = true;  // dictionary forms and spelling suggestions in the key list
  TTreeconfDll& Conf;     // the program shell's
  TOpenedDicts& Dicts;    // the program shell's
  std::unique_ptr<TCardWindows> OpenedWindows;
  TRecordSet* KeyRecords = nullptr;  // behind the key list; given back when it is refilled
};

// The key list of a query: the head rows above the keys, and the word to ask spelling
// suggestions for (empty: none wanted).
struct TKeyListView {
  std::vector<TKeyHeadRow> Head;
  std::vector<TSortedKeys::TEntry> Keys;
  QString SuggestFor;
};

// What ApplySettings gives the window.
struct TViewSettings {
  bool ToolBar = true;
  bool DictBar = true;
  bool Images = false;  // pictures on the dictionary buttons
  bool Captions = true;
  QRect Bounds;
  QString KeyboardLayout;  // to activate; empty: leave the layout alone
  int LocaleId = -1;
};

// What StoreSettings takes from the window.
struct TWindowSnapshot {
  QRect Bounds;
  QString KeyboardLayout;
  QString QueryText;
};

struct TSetLoad {
  bool Missing = false;   // no such file: the set is now empty
  bool NotASet = false;   // not a settings file: nothing changed
  QString Path;           // the file read or looked for
  QStringList NotOpened;  // dictionaries Reader could not open (kept in the set)
  QString Error;          // what to tell the user of NotASet or Missing; else empty
};

// One button of the dictionary bar.
struct TDictButton {
  int Id;
  QString Caption;
  QString Hint;  // for one that did not open: its file and why
  bool Active;
};

// What the main window does after a command on the dictionaries, in this order.
struct TAfter {
  std::vector<int> Toggled;  // buttons to press or release, each followed by the key list
  bool Save = false;         // the settings and the set saved
  bool Arrange = false;      // the controls laid out again
  bool Redraw = false;       // the dictionary bar made again from the list
  bool Requery = false;      // the typing timer started afresh
  QString Error;             // what to tell the user in the box captioned "Error"
};

class TLexaroShell {
 public:
  static constexpr const char* kDefaultDownloadURL =
      "https://packages.debian.org/search?keywords=dict-&searchon=names&suite=stable";
  static constexpr int kMissing = 16777215;

  TLexaroShell();
  ~TLexaroShell();
  TLexaroShell(const TLexaroShell&) = delete;
  TLexaroShell& operator=(const TLexaroShell&) = delete;

  // The settings as last read from or stored into the settings tree: the walks of
  // Lexaro's settings table (client/lexarosettings.h) over Settings.
  TLexaroSettings Settings;

 private:
  TTableSettings<TLexaroSettings> settingsPort_{lexaroSettingsTable(), Settings};

 public:
  // Start-up, the trees, Reader, the set's load and save, shared with Glancer.
  TProgramShell Program{kLexaroShell, settingsPort_};
  LexaroState State{Program};
  // The opened dictionaries as the dictionary bar lists them, with their commands.
  TDictList& List = Program.List;

  // Start-up up to binding Reader: Treeconf loaded, the two trees made, the defaults
  // and Lexaro.ini read, WorkDir fixed to programDir and made current, Reader bound.
  // An empty answer is success ("Success" recorded in LOG LastExit), else the failure
  // message for FailStart.
  QString StartUp(const std::string& programDir, const TWindowSnapshot& defaults);
  bool Started() const { return started_; }

  const TConfTree& SettingsTree() const { return Program.Settings(); }
  // What the options dialog edits: the settings with the running values.
  TLexaroSettings OptionsCopy();
  // The options dialog's OK: the edited copy taken and its options stored.
  void TakeOptions(const TLexaroSettings& edited);
  // A damaged settings file set aside at start: what to tell the user; else empty.
  const QString& SetAsideMessage() const { return setAsideMessage_; }

  void SetDefaults(const TWindowSnapshot& window);
  // Reads the settings tree into State (with the cuts) and returns what the window
  // shows.
  TViewSettings ApplySettings();
  void StoreSettings(const TWindowSnapshot& window);
  // StoreSettings, the key history, Lexaro.ini, the set file (the window has the
  // localizer store the language after it). False when Lexaro.ini
  // or the set file could not be written. Before a successful start only the
  // settings tree is written (FailStart's LastExit).
  bool SaveSettings(const TWindowSnapshot& window, const QStringList& history);
  void RecordLastExit(const QString& message);
  void RecordException(const QString& message);
  // True when a file can be made in WorkDir.
  bool WorkDirWritable() const;
  // The one warning of a run that the settings are not saved, naming the program
  // folder: at start that it is not writable, later that a save failed. Empty once
  // given.
  QString SavingWarning(bool atStart);
  std::string SettingsPath() const { return State.WorkDir + "Lexaro.ini"; }

  // Settings read at start after ApplySettings; the set menu starts with the stored
  // history.
  void ReadSetHistory();
  QStringList StoredKeyHistory();
  QString StoredDictSetFile();
  std::optional<QString> LastKeyToRestore();
  bool StoredFulltext();
  int GetInt(const char* section, const char* item);
  // One row of the settings table written from Settings.
  void StoreSetting(TSettingKey key) {
    storeItem(SettingsTree(), lexaroSettingsTable(), Settings, key);
  }
  // The typing timer's interval: the query delay, never negative.
  int QueryInterval() const { return std::max(0, State.QueryDelay); }

  // The card windows of the last run reopened (none once the program is ending), and
  // the open ones recorded (in the settings tree).
  void RestoreCards();
  void SaveCards();
  // The card windows, sharing the dictionaries, the main window's texts (a key it
  // keeps no text for is looked up in the language file), the article address and
  // the error box; translate has the localizer translate a card as it is shown.
  // lookUp: what a word double-clicked in a card does (the card shows it when unset).
  void MakeCards(const std::string& programDir, std::function<void(QWidget*)> translate,
                 std::function<void(const QString&)> lookUp = {});
  // The end of the program. The close box and a signal record the open cards, and so
  // does the desktop's session manager before it; File > Exit records none, and
  // nothing is recorded once the program is ending, nor before the cards of the last
  // run were read (their WINDOW sections would be lost).
  void EndByClose();
  void EndByExit();
  void SaveCardsForSession();
  bool Ending() const { return ending_; }

  // The texts the main window keeps for itself and its cards, each looked up under
  // its key with its English default.
  void TranslateMessages(
      const std::function<QString(const QString& key, const QString& english)>& lookUp);
  QString Message(const QString& key) const { return messages_.value(key); }

  // Dictionaries.
  int OpenDictionary(const std::string& file, int active);
  void ApplySearchIndexes();
  void CloseAllDictionaries();
  TSetLoad LoadDictSet(const QString& name);
  // What to tell the user when a set saved on the user's command was not saved; else
  // empty (an automatic save fails quietly).
  QString SaveDictSet(const QString& name, bool automatic);
  // False when the set menu already has name.
  bool AddSetToHistory(const QString& name, bool write);
  const QStringList& SetHistory() const { return setHistory_; }
  // The dictionary bar's buttons, left to right; PopupButton forgotten when its
  // dictionary is gone.
  std::vector<TDictButton> DictButtons();
  // The commands on the dictionaries, each with what the window does after it.
  // Add dictionary: every file opened, active; the Error names the files that did not
  // open (they stay in the set).
  TAfter AddDictionaries(const QStringList& files);
  // The button click: switches the dictionary's activity.
  TAfter ToggleDict(int id);
  // The popup button's commands; nothing follows without a popup button.
  TAfter TogglePopup();
  TAfter MovePopup(TDictList::TMove move);
  TAfter ClosePopup();
  // Activate all and Deactivate all: every dictionary not so switched.
  TAfter SwitchAll(bool active);
  // Full-text search switched and the search indexes applied; the new state.
  bool ToggleFulltext();
  bool IsActive(int id) { return State.Dicts.IsActiveDict(id) > 0; }
  // False for a dictionary whose file is missing or is no index file: Reader may
  // still have given it an identifier, but it holds nothing.
  bool Usable(const TDictWrapper* w) { return w && List.Usable(w->Id); }
  // The hint of a dictionary that did not open: its file and why.
  static QString NotOpenedHint(const TDictListItem& item);
  // Takes every dictionary that did not open out of the set and saves the set file.
  // How many were taken out.
  int RemoveNotOpened();

  // The key list for key: the old record set given back, the new one kept.
  std::vector<TSortedKeys::TEntry> Query(const QString& key);
  // Query with what the list says above the keys: "Not found" when no key begins with
  // key; in full-text mode the hits of the key Enter opens; otherwise, with WordForms,
  // the dictionary form of a word that is no key when the form is one ("mouse <- mice").
  TKeyListView QueryView(const QString& key);
  // True when an active dictionary has key (letter case ignored).
  bool IsKey(const QString& key);
  // The records a read of key finds in every active dictionary.
  int CountHits(const QString& key);

  // Dictionary forms and spelling suggestions: mcr.so, zal.mcr in programDir and the
  // Hunspell dictionaries it names are loaded on the suggestions' own thread with the
  // first query (some 50 MB that a program only started does not carry); formsLoaded
  // runs there once the forms can be read, deliver with each answer that is still
  // current (see TSuggestionQueue).
  using TDeliver = std::function<void(uint64_t ticket, const QString& word, QStringList found)>;
  void StartWordHelp(const std::string& programDir, TDeliver deliver,
                     std::function<void()> formsLoaded = {});
  // For tests and benchmarks: loads the morphology now and waits until it is loaded (or
  // failed); false on time-out or when StartWordHelp was not called. The speller loads
  // with the first search.
  bool WaitForWordHelp(int milliseconds);
  // The dictionary form of word (empty: none, or not loaded yet).
  QString Form(const QString& word);
  uint64_t AskSuggestions(const QString& word);
  void CancelSuggestions();
  bool SuggestionCurrent(uint64_t ticket) const;
  // The suggestions that are keys of an active dictionary, each as a head row.
  std::vector<TKeyHeadRow> SuggestionRows(const QString& word, const QStringList& found,
                                          const std::vector<TKeyHeadRow>& shown);
  TResult* Read(const QString& key);
  // The card of key opened; a key no dictionary has opens none.
  void OpenCard(const QString& key);

 private:
  void select(int handle) { State.Conf.Handle = handle; }
  // The window's bounds, keyboard layout and query text into Settings.
  void takeWindow(const TWindowSnapshot& w);
  bool started_ = false;
  bool saveWarned_ = false;
  bool cardsRestored_ = false;  // the WINDOW sections read; recording them anew is right
  bool ending_ = false;         // Exit, the close box or a signal: the cards are settled
  QStringList setHistory_;
  QString setAsideMessage_;
  QMap<QString, QString> messages_;
  void LoadWordHelp(const QString& firstKey = QString());
  std::string wordHelpDir_;
  TDeliver deliver_;
  std::function<void()> formsLoaded_;
  // The queue goes first: its thread opens forms_.
  wordhelp::TFormReader forms_;
  std::atomic<bool> formsReady_{false};
  std::shared_future<void> wordHelpLoaded_;
  std::unique_ptr<wordhelp::TSuggestionQueue> suggestions_;
};
