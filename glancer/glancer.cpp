/*
 * Passes settings, dictionary-set and list operations through to the program shell, and keeps the
 * current look-up in three pointers: Result, its current RecordSet and its current Record. Find
 * releases any earlier result, reads the word (or its Glossa form), counts the records and leaves
 * the first one current. First and Next then walk the records across sets, while DictLabel,
 * DictFile, ShownKey and RenderRecord read whatever is current. FreeResult releases the result
 * through State.Dicts and clears all three pointers; Find, StartUp, End and the destructor call
 * it.
 */
#include "glancer/glancer.h"

#include <algorithm>
#include <filesystem>

#include "client/ui/browser.h"
#include "client/ui/codepage.h"
#include "glancer/placement.h"
#include "platform/dynlib.h"
#include "text/html.h"

namespace fs = std::filesystem;

namespace {

bool isFile(const std::string& name) {
  std::error_code ec;
  // The error_code overload turns a missing or unreadable path into false instead of an exception.
  return fs::is_regular_file(name, ec);
}

bool hasRecords(TResult* result) {
  // True only when a result has a first set and that set has a first record; a null result gives
  // false.
  TRecordSet* set = result ? result->First() : nullptr;
  return set && set->First();
}

}  // namespace

TGlancer::TGlancer(std::string dir) : programDir(std::move(dir)) {}

TGlancer::~TGlancer() { FreeResult(); }

TProgramShell::TStart TGlancer::StartUp(const std::string& keyboardLayout,
                                        const std::string& queryText) {
  Settings.KeyboardLayout = keyboardLayout;
  Settings.LastKey = queryText;
  TProgramShell::TStart start = Shell.StartUp(programDir);
  if (!start.Ok) return start;
  // Both paths are relative, so they are looked up after the shell's start-up has set the current
  // folder. A failed Glossa load turns morphology off even when both files exist.
  State.MorphologyAvailable = isFile(platform::mapLibraryName("mcr.dll")) && isFile("zal.mcr");
  if (!State.Glossa.Load("Glossa.dll")) State.MorphologyAvailable = false;
  FreeResult();
  State.AutoHide = true;
  return start;
}

const TGlancerSettings& TGlancer::ApplySettings() {
  Shell.LoadSettings();
  return Settings;
}

int TGlancer::GetInt(const char* section, const char* item) {
  return Shell.Settings().GetInt(section, item);
}

std::string TGlancer::GetStr(const char* section, const char* item) {
  return Shell.Settings().Text(section, item);
}

void TGlancer::SetInt(const char* section, const char* item, int value) {
  Shell.Settings().SetInt(section, item, value);
  // Only that one row is read back into the struct, so the tree and Settings agree for it.
  loadItem(Shell.Settings(), glancerSettingsTable(), Settings, {section, item});
}

void TGlancer::SetStr(const char* section, const char* item, const std::string& text) {
  Shell.Settings().SetStr(section, item, text);
  loadItem(Shell.Settings(), glancerSettingsTable(), Settings, {section, item});
}

void TGlancer::RecordLastExit(const std::string& message) { Shell.RecordLastExit(message); }

TProgramShell::TSetLoad TGlancer::LoadDictSet(const std::string& name) {
  return Shell.LoadDictSet(name);
}

int TGlancer::OpenDictionary(const std::string& path, int active) {
  return Shell.List.Open(path, active);
}

void TGlancer::RemoveNotOpened() {
  // Several that Reader never opened share the id 0: each Close takes one of them.
  for (const TDictListItem& item : Shell.List.Items()) {
    // Each failed dictionary is closed by its own id; the whole set is then saved under WorkDir.
    if (!item.Usable) Shell.List.Close(item.Id);
  }
  SaveDictSet(Settings.DictSetFile, true);
}

std::string TGlancer::DictName(int id) {
  const TParams* info = State.Dicts.GetDictInfo(id);
  const char* name = info ? info->Value("DictionaryName") : nullptr;
  // Both a missing info and a missing "DictionaryName" give an empty string.
  return name ? name : "";
}

bool TGlancer::HidesAtCursor(QPoint cursor, QSize window) {
  return placement::outside(cursor, window) && Settings.HideGlancer;
}

bool TGlancer::AcceptOptions(const TGlancerSettings& edited) {
  // A new set file name: the current list goes into the set it came from, and the
  // newly named file is read as it is.
  const bool renamed = edited.DictSetFile != Settings.DictSetFile;
  // The save has to come before the rows are copied, because after that Settings.DictSetFile
  // already holds the new name.
  if (renamed) SaveDictSet(Settings.DictSetFile, true);
  for (const TSettingRow<TGlancerSettings>& r : glancerSettingsTable()) {
    // Only rows in the options group are copied, and each of a row's int, bool and text members is
    // copied when it is present.
    if (!(r.Groups & kSettingOptions)) continue;
    if (r.Int) Settings.*r.Int = edited.*r.Int;
    if (r.Bool) Settings.*r.Bool = edited.*r.Bool;
    if (r.Text) Settings.*r.Text = edited.*r.Text;
  }
  Shell.StoreSettings(kSettingOptions);
  return renamed;
}

void TGlancer::storeWindow(const TWindowState& window) {
  Settings.Top = window.Bounds.top();
  Settings.Left = window.Bounds.left();
  Settings.Height = window.Bounds.height();
  Settings.Width = window.Bounds.width();
  if (!window.KeyboardLayout.empty()) Settings.KeyboardLayout = window.KeyboardLayout;
  Settings.LastKey = window.QueryText;
  if (window.LocaleId >= 0) Settings.LocaleID = window.LocaleId;
}

