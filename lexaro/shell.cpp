#include "lexaro/shell.h"

#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <filesystem>

#include "client/dictset.h"
#include "client/indexcheck.h"
#include "lexaro/seams.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kSystem = "SYSTEM";
constexpr const char* kView = "VIEW";
constexpr const char* kDictSet = "DICT SET";
constexpr const char* kSetHistory = "DICT SET HISTORY";
constexpr const char* kKeyList = "KEYLIST";
constexpr const char* kKeyHistory = "KEY HISTORY";

// A file the user offers as a dictionary set is one when it is empty or text with at
// least one section header; Treeconf would read anything, and the set file is
// rewritten at exit, so a wrong file chosen must not be taken.
bool looksLikeSettingsFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  QByteArray head = f.read(1 << 16);
  if (head.contains('\0')) return false;
  if (head.trimmed().isEmpty()) return true;
  return head.startsWith('[') || head.contains("\n[");
}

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
  State.WorkDir = platform::folderPath(programDir);
  if (!State.Conf.Load("Treeconf.dll")) {
    return "Unable to load Treeconf module. Exiting...";
  }
  State.SettingsHandle = State.Conf.AddIni();
  State.DictSetHandle = State.Conf.AddIni();
  select(State.SettingsHandle);
  SetDefaults(defaults);
  std::error_code ec;
  if (fs::exists(SettingsPath(), ec)) State.Conf.LoadFromFile(SettingsPath().c_str());
  // The working directory is always the program's, whatever the file says.
  State.Conf.SetStr(kSystem, "WorkDir", State.WorkDir.c_str());
  const char* reader = State.Conf.GetStr(kSystem, "ReaderDll");
  const char* keyscan = State.Conf.GetStr(kSystem, "KeyscanDll");
  State.ReaderDll = reader ? reader : "";
  State.KeyscanDll = keyscan ? keyscan : "";
  platform::setCurrentDir(State.WorkDir);
  if (!State.Dicts.Open(State.ReaderDll.c_str(), State.KeyscanDll.c_str())) {
    return "Unable to load Reader/Keyscan modules. Exiting...";
  }
  State.Conf.SetStr("LOG", "LastExit", "Success");
  const char* wiki = State.Conf.GetStr(kSystem, "WikipediaURL");
  State.WikipediaURL = wiki && *wiki ? wiki : kDefaultWikipediaURL;
  const char* download = State.Conf.GetStr(kSystem, "DownloadURL");
  State.DownloadURL = download && *download ? download : kDefaultDownloadURL;
  started_ = true;
  return QString();
}

void TLexaroShell::SetDefaults(const TWindowSnapshot& w) {
  select(State.SettingsHandle);
  auto& c = State.Conf;
  c.SetStr(kSystem, "WorkDir", State.WorkDir.c_str());
  c.SetStr(kSystem, "ReaderDll", "Reader.dll");
  c.SetStr(kSystem, "KeyscanDll", "Keyscan.dll");
  c.SetStr(kSystem, "WikipediaURL", kDefaultWikipediaURL);
  c.SetStr(kSystem, "DownloadURL", kDefaultDownloadURL);
  c.SetInt(kView, "DictBar", 1);
  c.SetInt(kView, "ToolBar", 1);
  c.SetInt(kView, "MenuBar", 1);
  c.SetInt(kView, "Top", w.Bounds.top());
  c.SetInt(kView, "Left", w.Bounds.left());
  c.SetInt(kView, "Height", w.Bounds.height());
  c.SetInt(kView, "Width", w.Bounds.width());
  c.SetInt(kView, "DictBarImage", 0);
  c.SetInt(kView, "DictBarText", 1);
  c.SetStr(kDictSet, "DictSetFile", "LexaroDicts.ini");
  c.SetStr(kDictSet, "DictSetName", "Default");
  c.SetInt(kKeyList, "RestoreLayout", 1);
  c.SetStr(kKeyList, "KeyboardLayout", lexaro::bytes(w.KeyboardLayout).c_str());
  c.SetInt(kKeyList, "QuerySize", 50);
  c.SetInt(kKeyList, "QueryDelay", 10);
  c.SetInt(kKeyList, "RestoreLastKey", 1);
  c.SetStr(kKeyList, "LastKey", lexaro::bytes(w.QueryText).c_str());
  c.SetInt(kKeyList, "UseKeyHistory", 1);
  c.SetInt(kKeyList, "KeyHistorySize", 10);
  c.SetInt(kKeyList, "FulltextSearch", 0);
}

int TLexaroShell::GetInt(const char* section, const char* item) {
  select(State.SettingsHandle);
  return State.Conf.GetInt(section, item);
}

bool TLexaroShell::StoredCaptions() { return GetInt(kView, "DictBarText") != 0; }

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
  select(State.SettingsHandle);
  auto& c = State.Conf;
  State.QuerySize = std::min(c.GetInt(kKeyList, "QuerySize"), 1000);
  State.QueryDelay = std::min(c.GetInt(kKeyList, "QueryDelay"), 1000);
  State.UseKeyHistory = c.GetInt(kKeyList, "UseKeyHistory") != 0;
  State.KeyHistorySize = std::min(c.GetInt(kKeyList, "KeyHistorySize"), 100);
  TViewSettings v;
  v.ToolBar = c.GetInt(kView, "ToolBar") == 1;
  v.DictBar = c.GetInt(kView, "DictBar") == 1;
  v.Images = c.GetInt(kView, "DictBarImage") == 1;
  v.Captions = !(v.Images && c.GetInt(kView, "DictBarText") != 1);
  if (c.GetInt(kKeyList, "RestoreLayout") == 1) {
    v.KeyboardLayout = lexaro::text(c.GetStr(kKeyList, "KeyboardLayout"));
  }
  State.FulltextSearch = c.GetInt(kKeyList, "FulltextSearch") != 0;
  v.Bounds = QRect(c.GetInt(kView, "Left"), c.GetInt(kView, "Top"), c.GetInt(kView, "Width"),
                   c.GetInt(kView, "Height"));
  int locale = c.GetInt("Locale", "LocaleID");
  v.LocaleId = locale == kMissing ? -1 : locale;
  return v;
}

