/*
 * Connects the Lexaro main window to the program shell, the settings tree and the dictionary list.
 * It covers start-up, loading and storing settings, the set and key histories, the dictionary
 * buttons and sets, key queries with word forms and spelling suggestions, and the card registry.
 * State.Conf serves both the settings tree and the dictionary-set tree, so most readers call
 * select(State.SettingsHandle) first and CloseAllDictionaries switches trees and back. Changes to
 * the dictionary list return a TAfter telling the window to save, redraw, rearrange or requery, or
 * which buttons toggled. Word help is lazy: StartWordHelp keeps the directory and callbacks, and
 * LoadWordHelp loads the forms on the suggestions' thread at the first query with word forms.
 */
#include "lexaro/shell.h"

#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <filesystem>

#include "client/ui/application.h"
#include "client/ui/codepage.h"
#include "client/ui/localizer.h"
#include "client/ui/messages.h"
#include "lexaro/cardregistry.h"

namespace fs = std::filesystem;

namespace {

// Section names in the settings tree.
constexpr const char* kDictSet = "DICT SET";
constexpr const char* kSetHistory = "DICT SET HISTORY";
constexpr const char* kKeyList = "KEYLIST";
constexpr const char* kKeyHistory = "KEY HISTORY";

// After a change to the list: the settings and the set saved, the bar drawn again.
TAfter savedAndRedrawn() {
  TAfter after;
  after.Save = after.Redraw = true;
  return after;
}

}  // namespace

// A set may name dictionaries on DICT servers; the main window asks them.
TLexaroShell::TLexaroShell() { State.Dicts.AcceptsRemote = true; }

// The card windows go first; then the last query's record set goes back to the dictionaries that
// made it.
TLexaroShell::~TLexaroShell() {
  State.OpenedWindows.reset();
  if (State.KeyRecords) State.Dicts.FreeRecordSet(State.KeyRecords);
  State.KeyRecords = nullptr;
}

// SetDefaults runs before Program.StartUp so the struct already holds the window and Wikipedia
// defaults. The handles of both trees are kept for later select calls.
QString TLexaroShell::StartUp(const std::string& programDir, const TWindowSnapshot& defaults) {
  SetDefaults(defaults);
  const TProgramShell::TStart start = Program.StartUp(programDir);
  State.WorkDir = Program.WorkDir();
  State.SettingsHandle = Program.Settings().Handle();
  State.DictSetHandle = Program.DictSetTree().Handle();
  select(State.SettingsHandle);
  // The set-aside text is prepared even if start-up then fails.
  if (!start.SetAsideMessage.empty()) {
    setAsideMessage_ =
        setAsideText(fromCodePage(Program.SettingsPath()), fromCodePage(start.SetAsideAs));
  }
  // On failure started_ stays false, so SaveSettings later only lets the program save.
  if (!start.Ok) return QString::fromStdString(start.Failure);
  State.ReaderDll = Settings.ReaderDll;
  State.KeyscanDll = Settings.KeyscanDll;
  // Missing from the file: the Wikipedia of the interface language.
  State.WikipediaURL = Settings.WikipediaURL.empty()
                           ? TLexaroSettings::WikipediaURLFor(TLocalizer::chosenLocaleId(
                                 Settings.LocaleID == kMissing ? -1 : Settings.LocaleID))
                           : Settings.WikipediaURL;
  // An empty download address in the file falls back to kDefaultDownloadURL.
  State.DownloadURL = Settings.DownloadURL.empty() ? kDefaultDownloadURL : Settings.DownloadURL;
  started_ = true;
  return QString();
}

// The run-time defaults on the struct; the program shell writes them.
void TLexaroShell::SetDefaults(const TWindowSnapshot& w) {
  // A fresh struct, so nothing from an earlier load survives.
  Settings = TLexaroSettings();
  // No locale is stored yet: the language the localizer takes then.
  Settings.WikipediaURL = TLexaroSettings::WikipediaURLFor(TLocalizer::chosenLocaleId(-1));
  takeWindow(w);
}

