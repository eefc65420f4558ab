#include "glancer/glancer.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "glancer/hintpage.h"
#include "glancer/placement.h"
#include "platform/dynlib.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kSystem = "SYSTEM";
constexpr const char* kDict = "DICT";
constexpr const char* kKeyList = "KEYLIST";
constexpr const char* kView = "VIEW";
constexpr const char* kWindow = "WINDOW";
constexpr const char* kMorfo = "MORFO";

bool isFile(const std::string& name) {
  std::error_code ec;
  return fs::is_regular_file(name, ec);
}

}  // namespace

TGlancer::TGlancer(std::string dir) : programDir(std::move(dir)) {}

TGlancer::~TGlancer() {
  FreeResult();
  RemoveTempFiles();
}

std::string TGlancer::StartUp(const std::string& keyboardLayout, const std::string& queryText) {
  State.WorkDir = platform::folderPath(programDir);
  if (!State.Conf.Load("Treeconf.dll")) return "Unable to load Treeconf module. Exiting...";
  State.SettingsHandle = State.Conf.AddIni();
  State.DictSetHandle = State.Conf.AddIni();
  select(State.SettingsHandle);
  SetDefaults(keyboardLayout, queryText);
  if (isFile(SettingsPath())) State.Conf.LoadFromFile(SettingsPath().c_str());
  // The working folder is always the program's, whatever the file says.
  State.Conf.SetStr(kSystem, "WorkDir", State.WorkDir.c_str());
  // A damaged file may lack them: the usual names then.
  State.ReaderDll = GetStr(kSystem, "ReaderDll");
  if (State.ReaderDll.empty()) State.ReaderDll = "Reader.dll";
  State.KeyscanDll = GetStr(kSystem, "KeyscanDll");
  if (State.KeyscanDll.empty()) State.KeyscanDll = "Keyscan.dll";
  platform::setCurrentDir(State.WorkDir);
  if (!State.Dicts.Open(State.ReaderDll.c_str(), State.KeyscanDll.c_str())) {
    return "Unable to load Reader/Keyscan modules. Exiting...";
  }
  SetStr("LOG", "LastExit", "Success");
  started = true;
  State.MorphologyAvailable = isFile(platform::mapLibraryName("mcr.dll")) && isFile("zal.mcr");
  if (!State.Glossa.Load("Glossa.dll")) State.MorphologyAvailable = false;
  FreeResult();
  State.AutoHide = true;
  return {};
}

void TGlancer::SetDefaults(const std::string& keyboardLayout, const std::string& queryText) {
  select(State.SettingsHandle);
  auto& c = State.Conf;
  c.SetStr(kSystem, "WorkDir", State.WorkDir.c_str());
  c.SetStr(kSystem, "ReaderDll", "Reader.dll");
  c.SetStr(kSystem, "KeyscanDll", "Keyscan.dll");
  c.SetStr(kDict, "DictSetFile", "GlancerDicts.ini");
  c.SetInt(kKeyList, "RestoreLayout", 1);
  c.SetStr(kKeyList, "KeyboardLayout", keyboardLayout.c_str());
  c.SetInt(kKeyList, "RestoreLastKey", 1);
  c.SetStr(kKeyList, "LastKey", queryText.c_str());
  c.SetInt(kView, "HideDelay", 1200);
}

int TGlancer::GetInt(const char* section, const char* item) {
  select(State.SettingsHandle);
  return State.Conf.GetInt(section, item);
}

std::string TGlancer::GetStr(const char* section, const char* item) {
  select(State.SettingsHandle);
  const char* s = State.Conf.GetStr(section, item);
  return s ? s : "";
}

void TGlancer::SetInt(const char* section, const char* item, int value) {
  select(State.SettingsHandle);
  State.Conf.SetInt(section, item, value);
}

void TGlancer::SetStr(const char* section, const char* item, const std::string& text) {
  select(State.SettingsHandle);
  State.Conf.SetStr(section, item, text.c_str());
}

void TGlancer::RecordLastExit(const std::string& message) {
  if (State.SettingsHandle) SetStr("LOG", "LastExit", message);
}

TGlancerSettings TGlancer::ApplySettings() {
  TGlancerSettings s;
  s.KeyListLimit = std::min(GetInt(kKeyList, "QuerySize"), 1000);
  if (GetInt(kKeyList, "RestoreLayout") == 1) s.KeyboardLayout = GetStr(kKeyList, "KeyboardLayout");
  // A 32-bit product, as the setting has always been read: the missing value wraps.
  const auto product =
      static_cast<int32_t>(static_cast<uint32_t>(GetInt(kWindow, "HideTimeout")) * 1000u);
  s.HideInterval = product < 1000 ? 1000 : product;
  s.Bounds = {GetInt(kView, "Left"), GetInt(kView, "Top"), GetInt(kView, "Width"),
              GetInt(kView, "Height")};
  s.CtrlCC = GetInt(kWindow, "CtrlCC") != 0;
  s.CtrlInsIns = GetInt(kWindow, "CtrlInsIns") != 0;
  const int locale = GetInt("Locale", "LocaleID");
  s.LocaleId = locale == kMissing ? -1 : locale;
  s.LastKey = GetStr(kKeyList, "LastKey");
  return s;
}

