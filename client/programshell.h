// TProgramShell: what Lexaro and Glancer share from their start to their end, without
// a window: Treeconf and the two trees (settings, dictionary set), the settings struct
// through its table, the working directory, Reader, LOG LastExit and EXCEPTION
// records, the dictionary set's load and save, the record files the program has shown,
// and the end of the program. Each program holds one, with its TProgramRules and its
// settings (TTableSettings over its struct and table), and keeps only what differs.
//
// Start-up (StartUp):
//   1. The soft limit of open files is raised to the hard one; record files that a
//      killed run of either program left in the temporary folder are removed
//      (platform/tempfiles.h says which).
//   2. Treeconf is loaded ("Treeconf.dll"); two trees are made: settings, then set.
//   3. WorkDir := the program's folder (absolute, trailing '/'), or for an installed
//      program the user's configuration folder (platform/userfolders.h); the defaults
//      are written (the program has set its run-time defaults on its struct before).
//   4. The settings file in WorkDir is read when it exists. A file that is
//      not a settings file (NUL bytes, or text without any section header) is set
//      aside under a new name (never overwriting anything) and reported; the defaults
//      stay.
//   5. The tree is read into the struct; WorkDir is step 3's folder again and is
//      written back; a missing or empty ReaderDll or KeyscanDll reads as "Reader.dll"
//      or "Keyscan.dll".
//   6. WorkDir becomes the current directory; Reader is bound (TOpenedDicts::Open).
//      Success records LOG LastExit "Success".
// A failure answers the message for the program to show (FailStart); the program then
// records it with RecordLastExit and ends; End() then writes only the settings file.
//
// End (End): stores the struct's kSettingSaved rows, writes the settings file and,
// once Reader was bound, the set file; then removes every listed record file. It runs
// once: a second call (a signal after the close box, say) does nothing.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "bindings/treeconfdll.h"
#include "client/conftree.h"
#include "client/dictlist.h"
#include "client/dictset.h"
#include "client/openeddicts.h"
#include "client/recordpage.h"
#include "client/settingstable.h"

// How the programs differ in what the shell does for them.
struct TProgramRules {
  const char* SettingsFile;  // in the program's folder: "Lexaro.ini", "Glancer.ini"
  const TDictSetRules* DictSet;
  recordpage::TLineEnds PageLineEnds;
};
extern const TProgramRules kLexaroShell;
extern const TProgramRules kGlancerShell;

constexpr const char* kReaderFailedMessage = "Unable to load Reader/Keyscan modules. Exiting...";
constexpr const char* kTreeconfFailedMessage = "Unable to load Treeconf module. Exiting...";

// A settings file (or set file) is one when it can be read and is empty, or is text
// (no NUL byte in its first 64 KiB) with a section header ('[' at the start of a line)
// there. False too when it cannot be read.
bool looksLikeSettingsFile(const std::string& path);

// Sets path aside: renames it to path + ".damaged", or, when that name is taken,
// path + ".damaged." and a number, never replacing a file. The new name, or empty
// when it could not be renamed (the shell then leaves it alone and saves no settings).
std::string setAsideFile(const std::string& path);

// The record files a program has written and not yet deleted, each held (see
// platform/tempfiles.h). Destroying the list deletes them all.
class TRecordFiles {
 public:
  TRecordFiles() = default;
  ~TRecordFiles() { RemoveAll(); }
  TRecordFiles(const TRecordFiles&) = delete;
  TRecordFiles& operator=(const TRecordFiles&) = delete;

  // Where files are made; the user's temporary folder when empty.
  std::string Dir;
  std::string Folder() const;

  struct TWritten {
    std::string Path;         // empty on failure
    std::string FailureText;  // what failed, to show in place of the page; empty on success
    int Error = 0;
  };
  // Writes the record's page (recordpage::write) and lists the file.
  TWritten Write(std::string_view key, std::string_view text, std::string_view programDir,
                 recordpage::TLineEnds ends);
  // Deletes one listed file (its card closed); false when path is not listed.
  bool Remove(const std::string& path);
  void RemoveAll();
  std::vector<std::string> Paths() const;

 private:
  std::vector<platform::THeldTempFile> files_;
};