void TLexaroShell::takeWindow(const TWindowSnapshot& w) {
  Settings.Top = w.Bounds.top();
  Settings.Left = w.Bounds.left();
  Settings.Height = w.Bounds.height();
  Settings.Width = w.Bounds.width();
  // The layout name and the query text are kept in the installation's code page.
  Settings.KeyboardLayout = toCodePageString(w.KeyboardLayout);
  Settings.LastKey = toCodePageString(w.QueryText);
}

// select first: State.Conf reads whichever tree was selected last.
int TLexaroShell::GetInt(const char* section, const char* item) {
  select(State.SettingsHandle);
  return State.Conf.GetInt(section, item);
}

void TLexaroShell::RestoreCards() {
  // On the way out already (a signal during a box of the start-up): the cards of the
  // last run stay recorded as they are, no window is opened for them.
  auto* app = qobject_cast<TApplication*>(QCoreApplication::instance());
  if (app && app->ending()) return;
  select(State.SettingsHandle);
  State.OpenedWindows->RestoreWindows(State.Conf);
  // SaveCardsForSession saves only once this is set, so the cards recorded last time are never
  // overwritten by an empty set.
  cardsRestored_ = true;
}

void TLexaroShell::SaveCards() {
  select(State.SettingsHandle);
  State.OpenedWindows->SaveWindows(State.Conf);
}

void TLexaroShell::MakeCards(const std::string& programDir, std::function<void(QWidget*)> translate,
                             std::function<void(const QString&)> lookUp) {
  auto cards = std::make_unique<TCardRegistry>(State.Dicts, programDir);
  // A key with no translated text falls back to the localizer, with the key taken as Latin-1 and
  // an empty default.
  cards->Context.Message = [this](const QString& key) {
    const QString kept = Message(key);
    return kept.isEmpty() ? localized(key.toLatin1().constData(), "") : kept;
  };
  cards->Context.WikipediaURL = [this] { return State.WikipediaURL; };
  cards->Context.ArticleEngine = [this] { return Settings.ArticleEngine; };
  cards->Context.Speech = [this] { return Settings.SpeechOn(); };
  cards->Context.Zoom = [this] { return Settings.ArticleZoom; };
  // Written into the settings tree at once, where a reload of the settings (the options
  // dialog's OK, closing every dictionary) finds the reader's latest, not the last saved.
  cards->Context.ZoomChanged = [this](int percent) {
    Settings.ArticleZoom = percent;
    StoreSetting(kLexaroArticleZoom);
  };
  cards->Context.AllDictionaries = [this] { return Settings.AllDictionariesShown(); };
  cards->Context.AllDictionariesChanged = [this](bool on) {
    Settings.SetAllDictionaries(on);
    StoreSetting(kLexaroAllDictionaries);
  };
  cards->Context.Translate = std::move(translate);
  // A card found by a full-text search marks the word searched for.
  cards->Context.Highlight = [this](const QString& key) {
    return State.FulltextSearch ? key : QString();
  };
  cards->Context.LookUp = std::move(lookUp);
  // The error box takes the card as its parent.
  cards->Context.Error = [](QWidget* card, const QString& text) {
    TMessages::current().error(card, localized("ErrorCaption", "Error"), text);
  };
  State.OpenedWindows = std::move(cards);
}

void TLexaroShell::EndByClose() {
  // A close saves the cards before setting ending_; an exit sets it without saving. Either way
  // later SaveCardsForSession calls do nothing.
  SaveCardsForSession();
  ending_ = true;
}

void TLexaroShell::EndByExit() { ending_ = true; }

void TLexaroShell::SaveCardsForSession() {
  if (!ending_ && cardsRestored_) SaveCards();
}

