// Glancer's state and rules without a window: the settings tree (Glancer.ini) and the
// dictionary set tree on the Treeconf binding, Reader through TOpenedDicts, Glossa for
// morphology, the current look-up result and the record files written for it.
// The program owns one; its windows show it and change it (THintForm, TDictForm,
// TOptionsForm), none of them owns it.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bindings/glossadll.h"
#include "bindings/treeconfdll.h"
#include "client/dictset.h"
#include "client/indexcheck.h"
#include "client/openeddicts.h"
#include "glancer/placement.h"

struct GlancerState {
  int RecordIndex = 0;
  int RecordCount = 0;
  bool MorphologyAvailable = false;
  bool AutoHide = true;
  bool Initialising = false;
  bool Dragging = false;
  int DragStartX = 0;
  int DragStartY = 0;
  bool Shown = false;
  std::string WorkDir;  // absolute, with a trailing '/'
  std::string ReaderDll;
  std::string KeyscanDll;
  int SettingsHandle = 0;
  int DictSetHandle = 0;
  TTreeconfDll Conf;
  TOpenedDicts Dicts;
  Vellum::TGlossaDll Glossa;
  std::string LastTempFile;
  std::vector<std::string> TempFiles;
};

// What ApplySettings gives the window.
struct TGlancerSettings {
  int KeyListLimit = 1000;
  std::string KeyboardLayout;  // to activate; empty: leave the layout alone
  int HideInterval = 1000;     // ms
  placement::TBounds Bounds;   // as stored, 16777215 where missing
  bool CtrlCC = true;
  bool CtrlInsIns = true;
  int LocaleId = -1;
  std::string LastKey;
};

// A dictionary as the dictionaries dialog lists it.
struct TDictItem {
  std::string Name;
  int Id = 0;
  bool Active = false;
  std::string FileName;
  // Why it is not open (missing, unreadable, not an index); ok when it is.
  IndexCheck Problem = IndexCheck::ok;
};

// The settings the options dialog edits, as stored in Glancer.ini.
struct TGlancerOptions {
  std::string DictSetFile;
  bool CtrlCC = true;
  bool CtrlInsIns = true;
  bool HideGlancer = true;
  int HideTimeout = 1;
  bool MorfoEnabled = true;
  std::string McrFile;
};

class TGlancer {
 public:
  static constexpr int kMissing = 16777215;
  static constexpr const char* kSettingsFile = "Glancer.ini";

  // programDir: the program's folder, which becomes WorkDir at start-up.
  explicit TGlancer(std::string programDir = {});
  ~TGlancer();
  TGlancer(const TGlancer&) = delete;
  TGlancer& operator=(const TGlancer&) = delete;

  GlancerState State;

  // Start-up from loading Treeconf to binding Reader and Glossa (the defaults and
  // Glancer.ini read, WorkDir fixed to programDir and made current). Empty on success
  // ("Success" in LOG LastExit), else the message for FailStart.
  std::string StartUp(const std::string& keyboardLayout, const std::string& queryText);
  const std::string& ProgramDir() const { return programDir; }
  bool Started() const { return started; }
  void SetDefaults(const std::string& keyboardLayout, const std::string& queryText);
  TGlancerSettings ApplySettings();
  // Stores the window's rectangle, the layout (an empty one keeps the stored) and the
  // query line, the locale id, and writes Glancer.ini; then, when withDictSet, the set
  // file if start-up got as far as Reader. False when a file could not be written.
  bool SaveSettings(QRect bounds, const std::string& keyboardLayout, const std::string& queryText,
                    int localeId, bool withDictSet = true);
  bool SaveDictSet(const std::string& name, bool underWorkDir);
  TDictSetLoad LoadDictSet(const std::string& name);
  int OpenDictionary(const std::string& path, int active);
  // The file names of the opened dictionaries that could not be opened, in list order.
  std::vector<std::string> NotOpened() const;
  // Closes the dictionaries that could not be opened; with saveSet the set file is
  // written at once, so that they are not met again at the next start.
  void RemoveNotOpened(bool saveSet);
  // The dialog's commands on the i-th dictionary of the list (Reader and the list in
  // step); false when there is no such dictionary or it cannot move that way.
  bool SetActive(int index, bool active);
  bool CloseDictionary(int index);
  bool MoveDictionary(int index, int by);
  // The options dialog's settings; storing them keeps the rule for a new set file
  // name: the current list goes into the set it came from first (true then).
  TGlancerOptions Options();
  bool StoreOptions(const TGlancerOptions& options);
  // The name shown for a dictionary ("DictionaryName"; empty when it has none).
  std::string DictName(int id);
  // The hide timer's rule: the cursor (in the window's coordinates) has left the
  // window and the settings hide it then.
  bool HidesAtCursor(QPoint cursor, QSize window);
  // The opened dictionaries in the set's order.
  std::vector<TDictItem> DictItems();
  void RecordLastExit(const std::string& message);
  std::string SettingsPath() const { return State.WorkDir + kSettingsFile; }

  int GetInt(const char* section, const char* item);
  std::string GetStr(const char* section, const char* item);
  void SetInt(const char* section, const char* item, int value);
  void SetStr(const char* section, const char* item, const std::string& text);

  // Look-up. Find gives the current result back, reduces the word through Glossa
  // when morphology is available and on, reads it and, when found, makes its first
  // record current and counts the records. The word looked for (after morphology)
  // goes to *looked. False when nothing was found.
  bool Find(std::string word, std::string* looked = nullptr);
  bool HasResult() const { return Result != nullptr; }
  const IndexRecord* CurrentRecord() const { return Record; }
  // First and Next over every record of the result: the record made current, or
  // null when there is none (nothing changes then).
  const IndexRecord* First();
  const IndexRecord* Next();
  // "< DictionaryName > [i/n]" for the current record.
  std::string DictLabel();
  // Writes the current record's page into a new temporary file and lists it. Its
  // path; empty when nothing could be written, and *error then says why.
  std::string RenderRecord(std::string* error = nullptr);
  void RemoveTempFiles();
  // The first reduction loads the morphology (a few tenths of a second): the window
  // has it done once start-up is over.
  bool CanWarmUpMorphology() const {
    return State.MorphologyAvailable && State.Glossa.normalizeStr;
  }
  void WarmUpMorphology() { State.Glossa.normalizeStr(""); }
  // Keys beginning with text, at most limit; nothing when Reader gives no set.
  std::optional<std::vector<std::string>> QueryKeys(const std::string& text, int limit);
  // Reader's calls on one dictionary of the dictionaries dialog.
  void FreeResult();

  // Where record files go: the user's temporary folder unless set.
  std::string TempDir;

 private:
  void select(int handle) { State.Conf.Handle = handle; }
  TDictSetTrees trees() {
    return TDictSetTrees{State.Conf, State.SettingsHandle, State.DictSetHandle};
  }
  void noteOpened();
  std::string programDir;
  bool started = false;  // Reader bound
  // The dictionaries that could not be opened, by file name, with the reason.
  std::map<std::string, IndexCheck> notOpened;
  TResult* Result = nullptr;
  TRecordSet* RecordSet = nullptr;
  const IndexRecord* Record = nullptr;
};
