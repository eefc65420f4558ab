#include "lexaro/shell.h"

#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <filesystem>

#include "client/dictset.h"
#include "client/indexcheck.h"
#include "client/programshell.h"
#include "client/recordpage.h"
#include "lexaro/seams.h"
#include "platform/files.h"
#include "platform/limits.h"
#include "platform/tempfiles.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kSystem = "SYSTEM";
constexpr const char* kView = "VIEW";
constexpr const char* kDictSet = "DICT SET";
constexpr const char* kSetHistory = "DICT SET HISTORY";
constexpr const char* kKeyList = "KEYLIST";
constexpr const char* kKeyHistory = "KEY HISTORY";

}  // namespace

TLexaroShell::TLexaroShell() = default;

TLexaroShell::~TLexaroShell() {
  State.OpenedWindows.reset();
  if (State.KeyRecords) State.Dicts.FreeRecordSet(State.KeyRecords);
  State.KeyRecords = nullptr;
}

TDictSetTrees TLexaroShell::trees() {
  return TDictSetTrees{State.Conf, State.SettingsHandle, State.DictSetHandle};
}

QString TLexaroShell::StartUp(const std::string& programDir, const TWindowSnapshot& defaults) {
  // Room for a descriptor per dictionary and held record file; and the record files a
  // killed run left behind (never those a running program holds) go.
  platform::raiseOpenFileLimit();
  platform::removeStaleTempFiles(platform::tempDir(), recordpage::kPrefix);
  State.WorkDir = platform::folderPath(programDir);
  if (!State.Conf.Load("Treeconf.dll")) return kTreeconfFailedMessage;
  State.SettingsHandle = State.Conf.AddIni();
  State.DictSetHandle = State.Conf.AddIni();
  select(State.SettingsHandle);
  SetDefaults(defaults);
  const std::string path = SettingsPath();
  std::error_code ec;
  if (fs::is_regular_file(path, ec)) {
    if (looksLikeSettingsFile(path)) {
      State.Conf.LoadFromFile(path.c_str());
    } else if (::access(path.c_str(), R_OK) == 0) {
      // Not a settings file: set aside, never overwritten; the defaults stay.
      const std::string aside = setAsideFile(path);
      setAsideMessage_ =
          aside.empty()
              ? lexaro::message("SettingsDamagedKept",
                                "The settings file %1 is damaged and could not be set aside; "
                                "the default settings are used.")
                    .arg(lexaro::text(path))
              : lexaro::message("SettingsDamaged",
                                "The settings file %1 was damaged. It was set aside as %2 and "
                                "the default settings are used.")
                    .arg(lexaro::text(path), lexaro::text(aside));
    }
  }
  // The working directory is always the program's, whatever the file says.
  Settings.WorkDir = State.WorkDir;
  settingstable::writeRow(SettingsTree(), lexaroSettingsTable().front(), Settings);
  // A damaged or hand-edited file may lack the library names: the usual ones then.
  State.ReaderDll = SettingsTree().Text("SYSTEM", "ReaderDll");
  State.KeyscanDll = SettingsTree().Text("SYSTEM", "KeyscanDll");
  if (State.ReaderDll.empty()) State.ReaderDll = Settings.ReaderDll = "Reader.dll";
  if (State.KeyscanDll.empty()) State.KeyscanDll = Settings.KeyscanDll = "Keyscan.dll";
  platform::setCurrentDir(State.WorkDir);
  if (!State.Dicts.Open(State.ReaderDll.c_str(), State.KeyscanDll.c_str())) {
    return kReaderFailedMessage;
  }
  State.Conf.SetStr("LOG", "LastExit", "Success");
  const std::string wiki = SettingsTree().Text(kSystem, "WikipediaURL");
  State.WikipediaURL = wiki.empty() ? kDefaultWikipediaURL : wiki;
  const std::string download = SettingsTree().Text(kSystem, "DownloadURL");
  State.DownloadURL = download.empty() ? kDefaultDownloadURL : download;
  started_ = true;
  return QString();
}

void TLexaroShell::SetDefaults(const TWindowSnapshot& w) {
  select(State.SettingsHandle);
  Settings = TLexaroSettings();
  Settings.WorkDir = State.WorkDir;
  Settings.Top = w.Bounds.top();
  Settings.Left = w.Bounds.left();
  Settings.Height = w.Bounds.height();
  Settings.Width = w.Bounds.width();
  Settings.KeyboardLayout = lexaro::bytes(w.KeyboardLayout);
  Settings.LastKey = lexaro::bytes(w.QueryText);
  ::setDefaults(SettingsTree(), lexaroSettingsTable(), Settings);
}

int TLexaroShell::GetInt(const char* section, const char* item) {
  select(State.SettingsHandle);
  return State.Conf.GetInt(section, item);
}

void TLexaroShell::RestoreCards() {
  select(State.SettingsHandle);
  State.OpenedWindows->RestoreWindows(State.Conf);
}

void TLexaroShell::SaveCards() {
  select(State.SettingsHandle);
  State.OpenedWindows->SaveWindows(State.Conf);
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
  for (const auto& [key, english] : kMessages) messages_[key] = lookUp(key, english);
}