void TLexaroShell::TranslateMessages(
    const std::function<QString(const QString& key, const QString& english)>& lookUp) {
  // With their English defaults.
  static const QList<QPair<QString, QString>> kMessages = {
      {"Activate", "Activate"},
      {"Deactivate", "Deactivate"},
      {"OptionsModified", "Modified"},
      {"OptionsModifiedNeedRestart", "Modified, need restart"},
      {"CardFoundIn", "Found in "},
      {"CardDictionaries", " dictionaries"},
      {"CardReadWikipedia", "Read Wikipedia article on "},
  };
  // Each key's text is replaced by the looked-up one, or the English default when lookUp returns
  // it.
  for (const auto& [key, english] : kMessages) messages_[key] = lookUp(key, english);
}

TViewSettings TLexaroShell::ApplySettings() {
  ::load(SettingsTree(), lexaroSettingsTable(), Settings);
  const TLexaroSettings& s = Settings;
  State.QuerySize = s.QuerySize;
  State.QueryDelay = s.QueryDelay;
  State.UseKeyHistory = s.UseKeyHistory;
  State.KeyHistorySize = s.KeyHistorySize;
  State.FulltextSearch = s.FulltextSearch;
  State.WordForms = s.WordForms;
  TViewSettings v;
  v.ToolBar = s.ToolBar;
  v.DictBar = s.DictBar;
  v.Images = dictBarImages(s);
  v.Captions = dictBarCaptions(s);
  // The stored layout is offered only when RestoreLayout is on; otherwise v.KeyboardLayout keeps
  // its default.
  if (s.RestoreLayout) v.KeyboardLayout = fromCodePage(s.KeyboardLayout);
  v.Bounds = QRect(s.Left, s.Top, s.Width, s.Height);
  // kMissing in the file maps to -1.
  v.LocaleId = s.LocaleID == kMissing ? -1 : s.LocaleID;
  return v;
}

void TLexaroShell::StoreSettings(const TWindowSnapshot& w) {
  takeWindow(w);
  Settings.QuerySize = State.QuerySize;
  Settings.QueryDelay = State.QueryDelay;
  Settings.UseKeyHistory = State.UseKeyHistory;
  Settings.KeyHistorySize = State.KeyHistorySize;
  Settings.FulltextSearch = State.FulltextSearch;
  Settings.WordForms = State.WordForms;
  // The language is the localizer's to store.
  const int locale = Settings.LocaleID;
  // kMissing is stored for this one call and the old value put back afterwards, so the struct
  // keeps the language.
  Settings.LocaleID = kMissing;
  ::store(SettingsTree(), lexaroSettingsTable(), Settings, kSettingSaved);
  Settings.LocaleID = locale;
}

TLexaroSettings TLexaroShell::OptionsCopy() {
  // Starts from Settings, reloads the tree over it, then overlays the values State holds for the
  // session, so the dialog shows the live ones.
  TLexaroSettings copy = Settings;
  ::load(SettingsTree(), lexaroSettingsTable(), copy);
  copy.WorkDir = State.WorkDir;
  copy.WikipediaURL = State.WikipediaURL;
  copy.QuerySize = State.QuerySize;
  copy.QueryDelay = State.QueryDelay;
  copy.KeyHistorySize = State.KeyHistorySize;
  copy.WordForms = State.WordForms;
  return copy;
}

void TLexaroShell::TakeOptions(const TLexaroSettings& edited) {
  // The edited copy replaces Settings, State takes the session values, and everything is stored
  // with kSettingOptions.
  Settings = edited;
  State.WikipediaURL = edited.WikipediaURL;
  State.QuerySize = edited.QuerySize;
  State.QueryDelay = edited.QueryDelay;
  State.UseKeyHistory = edited.UseKeyHistory;
  State.KeyHistorySize = edited.KeyHistorySize;
  State.WordForms = edited.WordForms;
  ::store(SettingsTree(), lexaroSettingsTable(), Settings, kSettingOptions);
}