TDictSetLoad TGlancer::LoadDictSet(const std::string& name) {
  return ::LoadDictSet(trees(), State.Dicts, name, State.WorkDir, GlancerDictSet,
                       [this](int, int) { noteOpened(); });
}

int TGlancer::OpenDictionary(const std::string& path, int active) {
  const int id = OpenDictionaryFile(State.Dicts, path, active);
  noteOpened();
  return id;
}

// Reader opens whatever it is given: the last dictionary opened is tested here.
void TGlancer::noteOpened() {
  const TDictWrapper* w = State.Dicts.WrapperAt(State.Dicts.Count() - 1);
  if (!w) return;
  IndexCheck check = checkIndexFile(w->FileName);
  if (check == IndexCheck::ok && w->Id == 0) check = IndexCheck::notIndex;
  if (check == IndexCheck::ok) {
    notOpened.erase(w->FileName);
  } else {
    notOpened[w->FileName] = check;
  }
}

std::vector<std::string> TGlancer::NotOpened() const {
  std::vector<std::string> files;
  for (int i = 0; i < State.Dicts.Count(); ++i) {
    const TDictWrapper* w = State.Dicts.WrapperAt(i);
    if (notOpened.count(w->FileName)) files.push_back(w->FileName);
  }
  return files;
}

void TGlancer::RemoveNotOpened(bool saveSet) {
  for (int i = State.Dicts.Count() - 1; i >= 0; --i) {
    if (notOpened.count(State.Dicts.WrapperAt(i)->FileName)) CloseDictionary(i);
  }
  notOpened.clear();
  if (saveSet) SaveDictSet(GetStr(kDict, "DictSetFile"), true);
}

bool TGlancer::SetActive(int index, bool active) {
  const TDictWrapper* w = State.Dicts.WrapperAt(index);
  if (!w) return false;
  if (active) {
    State.Dicts.ActivateDict(w->Id);
  } else {
    State.Dicts.DeactivateDict(w->Id);
  }
  return true;
}

bool TGlancer::CloseDictionary(int index) {
  TDictWrapper* w = State.Dicts.WrapperAt(index);
  if (!w) return false;
  if (w->Id == 0) {
    // Reader never opened it, and several may share the id: this one goes.
    State.Dicts.Wrappers.Delete(index);
    delete w;
  } else {
    State.Dicts.CloseDict(w->Id);
  }
  return true;
}

bool TGlancer::MoveDictionary(int index, int by) {
  const int to = index + by;
  const TDictWrapper* w = State.Dicts.WrapperAt(index);
  if (!w || to < 0 || to >= State.Dicts.Count() || !State.Dicts.Find(w->Id)) return false;
  if (by < 0) {
    State.Dicts.IncreasePriority(w->Id);
  } else {
    State.Dicts.DecreasePriority(w->Id);
  }
  return true;
}

TGlancerOptions TGlancer::Options() {
  TGlancerOptions o;
  o.DictSetFile = GetStr(kDict, "DictSetFile");
  o.CtrlCC = GetInt(kWindow, "CtrlCC") != 0;
  o.CtrlInsIns = GetInt(kWindow, "CtrlInsIns") != 0;
  o.HideGlancer = GetInt(kWindow, "HideGlancer") != 0;
  o.HideTimeout = GetInt(kWindow, "HideTimeout");
  o.MorfoEnabled = GetInt(kMorfo, "Enabled") != 0;
  o.McrFile = GetStr(kMorfo, "McrFile");
  return o;
}

bool TGlancer::StoreOptions(const TGlancerOptions& o) {
  const std::string previous = GetStr(kDict, "DictSetFile");
  // A new set file name: the current list goes into the set it came from, and the
  // newly named file is read as it is.
  const bool renamed = o.DictSetFile != previous;
  if (renamed) SaveDictSet(previous, true);
  SetStr(kDict, "DictSetFile", o.DictSetFile);
  SetInt(kWindow, "CtrlCC", o.CtrlCC ? 1 : 0);
  SetInt(kWindow, "CtrlInsIns", o.CtrlInsIns ? 1 : 0);
  SetInt(kWindow, "HideGlancer", o.HideGlancer ? 1 : 0);
  SetInt(kWindow, "HideTimeout", o.HideTimeout);
  SetInt(kMorfo, "Enabled", o.MorfoEnabled ? 1 : 0);
  SetStr(kMorfo, "McrFile", o.McrFile);
  return renamed;
}

std::string TGlancer::DictName(int id) {
  const TParams* info = State.Dicts.GetDictInfo(id);
  const char* name = info ? info->Value("DictionaryName") : nullptr;
  return name ? name : "";
}

bool TGlancer::HidesAtCursor(QPoint cursor, QSize window) {
  return placement::outside(cursor, window) && GetInt(kWindow, "HideGlancer") != 0;
}