bool TGlancer::SaveSettings(const TWindowState& window, bool withDictSet) {
  storeWindow(window);
  // If start-up never got far enough, the shell's full save is used even when withDictSet is
  // false.
  if (withDictSet || !Shell.Started()) return Shell.SaveSettings();
  // The list already went into the set file it came from.
  Shell.StoreSettings(kSettingSaved);
  // Only the rows marked as saved are stored. SaveToFile answers non-zero on success.
  return Shell.Settings().SaveToFile(SettingsPath()) != 0;
}

void TGlancer::End(const TWindowState& window) {
  if (Shell.Ended()) return;
  storeWindow(window);
  FreeResult();
  Shell.End();
}

bool TGlancer::SaveDictSet(const std::string& name, bool underWorkDir) {
  return Shell.SaveDictSet(name, underWorkDir);
}

void TGlancer::FreeResult() {
  // All three pointers are cleared, so First, Next and the readers of the current record see no
  // result.
  if (Result) State.Dicts.FreeResult(Result);
  Result = nullptr;
  RecordSet = nullptr;
  Record = nullptr;
}

bool TGlancer::Find(std::string word, std::string* looked) {
  FreeResult();
  // Form is cleared on every look-up, so a failed Find leaves no link behind.
  Form.clear();
  const bool morphology =
      State.MorphologyAvailable && Settings.MorfoEnabled && State.Glossa.normalizeStr;
  std::string form;
  if (morphology) {
    if (const char* r = State.Glossa.normalizeStr(word.c_str())) form = r;
  }
  // A word a dictionary holds is shown as it was taken ("running", not "run"); its
  // dictionary form, when a dictionary holds that too, is offered beside it.
  if (!readFound(word)) {
    // If "running" is not found but its form "run" is, "run" becomes the word read and Form stays
    // empty. An empty form, or one equal to the word, gives false with no result.
    if (form.empty() || form == word || !readFound(form)) return false;
    word = form;
  } else if (!form.empty() && form != word) {
    // The second read is kept only long enough to learn whether the form has records. With
    // "running" found and "run" found too, Form becomes "run" while "running" stays shown.
    TResult* other = State.Dicts.Read(form.c_str());
    if (hasRecords(other)) Form = form;
    if (other) State.Dicts.FreeResult(other);
  }
  if (looked) *looked = word;
  RecordSet = Result->First();
  Record = RecordSet->First();
  State.RecordIndex = 0;
  State.RecordCount = 0;
  // Each set's records are counted along the next chain, starting from At(0).
  for (TRecordSet* set = Result->First(); set; set = Result->Next()) {
    for (const IndexRecord* r = set->Count() ? set->At(0) : nullptr; r; r = r->next) {
      ++State.RecordCount;
    }
  }
  // Counting moved the set cursor past the last set. This rewinds it, so that Next goes on from
  // the first set.
  Result->First();
  return true;
}

bool TGlancer::readFound(const std::string& word) {
  Result = State.Dicts.Read(word.c_str());
  if (hasRecords(Result)) return true;
  FreeResult();
  return false;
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
  // Next moves along the current record chain, then to the next set's first record. At the very
  // end it returns null and leaves the index and pointers unchanged.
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

int TGlancer::ShownDictId() const { return RecordSet ? RecordSet->DictId : 0; }

std::string TGlancer::ShownKey() const { return Record && Record->key ? Record->key : ""; }

std::string TGlancer::DictLabel() {
  std::string label = "< ";
  if (RecordSet) label += DictName(RecordSet->DictId);
  // RecordIndex counts from 0, so the first of 5 records in a dictionary named X reads "< X >
  // [1/5]".
  label += " > [" + std::to_string(State.RecordIndex + 1) + "/" +
           std::to_string(State.RecordCount) + "]";
  return label;
}

std::string TGlancer::DictFile() {
  return RecordSet && Record ? State.Dicts.GetDictFileName(RecordSet->DictId) : std::string();
}

std::string TGlancer::RenderRecord(std::string* error) {
  if (!Record) return {};
  std::string text;
  // The text is copied by its length, since it is not taken as NUL-terminated.
  if (Record->text && Record->length > 0) text.assign(Record->text, Record->length);
  if (!Form.empty()) {
    // A cross-reference to the dictionary form, below the article.
    text += "\n<p class=\"vl-form\">&rarr; <a href=\"" +
            TBrowser::referenceHref(fromCodePage(Form)).toStdString() + "\">" +
            text::escapeHtml(Form) + "</a></p>";
  }
  const TRecordFiles::TWritten written = Shell.WriteRecord(Record->key ? Record->key : "", text);
  // An empty path is the sign of failure; FailureText then goes to *error.
  if (written.Path.empty()) {
    if (error) *error = written.FailureText;
    return {};
  }
  return written.Path;
}

std::optional<std::vector<std::string>> TGlancer::QueryKeys(const std::string& text, int limit) {
  TRecordSet* set = State.Dicts.QueryLimited(text.c_str(), limit);
  if (!set) return std::nullopt;
  std::vector<std::string> keys;
  // Reader limits each dictionary's part of the merge; the list holds limit keys in all.
  for (const IndexRecord* r : set->Items()) {
    // QueryLimited caps each dictionary's share, so the merged set can exceed limit; here it is
    // cut to limit keys in all. A null record gives an empty key.
    if (static_cast<int>(keys.size()) >= limit) break;
    keys.emplace_back(r && r->key ? r->key : "");
  }
  State.Dicts.FreeRecordSet(set);
  return keys;
}