bool TLexaroShell::SaveSettings(const TWindowSnapshot& w, const QStringList& history) {
  // Before a successful start-up only the program's own save runs: the window state and key
  // history are not written.
  if (!started_) return Program.SaveSettings();
  StoreSettings(w);
  if (State.UseKeyHistory) {
    const TConfTree& tree = SettingsTree();
    // The section is rebuilt from scratch, with one subsection per key in list order. When key
    // history is off, the stored history is left as it was.
    tree.DeleteSection(kKeyHistory);
    for (const QString& key : history) {
      int n = tree.AddSection(kKeyHistory);
      tree.SetStrSubSection(kKeyHistory, "Key", toCodePageString(key), n);
    }
  }
  const bool ok = Program.SaveSettings();
  // The settings tree is selected again after the save, so later State.Conf reads go to it.
  select(State.SettingsHandle);
  return ok;
}

void TLexaroShell::RecordLastExit(const QString& message) {
  Program.RecordLastExit(toCodePageString(message));
}

void TLexaroShell::RecordException(const QString& message) {
  Program.RecordException(toCodePageString(message));
}

// access checks write permission with the real user's ids.
bool TLexaroShell::WorkDirWritable() const { return ::access(State.WorkDir.c_str(), W_OK) == 0; }

QString TLexaroShell::SavingWarning(bool atStart) {
  // Only the first call returns a text and later calls return empty, so the user is warned once
  // per session whichever case comes first.
  if (saveWarned_) return QString();
  saveWarned_ = true;
  const QString text =
      atStart ? localized("WorkDirNotWritable",
                          "The program folder %1 is not writable: settings, key history "
                          "and dictionary sets of this session will not be saved.")
              : localized("SettingsNotSaved",
                          "Settings could not be saved to %1. Lexaro goes on; check that the "
                          "folder is writable and has free space.");
  // %1 becomes the work directory.
  return text.arg(fromCodePage(State.WorkDir));
}

void TLexaroShell::ReadSetHistory() {
  select(State.SettingsHandle);
  int n = State.Conf.SectionCountSub(kSetHistory);
  // write=false: the names came from the file, so they are only added to setHistory_, and
  // duplicates are skipped.
  for (int i = 0; i < n; ++i) {
    AddSetToHistory(fromCodePage(State.Conf.GetStrSubSection(kSetHistory, "DictSetFile", i)),
                    false);
  }
}

QStringList TLexaroShell::StoredKeyHistory() {
  select(State.SettingsHandle);
  QStringList out;
  int n = State.Conf.SectionCountSub(kKeyHistory);
  for (int i = 0; i < n; ++i)
    out << fromCodePage(State.Conf.GetStrSubSection(kKeyHistory, "Key", i));
  return out;
}

QString TLexaroShell::StoredDictSetFile() {
  select(State.SettingsHandle);
  return fromCodePage(SettingsTree().Text(kLexaroDictSetFile.Section, kLexaroDictSetFile.Item));
}

std::optional<QString> TLexaroShell::LastKeyToRestore() {
  select(State.SettingsHandle);
  const char* key = State.Conf.GetStr(kKeyList, "LastKey");
  // Both are needed: RestoreLastKey exactly 1 and a stored LastKey; otherwise nothing is restored.
  if (State.Conf.GetInt(kKeyList, "RestoreLastKey") != 1 || !key) return std::nullopt;
  return fromCodePage(key);
}

// Any nonzero stored value counts as on.
bool TLexaroShell::StoredFulltext() { return GetInt(kKeyList, "FulltextSearch") != 0; }

QString TLexaroShell::NotOpenedHint(const TDictListItem& item) {
  QString why;
  switch (item.Check) {
    case IndexCheck::missing:
      why = localized("DictFileMissing", "the file is missing");
      break;
    case IndexCheck::unreadable:
      why = localized("DictFileUnreadable", "the file cannot be read");
      break;
    case IndexCheck::notIndex:
      why = localized("DictFileNotIndex", "not an index file, or a damaged one");
      break;
    // ok here means the file passed the index check but the library still refused it.
    case IndexCheck::ok:
      why = localized("DictFileRefused", "the dictionary library could not open it");
      break;
  }
  // .arg(a, b) fills %1 with the file name and %2 with the reason, for example "Not opened (the
  // file is missing): x.idx".
  return localized("DictNotOpenedHint", "Not opened (%2): %1")
      .arg(fromCodePage(item.FileName), why);
}