void TLexaroShell::StoreSettings(const TWindowSnapshot& w) {
  select(State.SettingsHandle);
  auto& c = State.Conf;
  c.SetInt(kView, "Top", w.Bounds.top());
  c.SetInt(kView, "Left", w.Bounds.left());
  c.SetInt(kView, "Height", w.Bounds.height());
  c.SetInt(kView, "Width", w.Bounds.width());
  c.SetStr(kKeyList, "KeyboardLayout", lexaro::bytes(w.KeyboardLayout).c_str());
  c.SetStr(kKeyList, "LastKey", lexaro::bytes(w.QueryText).c_str());
  c.SetInt(kKeyList, "QuerySize", State.QuerySize);
  c.SetInt(kKeyList, "QueryDelay", State.QueryDelay);
  c.SetInt(kKeyList, "UseKeyHistory", State.UseKeyHistory ? 1 : 0);
  c.SetInt(kKeyList, "KeyHistorySize", State.KeyHistorySize);
  c.SetInt(kKeyList, "FulltextSearch", State.FulltextSearch ? 1 : 0);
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

void TLexaroShell::checkOpened() {
  const TDictWrapper* w = State.Dicts.WrapperAt(State.Dicts.Count() - 1);
  if (!w) return;
  const IndexCheck check = checkIndexFile(w->FileName);
  if (w->Id == 0 || check != IndexCheck::ok) {
    unusable_[w->FileName] = check;
  } else {
    unusable_.erase(w->FileName);
  }
}

QString TLexaroShell::NotOpenedReason(const TDictWrapper* w) const {
  auto it = w ? unusable_.find(w->FileName) : unusable_.end();
  if (it == unusable_.end()) return QString();
  switch (it->second) {
    case IndexCheck::missing:
      return lexaro::message("DictFileMissing", "the file is missing");
    case IndexCheck::unreadable:
      return lexaro::message("DictFileUnreadable", "the file cannot be read");
    case IndexCheck::notIndex:
      return lexaro::message("DictFileNotIndex", "not an index file, or a damaged one");
    case IndexCheck::ok:
      break;
  }
  return lexaro::message("DictFileRefused", "the dictionary library could not open it");
}

int TLexaroShell::RemoveNotOpened() {
  std::vector<int> ids;
  for (int i = 0; i < State.Dicts.Count(); ++i) {
    const TDictWrapper* w = State.Dicts.WrapperAt(i);
    if (!Usable(w)) ids.push_back(w->Id);
  }
  for (int id : ids) State.Dicts.CloseDict(id);
  if (!ids.empty()) {
    ApplySearchIndexes();
    SaveDictSet(StoredDictSetFile(), true);
  }
  return int(ids.size());
}

int TLexaroShell::OpenDictionary(const std::string& file, int active) {
  int id = OpenDictionaryFile(State.Dicts, file, active);
  checkOpened();
  ApplySearchIndexes();
  return id;
}

void TLexaroShell::ApplySearchIndexes() {
  if (State.FulltextSearch) {
    State.Dicts.AddSearchIndexAll(2);
    State.Dicts.RemoveSearchIndexAll(1);
  } else {
    State.Dicts.RemoveSearchIndexAll(2);
    State.Dicts.AddSearchIndexAll(1);
  }
}

void TLexaroShell::CloseAllDictionaries() {
  select(State.DictSetHandle);
  State.Conf.Unload();
  State.Conf.DeleteSection("DICTIONARY");
  select(State.SettingsHandle);
  State.Dicts.CloseAll();
  ApplySearchIndexes();
}

TSetLoad TLexaroShell::LoadDictSet(const QString& name) {
  TSetLoad out;
  std::string n = lexaro::bytes(name);
  out.Path = lexaro::text(fs::path(n).has_parent_path() ? n : State.WorkDir + n);
  std::error_code ec;
  out.Missing = !fs::is_regular_file(lexaro::bytes(out.Path), ec);
  if (!out.Missing && !looksLikeSettingsFile(out.Path)) {
    out.NotASet = true;
    return out;
  }
  CloseAllDictionaries();
  ::LoadDictSet(trees(), State.Dicts, n, State.WorkDir, LexaroDictSet, [&](int, int) {
    checkOpened();
    const TDictWrapper* w = State.Dicts.WrapperAt(State.Dicts.Count() - 1);
    if (!Usable(w)) out.NotOpened << lexaro::text(w->FileName);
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
  bool active = IsActive(id);
  if (active) {
    State.Dicts.DeactivateDict(id);
  } else {
    State.Dicts.ActivateDict(id);
  }
  ApplySearchIndexes();
  return IsActive(id);
}

std::vector<TSortedKeys::TEntry> TLexaroShell::Query(const QString& key) {
  if (State.KeyRecords) State.Dicts.FreeRecordSet(State.KeyRecords);
  State.KeyRecords = State.Dicts.QueryLimited(lexaro::bytes(key).c_str(), State.QuerySize);
  return keylist::keyEntries(State.KeyRecords);
}

TResult* TLexaroShell::Read(const QString& key) {
  return State.Dicts.Read(lexaro::bytes(key).c_str());
}