class TProgramShell {
 public:
  // settings is not owned and must outlive the shell.
  TProgramShell(const TProgramRules& rules, TSettingsPort& settings);
  // Deletes the record files still listed; saves nothing (that is End's work).
  ~TProgramShell();
  TProgramShell(const TProgramShell&) = delete;
  TProgramShell& operator=(const TProgramShell&) = delete;

  struct TStart {
    bool Ok = false;
    std::string Failure;          // the message for FailStart when !Ok
    std::string SetAsideAs;       // the damaged settings file's new name; empty when none
    std::string SetAsideMessage;  // what to tell the user about it (English); or empty
    bool FirstStart = false;      // there was no settings file
  };
  TStart StartUp(const std::string& programDir);
  bool Started() const { return started_; }  // Reader bound
  // As StartUp found it: no settings file before this run.
  bool FirstStart() const { return firstStart_; }
  // An installed program (not one that keeps everything beside itself).
  bool Installed() const;
  // Where the dictionaries the program compiles go (made when missing; empty when it
  // cannot be made).
  std::string DictionaryFolder() const;

  // The set's dictionaries the program compiled into its dictionary folder, each index
  // with the source file its metadata names; those without one are left out.
  std::vector<std::pair<std::string, std::string>> CompiledSources();
  // The files of the set's dictionaries, as opened.
  std::vector<std::string> DictionaryFiles();

  TTreeconfDll Conf;
  TOpenedDicts Dicts;
  TDictList List{Dicts};
  TRecordFiles Records;

  const TConfTree& Settings() const { return settingsTree_; }
  const TConfTree& DictSetTree() const { return setTree_; }
  TProgramSettings& Core() { return settings_.Core(); }
  const std::string& WorkDir() { return Core().WorkDir; }
  std::string SettingsPath() { return Core().WorkDir + rules_.SettingsFile; }
  const TProgramRules& Rules() const { return rules_; }

  // The struct from the tree (ApplySettings) and back (groups of kSettingGroup).
  void LoadSettings() { settings_.Load(settingsTree_); }
  void StoreSettings(unsigned groups) { settings_.Store(settingsTree_, groups); }

  void RecordLastExit(const std::string& message);
  void RecordException(const std::string& message);

  // The set's load and save (client/dictset with the program's rules). Each
  // dictionary opened is checked by List. The name recorded in the tree goes into the
  // struct's DictSetFile too; a load then stores the struct's kSettingSet rows
  // (Lexaro's DictSetName). A file that exists but is not a settings file is not read
  // (NotASet) and nothing changes.
  struct TSetLoad {
    TDictSetLoad Load;
    bool NotASet = false;
    std::vector<std::string> NotOpened;  // files of dictionaries that are not usable
  };
  TSetLoad LoadDictSet(const std::string& name);
  // underWorkDir: the automatic save (at the end, or after a change), which writes a
  // bare name under WorkDir and never replaces a file that is not a settings file
  // (false then, nothing written). Otherwise name is written as given.
  bool SaveDictSet(const std::string& name, bool underWorkDir);

  // Writes a record page into a held record file listed in Records.
  TRecordFiles::TWritten WriteRecord(std::string_view key, std::string_view text) {
    return Records.Write(key, text, Core().WorkDir, rules_.PageLineEnds);
  }

  // Stores the kSettingSaved rows, writes the settings file and (once Reader was
  // bound) the set file under the recorded name. Before a successful start only the
  // settings tree is written; nothing is written over a damaged settings file that
  // could not be set aside. False when a file was not written.
  bool SaveSettings();
  // SaveSettings and every record file deleted; once only. Returns SaveSettings'
  // answer (true when it had run before).
  bool End();
  bool Ended() const { return ended_; }

 private:
  TDictSetTrees trees() { return {Conf, settingsTree_.Handle(), setTree_.Handle()}; }
  const TProgramRules& rules_;
  TSettingsPort& settings_;
  TConfTree settingsTree_;
  TConfTree setTree_;
  bool started_ = false;
  bool firstStart_ = false;
  std::string programDir_;
  bool ended_ = false;
  bool keepSettingsFile_ = false;  // a damaged settings file that could not be set aside
};