int TLexaroShell::RemoveNotOpened() {
  int removed = 0;
  for (const TDictListItem& item : List.Items()) {
    // Failed ones may share the identifier 0: each Close takes the first of them.
    if (!item.Usable && List.Close(item.Id)) ++removed;
  }
  // Only when something closed are the indexes re-applied and the set saved automatically under
  // the stored set file name.
  if (removed) {
    ApplySearchIndexes();
    SaveDictSet(StoredDictSetFile(), true);
  }
  return removed;
}

std::vector<TDictButton> TLexaroShell::DictButtons() {
  std::vector<TDictButton> out;
  bool popupFound = false;
  // Buttons follow the list order. Usable dictionaries show their hint and failed ones the reason.
  // If the popup button's id is no longer present, PopupButton becomes -1 so the popup actions do
  // nothing.
  for (const TDictListItem& item : List.Items()) {
    out.push_back({item.Id, fromCodePage(item.IconCaption),
                   item.Usable ? fromCodePage(item.Hint) : NotOpenedHint(item), item.Active});
    popupFound = popupFound || item.Id == State.PopupButton;
  }
  if (!popupFound) State.PopupButton = -1;
  return out;
}

TAfter TLexaroShell::AddDictionaries(const QStringList& files) {
  QStringList failed;
  for (const QString& file : files) {
    // Each file opens active (1). The newest wrapper is the last one, so that is the one checked;
    // a file that fails stays in the list.
    OpenDictionary(toCodePageString(file), 1);
    if (!Usable(State.Dicts.WrapperAt(State.Dicts.Count() - 1))) failed << file;
  }
  TAfter after = savedAndRedrawn();
  after.Arrange = after.Requery = true;
  if (failed.isEmpty()) return after;
  after.Error =
      localized("DictNotOpened",
                "Unable to open as a dictionary (not an index file, or a damaged one):\n%1\n"
                "It stays in the dictionary set; close it from its button's menu.")
          .arg(screenful(failed));
  return after;
}

TAfter TLexaroShell::ToggleDict(int id) {
  List.Toggle(id);
  ApplySearchIndexes();
  TAfter after;
  after.Toggled = {id};
  return after;
}

TAfter TLexaroShell::TogglePopup() {
  // No popup button chosen: an empty TAfter, so the window does nothing.
  if (State.PopupButton < 0) return TAfter();
  TAfter after = ToggleDict(State.PopupButton);
  ApplySearchIndexes();
  // Unlike a plain button toggle, toggling from the popup asks for a save.
  after.Save = true;
  return after;
}

TAfter TLexaroShell::SwitchAll(bool active) {
  TAfter after;
  after.Save = true;
  // The ids are collected first and then toggled, and Toggled lists exactly the items whose state
  // differed from active.
  for (const TDictListItem& item : List.Items()) {
    if (item.Active != active) after.Toggled.push_back(item.Id);
  }
  for (int id : after.Toggled) ToggleDict(id);
  return after;
}

TAfter TLexaroShell::MovePopup(TDictList::TMove move) {
  if (State.PopupButton < 0) return TAfter();
  List.Move(State.PopupButton, move);
  return savedAndRedrawn();
}

TAfter TLexaroShell::ClosePopup() {
  if (State.PopupButton < 0) return TAfter();
  List.Close(State.PopupButton);
  // The button is gone, so the popup no longer points at it.
  State.PopupButton = -1;
  ApplySearchIndexes();
  return savedAndRedrawn();
}

