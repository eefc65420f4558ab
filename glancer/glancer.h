// Glancer's state and rules without a window: the program shell (Treeconf with the
// settings and dictionary set trees, Reader, the dictionary list, the record files),
// the settings struct over Glancer's table, Glossa for morphology, and the current
// look-up result. The program owns one; its windows show it and change it (THintForm,
// TDictForm, TOptionsForm), none of them owns it.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>
#include <string>
#include <vector>

#include "bindings/glossadll.h"
#include "client/glancersettings.h"
#include "client/programshell.h"

struct GlancerState {
  explicit GlancerState(TOpenedDicts& dicts) : Dicts(dicts) {}
  int RecordIndex = 0;
  int RecordCount = 0;
  bool MorphologyAvailable = false;
  bool AutoHide = true;
  bool Initialising = false;
  bool Dragging = false;
  int DragStartX = 0;
  int DragStartY = 0;
  bool Shown = false;
  TOpenedDicts& Dicts;  // the shell's
  Vellum::TGlossaDll Glossa;
};

// What the window gives a save: its rectangle, the active keyboard layout (empty keeps
// the stored one), the query line, the interface language (-1 keeps the stored one).
struct TWindowState {
  QRect Bounds;
  std::string KeyboardLayout;
  std::string QueryText;
  int LocaleId = -1;
};

class TGlancer {
 public:
  static constexpr const char* kSettingsFile = "Glancer.ini";

  // programDir: the program's folder, which becomes WorkDir at start-up.
  explicit TGlancer(std::string programDir = {});
  ~TGlancer();
  TGlancer(const TGlancer&) = delete;
  TGlancer& operator=(const TGlancer&) = delete;

  TGlancerSettings Settings;

 private:
  TTableSettings<TGlancerSettings> settingsPort{glancerSettingsTable(), Settings};

 public:
  TProgramShell Shell{kGlancerShell, settingsPort};
  GlancerState State{Shell.Dicts};

  // Start-up from loading Treeconf to binding Reader and Glossa (the defaults, with
  // the keyboard layout and the query line given, and Glancer.ini read, WorkDir fixed
  // to the program's folder and made current). Ok or the message for FailStart; a
  // damaged Glancer.ini set aside is told in SetAsideMessage.
  TProgramShell::TStart StartUp(const std::string& keyboardLayout, const std::string& queryText);
  const std::string& ProgramDir() const { return programDir; }
  bool Started() const { return Shell.Started(); }
  // The settings from the tree into the struct; what the window applies.
  const TGlancerSettings& ApplySettings();
  // Stores the window's state and writes Glancer.ini; then, when withDictSet, the set
  // file if start-up got as far as Reader. False when a file could not be written.
  bool SaveSettings(const TWindowState& window, bool withDictSet = true);
  // SaveSettings and the record files removed; once only.
  void End(const TWindowState& window);
  bool SaveDictSet(const std::string& name, bool underWorkDir);
  TProgramShell::TSetLoad LoadDictSet(const std::string& name);
  int OpenDictionary(const std::string& path, int active);
  // Closes the dictionaries that could not be opened and writes the set file at once,
  // so that they are not met again at the next start.
  void RemoveNotOpened();
  // The name shown for a dictionary ("DictionaryName"; empty when it has none).
  std::string DictName(int id);
  // The hide timer's rule: the cursor (in the window's coordinates) has left the
  // window and the settings hide it then.
  bool HidesAtCursor(QPoint cursor, QSize window);
  void RecordLastExit(const std::string& message);
  std::string SettingsPath() { return Shell.SettingsPath(); }

  // The options dialog hands back its edited copy of the settings; its rows are stored
  // in the tree. A new set file name: the current list goes into the set it came from
  // first, and true is answered (the save that follows leaves the set file alone).
  bool AcceptOptions(const TGlancerSettings& edited);

  // One setting in the tree by its name, as Glancer.ini holds it; setting one reads it
  // into the struct too.
  int GetInt(const char* section, const char* item);
  std::string GetStr(const char* section, const char* item);
  void SetInt(const char* section, const char* item, int value);
  void SetStr(const char* section, const char* item, const std::string& text);

  // Look-up. Find gives the current result back and reads the word as it is; when no
  // active dictionary holds it, its dictionary form through Glossa (morphology
  // available and on). When found, the first record is current and the records are
  // counted. The word read goes to *looked. False when nothing was found.
  bool Find(std::string word, std::string* looked = nullptr);
  // The dictionary form of the word Find read as taken, when it differs and an active
  // dictionary holds it; RenderRecord links to it below the article. Else empty.
  std::string Form;
  // First and Next over every record of the result: the record made current, or
  // null when there is none (nothing changes then).
  const IndexRecord* First();
  const IndexRecord* Next();
  // "< DictionaryName > [i/n]" for the current record.
  std::string DictLabel();
  // The index file of the dictionary the current record comes from; empty when none.
  std::string DictFile();
  // Writes the current record's page into a new record file. Its path; empty when
  // nothing could be written, and *error then says why.
  std::string RenderRecord(std::string* error = nullptr);
  // The first reduction loads the morphology (a few tenths of a second): the window
  // has it done once start-up is over.
  bool CanWarmUpMorphology() const {
    return State.MorphologyAvailable && State.Glossa.normalizeStr;
  }
  void WarmUpMorphology() { State.Glossa.normalizeStr(""); }
  // Keys beginning with text, at most limit; nothing when Reader gives no set.
  std::optional<std::vector<std::string>> QueryKeys(const std::string& text, int limit);
  void FreeResult();
  // The dictionary of the record shown (0 when none) and the record's key (empty when
  // none), in the installation's code page.
  int ShownDictId() const;
  std::string ShownKey() const;

  // Where record files go: the user's temporary folder unless set.
  void SetTempDir(const std::string& dir) { Shell.Records.Dir = dir; }

 private:
  void storeWindow(const TWindowState& window);
  // Result := the read of word; false (and no result) when it found no record.
  bool readFound(const std::string& word);
  std::string programDir;
  TResult* Result = nullptr;
  TRecordSet* RecordSet = nullptr;
  const IndexRecord* Record = nullptr;
};