void TLexaroShell::SetInt(const char* section, const char* item, int value) {
  select(State.SettingsHandle);
  State.Conf.SetInt(section, item, value);
}

TViewSettings TLexaroShell::ApplySettings() {
  ::load(SettingsTree(), lexaroSettingsTable(), Settings);
  const TLexaroSettings& s = Settings;
  State.QuerySize = s.QuerySize;
  State.QueryDelay = s.QueryDelay;
  State.UseKeyHistory = s.UseKeyHistory;
  State.KeyHistorySize = s.KeyHistorySize;
  State.FulltextSearch = s.FulltextSearch;
  TViewSettings v;
  v.ToolBar = s.ToolBar;
  v.DictBar = s.DictBar;
  v.Images = dictBarImages(s);
  v.Captions = dictBarCaptions(s);
  if (s.RestoreLayout) v.KeyboardLayout = lexaro::text(s.KeyboardLayout);
  v.Bounds = QRect(s.Left, s.Top, s.Width, s.Height);
  v.LocaleId = s.LocaleID == kMissing ? -1 : s.LocaleID;
  return v;
}

void TLexaroShell::StoreSettings(const TWindowSnapshot& w) {
  Settings.Top = w.Bounds.top();
  Settings.Left = w.Bounds.left();
  Settings.Height = w.Bounds.height();
  Settings.Width = w.Bounds.width();
  Settings.KeyboardLayout = lexaro::bytes(w.KeyboardLayout);
  Settings.LastKey = lexaro::bytes(w.QueryText);
  Settings.QuerySize = State.QuerySize;
  Settings.QueryDelay = State.QueryDelay;
  Settings.UseKeyHistory = State.UseKeyHistory;
  Settings.KeyHistorySize = State.KeyHistorySize;
  Settings.FulltextSearch = State.FulltextSearch;
  // The language is the localizer's to store.
  const int locale = Settings.LocaleID;
  Settings.LocaleID = kMissing;
  ::store(SettingsTree(), lexaroSettingsTable(), Settings, kSettingSaved);
  Settings.LocaleID = locale;
}

TLexaroSettings TLexaroShell::OptionsCopy() {
  TLexaroSettings copy = Settings;
  ::load(SettingsTree(), lexaroSettingsTable(), copy);
  copy.WorkDir = State.WorkDir;
  copy.WikipediaURL = State.WikipediaURL;
  copy.QuerySize = State.QuerySize;
  copy.QueryDelay = State.QueryDelay;
  copy.KeyHistorySize = State.KeyHistorySize;
  return copy;
}

void TLexaroShell::TakeOptions(const TLexaroSettings& edited) {
  Settings = edited;
  State.WikipediaURL = edited.WikipediaURL;
  State.QuerySize = edited.QuerySize;
  State.QueryDelay = edited.QueryDelay;
  State.UseKeyHistory = edited.UseKeyHistory;
  State.KeyHistorySize = edited.KeyHistorySize;
  ::store(SettingsTree(), lexaroSettingsTable(), Settings, kSettingOptions);
}

bool TLexaroShell::SaveSettings(const TWindowSnapshot& w, const QStringList& history) {
  select(State.SettingsHandle);
  if (!started_) return State.Conf.SaveToFile(SettingsPath().c_str()) == 1;
  StoreSettings(w);
  if (State.UseKeyHistory) {
    State.Conf.DeleteSection(kKeyHistory);
    for (const QString& key : history) {
      int n = State.Conf.AddSection(kKeyHistory);
      State.Conf.SetStrSubSection(kKeyHistory, "Key", lexaro::bytes(key).c_str(), n);
    }
  }
  bool ok = State.Conf.SaveToFile(SettingsPath().c_str()) == 1;
  const char* set = State.Conf.GetStr(kDictSet, "DictSetFile");
  ok = SaveDictSet(lexaro::text(set), true) && ok;
  select(State.SettingsHandle);
  return ok;
}

void TLexaroShell::RecordLastExit(const QString& message) {
  select(State.SettingsHandle);
  State.Conf.SetStr("LOG", "LastExit", lexaro::bytes(message).c_str());
}

void TLexaroShell::RecordException(const QString& message) {
  select(State.SettingsHandle);
  int n = State.Conf.AddSection("EXCEPTION");
  State.Conf.SetStrSubSection("EXCEPTION", "Message", lexaro::bytes(message).c_str(), n);
}

bool TLexaroShell::WorkDirWritable() const { return ::access(State.WorkDir.c_str(), W_OK) == 0; }

QStringList TLexaroShell::StoredSetHistory() {
  select(State.SettingsHandle);
  QStringList out;
  int n = State.Conf.SectionCountSub(kSetHistory);
  for (int i = 0; i < n; ++i) {
    out << lexaro::text(State.Conf.GetStrSubSection(kSetHistory, "DictSetFile", i));
  }
  return out;
}