int TLexaroShell::OpenDictionary(const std::string& file, int active) {
  int id = List.Open(file, active);
  ApplySearchIndexes();
  return id;
}

void TLexaroShell::ApplySearchIndexes() { List.ApplySearchIndexes(State.FulltextSearch); }

void TLexaroShell::CloseAllDictionaries() {
  // The dictionary-set tree is selected, unloaded and its DICTIONARY section deleted; the settings
  // tree is selected again before the list is closed.
  select(State.DictSetHandle);
  State.Conf.Unload();
  State.Conf.DeleteSection("DICTIONARY");
  select(State.SettingsHandle);
  List.CloseAll();
  ApplySearchIndexes();
}

TSetLoad TLexaroShell::LoadDictSet(const QString& name) {
  TSetLoad out;
  std::string n = toCodePageString(name);
  // A name with a directory is kept as it is; a bare name such as "work.set" is appended directly
  // to WorkDir.
  out.Path = fromCodePage(fs::path(n).has_parent_path() ? n : State.WorkDir + n);
  std::error_code ec;
  out.Missing = !fs::is_regular_file(toCodePageString(out.Path), ec);
  // An existing file that is not a settings file is refused before anything is closed, so the
  // current set stays loaded. A missing file only sets Error and still goes on to close and load.
  if (!out.Missing && !looksLikeSettingsFile(toCodePageString(out.Path))) {
    out.NotASet = true;
    out.Error = notASetText(out.Path);
    return out;
  }
  if (out.Missing) out.Error = setMissingText(out.Path);
  CloseAllDictionaries();
  for (const std::string& file : Program.LoadDictSet(n).NotOpened) {
    out.NotOpened << fromCodePage(file);
  }
  ApplySearchIndexes();
  select(State.SettingsHandle);
  // The loaded name is written to the set history.
  State.Conf.SetStr(kDictSet, "DictSetName", "Default");
  AddSetToHistory(name, true);
  return out;
}

QString TLexaroShell::SaveDictSet(const QString& name, bool automatic) {
  const bool ok = Program.SaveDictSet(toCodePageString(name), automatic);
  AddSetToHistory(name, true);
  // Automatic saves never report, and the name enters the history even when the save failed.
  if (ok || automatic) return QString();
  return localized("DictSetNotSaved", "Unable to save the dictionary set to %1").arg(name);
}

bool TLexaroShell::AddSetToHistory(const QString& name, bool write) {
  // Case-sensitive, so "A.set" and "a.set" are two entries. A duplicate returns false and writes
  // nothing.
  if (setHistory_.contains(name, Qt::CaseSensitive)) return false;
  if (write) {
    select(State.SettingsHandle);
    // One new subsection holds the name as both the file and the display name.
    int n = State.Conf.AddSection(kSetHistory);
    std::string b = toCodePageString(name);
    State.Conf.SetStrSubSection(kSetHistory, "DictSetFile", b.c_str(), n);
    State.Conf.SetStrSubSection(kSetHistory, "DictSetName", b.c_str(), n);
  }
  setHistory_ << name;
  return true;
}

bool TLexaroShell::ToggleFulltext() {
  State.FulltextSearch = !State.FulltextSearch;
  ApplySearchIndexes();
  return State.FulltextSearch;
}

std::vector<TSortedKeys::TEntry> TLexaroShell::Query(const QString& key) {
  // The previous query's record set is freed before it is replaced; the new one stays held here
  // until the next Query or the destructor.
  if (State.KeyRecords) State.Dicts.FreeRecordSet(State.KeyRecords);
  State.KeyRecords = State.Dicts.QueryLimited(toCodePageString(key).c_str(), State.QuerySize);
  return keylist::keyEntries(State.KeyRecords);
}

TResult* TLexaroShell::Read(const QString& key) {
  return State.Dicts.Read(toCodePageString(key).c_str());
}