std::vector<TDictItem> TGlancer::DictItems() {
  std::vector<TDictItem> items;
  for (int i = 0; i < State.Dicts.Count(); ++i) {
    const TDictWrapper* w = State.Dicts.WrapperAt(i);
    const auto problem = notOpened.find(w->FileName);
    items.push_back({DictName(w->Id), w->Id, w->Active != 0, w->FileName,
                     problem == notOpened.end() ? IndexCheck::ok : problem->second});
  }
  return items;
}

bool TGlancer::SaveSettings(QRect bounds, const std::string& keyboardLayout,
                            const std::string& queryText, int localeId, bool withDictSet) {
  SetInt(kView, "Top", bounds.top());
  SetInt(kView, "Left", bounds.left());
  SetInt(kView, "Height", bounds.height());
  SetInt(kView, "Width", bounds.width());
  SetStr(kKeyList, "KeyboardLayout",
         keyboardLayout.empty() ? GetStr(kKeyList, "KeyboardLayout") : keyboardLayout);
  SetStr(kKeyList, "LastKey", queryText);
  if (localeId >= 0) SetInt("Locale", "LocaleID", localeId);
  select(State.SettingsHandle);
  bool ok = State.Conf.SaveToFile(SettingsPath().c_str()) != 0;
  // Nothing was read from the set file before Reader was bound: leave it alone.
  if (started && withDictSet) ok = SaveDictSet(GetStr(kDict, "DictSetFile"), true) && ok;
  return ok;
}

bool TGlancer::SaveDictSet(const std::string& name, bool underWorkDir) {
  return ::SaveDictSet(trees(), State.Dicts, name, State.WorkDir, underWorkDir, GlancerDictSet) !=
         0;
}

void TGlancer::FreeResult() {
  if (Result) State.Dicts.FreeResult(Result);
  Result = nullptr;
  RecordSet = nullptr;
  Record = nullptr;
}

bool TGlancer::Find(std::string word, std::string* looked) {
  FreeResult();
  if (State.MorphologyAvailable && GetInt(kMorfo, "Enabled") != 0 && State.Glossa.normalizeStr) {
    if (const char* r = State.Glossa.normalizeStr(word.c_str())) word = r;
  }
  if (looked) *looked = word;
  Result = State.Dicts.Read(word.c_str());
  if (!Result) return false;
  RecordSet = Result->First();
  Record = RecordSet ? RecordSet->First() : nullptr;
  if (!RecordSet || !Record) {
    FreeResult();
    return false;
  }
  State.RecordIndex = 0;
  State.RecordCount = 0;
  for (TRecordSet* set = Result->First(); set; set = Result->Next()) {
    for (const IndexRecord* r = set->Count() ? set->At(0) : nullptr; r; r = r->next) {
      ++State.RecordCount;
    }
  }
  Result->First();
  return true;
}

const IndexRecord* TGlancer::First() {
  if (!Result) return nullptr;
  TRecordSet* set = Result->First();
  const IndexRecord* record = set ? set->First() : nullptr;
  if (!record) return nullptr;
  RecordSet = set;
  Record = record;
  State.RecordIndex = 0;
  return Record;
}

const IndexRecord* TGlancer::Next() {
  if (!Record) return nullptr;
  TRecordSet* set = RecordSet;
  const IndexRecord* record = Record->next;
  if (!record) {
    set = Result->Next();
    record = set ? set->First() : nullptr;
  }
  if (!record) return nullptr;
  RecordSet = set;
  Record = record;
  ++State.RecordIndex;
  return Record;
}

std::string TGlancer::DictLabel() {
  std::string label = "< ";
  if (RecordSet) label += DictName(RecordSet->DictId);
  label += " > [" + std::to_string(State.RecordIndex + 1) + "/" +
           std::to_string(State.RecordCount) + "]";
  return label;
}

std::string TGlancer::RenderRecord(std::string* error) {
  if (!Record) return {};
  std::string_view text;
  if (Record->text && Record->length > 0) text = std::string_view(Record->text, Record->length);
  const std::string dir = TempDir.empty() ? platform::tempDir() : TempDir;
  std::string path =
      hintpage::write(dir, Record->key ? Record->key : "", text, State.WorkDir, error);
  if (path.empty()) return path;
  State.LastTempFile = path;
  State.TempFiles.push_back(path);
  return path;
}

void TGlancer::RemoveTempFiles() {
  for (const std::string& f : State.TempFiles) std::remove(f.c_str());
  State.TempFiles.clear();
}

std::optional<std::vector<std::string>> TGlancer::QueryKeys(const std::string& text, int limit) {
  TRecordSet* set = State.Dicts.QueryLimited(text.c_str(), limit);
  if (!set) return std::nullopt;
  std::vector<std::string> keys;
  // Reader limits each dictionary's part of the merge; the list holds limit keys in all.
  for (const IndexRecord* r : set->Items()) {
    if (static_cast<int>(keys.size()) >= limit) break;
    keys.emplace_back(r && r->key ? r->key : "");
  }
  State.Dicts.FreeRecordSet(set);
  return keys;
}