QStringList TLexaroShell::StoredKeyHistory() {
  select(State.SettingsHandle);
  QStringList out;
  int n = State.Conf.SectionCountSub(kKeyHistory);
  for (int i = 0; i < n; ++i)
    out << lexaro::text(State.Conf.GetStrSubSection(kKeyHistory, "Key", i));
  return out;
}

QString TLexaroShell::StoredDictSetFile() {
  select(State.SettingsHandle);
  return lexaro::text(State.Conf.GetStr(kDictSet, "DictSetFile"));
}

std::optional<QString> TLexaroShell::LastKeyToRestore() {
  select(State.SettingsHandle);
  const char* key = State.Conf.GetStr(kKeyList, "LastKey");
  if (State.Conf.GetInt(kKeyList, "RestoreLastKey") != 1 || !key) return std::nullopt;
  return lexaro::text(key);
}

bool TLexaroShell::StoredFulltext() { return GetInt(kKeyList, "FulltextSearch") != 0; }

QString TLexaroShell::NotOpenedHint(const TDictListItem& item) {
  QString why;
  switch (item.Check) {
    case IndexCheck::missing:
      why = lexaro::message("DictFileMissing", "the file is missing");
      break;
    case IndexCheck::unreadable:
      why = lexaro::message("DictFileUnreadable", "the file cannot be read");
      break;
    case IndexCheck::notIndex:
      why = lexaro::message("DictFileNotIndex", "not an index file, or a damaged one");
      break;
    case IndexCheck::ok:
      why = lexaro::message("DictFileRefused", "the dictionary library could not open it");
      break;
  }
  return lexaro::message("DictNotOpenedHint", "Not opened (%2): %1")
      .arg(lexaro::text(item.FileName), why);
}

int TLexaroShell::RemoveNotOpened() {
  int removed = 0;
  for (const TDictListItem& item : List.Items()) {
    // Failed ones may share the identifier 0: each Close takes the first of them.
    if (!item.Usable && List.Close(item.Id)) ++removed;
  }
  if (removed) {
    ApplySearchIndexes();
    SaveDictSet(StoredDictSetFile(), true);
  }
  return removed;
}

int TLexaroShell::OpenDictionary(const std::string& file, int active) {
  int id = List.Open(file, active);
  ApplySearchIndexes();
  return id;
}

void TLexaroShell::ApplySearchIndexes() { List.ApplySearchIndexes(State.FulltextSearch); }

void TLexaroShell::CloseAllDictionaries() {
  select(State.DictSetHandle);
  State.Conf.Unload();
  State.Conf.DeleteSection("DICTIONARY");
  select(State.SettingsHandle);
  List.CloseAll();
  ApplySearchIndexes();
}

TSetLoad TLexaroShell::LoadDictSet(const QString& name) {
  TSetLoad out;
  std::string n = lexaro::bytes(name);
  out.Path = lexaro::text(fs::path(n).has_parent_path() ? n : State.WorkDir + n);
  std::error_code ec;
  out.Missing = !fs::is_regular_file(lexaro::bytes(out.Path), ec);
  if (!out.Missing && !looksLikeSettingsFile(lexaro::bytes(out.Path))) {
    out.NotASet = true;
    return out;
  }
  CloseAllDictionaries();
  ::LoadDictSet(trees(), State.Dicts, n, State.WorkDir, LexaroDictSet, [&](int, int) {
    if (!List.CheckLast())
      out.NotOpened << lexaro::text(State.Dicts.WrapperAt(State.Dicts.Count() - 1)->FileName);
  });
  ApplySearchIndexes();
  select(State.SettingsHandle);
  State.Conf.SetStr(kDictSet, "DictSetName", "Default");
  AddSetToHistory(name, true);
  return out;
}

bool TLexaroShell::SaveDictSet(const QString& name, bool automatic) {
  bool ok = ::SaveDictSet(trees(), State.Dicts, lexaro::bytes(name), State.WorkDir, automatic,
                          LexaroDictSet) == 1;
  AddSetToHistory(name, true);
  return ok;
}

bool TLexaroShell::AddSetToHistory(const QString& name, bool write) {
  if (setHistory_.contains(name, Qt::CaseSensitive)) return false;
  if (write) {
    select(State.SettingsHandle);
    int n = State.Conf.AddSection(kSetHistory);
    std::string b = lexaro::bytes(name);
    State.Conf.SetStrSubSection(kSetHistory, "DictSetFile", b.c_str(), n);
    State.Conf.SetStrSubSection(kSetHistory, "DictSetName", b.c_str(), n);
  }
  setHistory_ << name;
  return true;
}

bool TLexaroShell::ToggleDict(int id) {
  const bool active = List.Toggle(id);
  ApplySearchIndexes();
  return active;
}

std::vector<TSortedKeys::TEntry> TLexaroShell::Query(const QString& key) {
  if (State.KeyRecords) State.Dicts.FreeRecordSet(State.KeyRecords);
  State.KeyRecords = State.Dicts.QueryLimited(lexaro::bytes(key).c_str(), State.QuerySize);
  return keylist::keyEntries(State.KeyRecords);
}

TResult* TLexaroShell::Read(const QString& key) {
  return State.Dicts.Read(lexaro::bytes(key).c_str());
}