void TLexaroShell::OpenCard(const QString& key) {
  // A key with no result opens no card.
  if (TResult* result = Read(key))
    State.OpenedWindows->OpenCardWindow(key, result, std::nullopt, false);
}

TKeyListView TLexaroShell::QueryView(const QString& key) {
  // Loads word help at the first query with word forms; later calls return at once.
  if (State.WordForms) LoadWordHelp(key);
  TKeyListView v;
  v.Keys = Query(key);
  if (v.Keys.empty()) {
    v.Head.push_back({TKeyHeadRow::TKind::Note, localized("KeyListNotFound", "Not found"), {}});
  }
  // Case-insensitive: the key "moscow" matches the entry "Moscow".
  const auto exact = std::find_if(v.Keys.begin(), v.Keys.end(), [&](const TSortedKeys::TEntry& e) {
    return e.text.compare(key, Qt::CaseInsensitive) == 0;
  });
  if (State.FulltextSearch) {
    // Full-text search with no keys shows only the "Not found" note.
    if (v.Keys.empty()) return v;
    // The hits of the key Enter opens: the word itself, else the first key found.
    const QString opened = exact != v.Keys.end() ? exact->text : v.Keys.front().text;
    v.Head.push_back(
        {TKeyHeadRow::TKind::Note,
         localized("KeyListHits", "\"%1\": %2 hits").arg(opened).arg(CountHits(opened)),
         {}});
    return v;
  }
  // A form row is looked for only with word forms on, no exact match and a key that is a word.
  if (!State.WordForms || exact != v.Keys.end() || !wordhelp::isWord(key.toStdString())) return v;
  const QString form = Form(key);
  // The form must differ from the key beyond letter case and be a key itself; a form "go" for
  // "went" gives the row "go ← went", whose key is "go".
  if (!form.isEmpty() && form.compare(key, Qt::CaseInsensitive) != 0 && IsKey(form)) {
    v.Head.push_back({TKeyHeadRow::TKind::Form, form + QString::fromUtf8(" \u2190 ") + key, form});
  }
  // Set only when nothing was found, marking the key for spelling suggestions.
  if (v.Keys.empty()) v.SuggestFor = key;
  return v;
}

bool TLexaroShell::IsKey(const QString& key) {
  // The key itself comes first among the keys it begins, give or take its letter case.
  TRecordSet* set = State.Dicts.QueryLimited(toCodePageString(key).c_str(), 4);
  if (!set) return false;
  bool found = false;
  for (const IndexRecord* r : set->Items()) {
    if (r && r->key && fromCodePage(r->key).compare(key, Qt::CaseInsensitive) == 0) {
      found = true;
      break;
    }
  }
  // The set is freed whether or not the key was found.
  State.Dicts.FreeRecordSet(set);
  return found;
}

int TLexaroShell::CountHits(const QString& key) {
  TResult* result = Read(key);
  if (!result) return 0;
  int n = 0;
  for (const TRecordSet* set : result->Items()) {
    for (const IndexRecord* group : set->Items()) {
      // Each group is a chain linked by next, and every record in it counts: groups of 2 and 1
      // give 3.
      for (const IndexRecord* r = group; r; r = r->next) ++n;
    }
  }
  State.Dicts.FreeResult(result);
  return n;
}

void TLexaroShell::StartWordHelp(const std::string& programDir, TDeliver deliver,
                                 std::function<void()> formsLoaded) {
  // An empty program directory becomes "./".
  wordHelpDir_ = programDir.empty() ? std::string("./") : programDir;
  deliver_ = std::move(deliver);
  formsLoaded_ = std::move(formsLoaded);
}

void TLexaroShell::LoadWordHelp(const QString& firstKey) {
  // Runs once: it returns at once when the queue exists already or StartWordHelp has not given a
  // directory.
  if (suggestions_ || wordHelpDir_.empty()) return;
  std::string dictFile = wordHelpDir_;
  // A slash is added only when missing, before the file name.
  if (!dictFile.empty() && dictFile.back() != '/') dictFile += '/';
  dictFile += "zal.mcr";
  // prepare fulfils this promise, and WaitForWordHelp waits on the shared future.
  auto loaded = std::make_shared<std::promise<void>>();
  wordHelpLoaded_ = loaded->get_future().share();
  // Loading Hunspell's dictionaries takes a few tenths of a second: on the suggestions'
  // thread, not the window's. The window uses forms_ once formsReady_ says so. The
  // speller's own copy of the dictionaries (some 25 MB) is loaded with the first miss.
  // The morphology loads each Hunspell dictionary at the first word in its letters:
  // the first key typed loads that of the language the reader types in here.
  auto prepare = [this, dictFile, loaded, first = firstKey.toStdString()] {
    const bool opened = forms_.open(dictFile);
    if (opened && wordhelp::isWord(first)) forms_.form(first);
    // Form returns empty until this is set. The promise is fulfilled even when opening failed, so
    // waiters never hang.
    formsReady_ = opened;
    loaded->set_value();
    if (formsReady_ && formsLoaded_) formsLoaded_();
    // The speller opens its dictionary at the first search; the mutable flag records that it has.
    auto speller = std::make_shared<wordhelp::TSpeller>();
    return wordhelp::TSuggestionQueue::TSearch(
        [speller, dictFile, opened = false](const std::string& word) mutable {
          if (!opened) {
            speller->open(dictFile);
            opened = true;
          }
          return speller->suggest(word);
        });
  };
  // deliver_ is copied in, so done turns the words into QStrings and passes the ticket through
  // without touching this object's members.
  auto done = [deliver = deliver_](uint64_t ticket, const std::string& word,
                                   std::vector<std::string> found) {
    QStringList list;
    for (const std::string& s : found) list << QString::fromStdString(s);
    deliver(ticket, QString::fromStdString(word), list);
  };
  suggestions_ = std::make_unique<wordhelp::TSuggestionQueue>(prepare, done);
}

bool TLexaroShell::WaitForWordHelp(int milliseconds) {
  // Starts loading if that has not happened yet. False means no load was started (an invalid
  // future) or it did not finish in time.
  LoadWordHelp();
  return wordHelpLoaded_.valid() &&
         wordHelpLoaded_.wait_for(std::chrono::milliseconds(milliseconds)) ==
             std::future_status::ready;
}

QString TLexaroShell::Form(const QString& word) {
  if (!formsReady_) return {};
  return QString::fromStdString(forms_.form(word.toStdString()));
}

uint64_t TLexaroShell::AskSuggestions(const QString& word) {
  // Without a queue the ticket is 0.
  return suggestions_ ? suggestions_->ask(word.toStdString()) : 0;
}

void TLexaroShell::CancelSuggestions() {
  if (suggestions_) suggestions_->cancel();
}

bool TLexaroShell::SuggestionCurrent(uint64_t ticket) const {
  // Without a queue no ticket is current.
  return suggestions_ && suggestions_->current(ticket);
}

std::vector<TKeyHeadRow> TLexaroShell::SuggestionRows(const QString& word, const QStringList& found,
                                                      const std::vector<TKeyHeadRow>& shown) {
  constexpr int kMaxRows = 8;
  std::vector<TKeyHeadRow> rows;
  QStringList offered;
  // Keys already shown are never offered again, compared case-insensitively.
  for (const TKeyHeadRow& r : shown) offered << r.Key;
  for (const QString& s : found) {
    // At most eight rows: the word itself, a duplicate and ten new keys give eight.
    if (int(rows.size()) >= kMaxRows) break;
    // Each remaining candidate must also be a key, which costs one limited query per candidate.
    if (s.compare(word, Qt::CaseInsensitive) == 0 || offered.contains(s, Qt::CaseInsensitive) ||
        !IsKey(s))
      continue;
    offered << s;
    rows.push_back({TKeyHeadRow::TKind::Suggestion, s + " ? " + word, s});
  }
  return rows;
}
