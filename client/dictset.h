// Dictionary set files: which dictionaries a program has open, in its order, and which
// of them are active. A Treeconf file with one "DICTIONARY" section per dictionary:
//
//   [DICTIONARY]
//   DictFile=<the dictionary's file name as it was opened>
//   Active=<0 opened inactive; anything else, or no item (16777215), active>
//
// Sections of other names stay in the tree and are written back. Both programs keep
// the set in a tree of its own; the procedures below select that tree on the
// TTreeconfDll for their steps and the settings tree again afterwards, where they
// record the set's file name (the settings tables name the key).
#pragma once

#include <functional>
#include <string>

#include "bindings/treeconfdll.h"
#include "client/openeddicts.h"

// How Lexaro and Glancer differ in handling their set files.
struct TDictSetRules {
  // The default set file, in the working directory.
  const char* DefaultFile;
  // Settings section and item receiving the set's file name.
  const char* SettingsSection;
  const char* SettingsItem;
  // Loading. Lexaro looks for a name without a folder under the working directory
  // and a name with one as it stands; Glancer takes any name as it stands when such a
  // file exists and otherwise looks under the working directory.
  bool TryNameAsGiven;
  // Lexaro goes on with an empty set when the file is missing (every dictionary
  // closed, the set tree emptied, the name recorded); Glancer then changes nothing.
  bool MissingKeepsDicts;
  // Lexaro records the name as passed; Glancer the name it resolved.
  bool RecordResolvedName;
  // Saving: Lexaro writes Reader's IsActiveDict, or 0 or 1 after the wrapper's Active
  // value for a dictionary Reader could not open; Glancer the wrapper's Active value
  // (so an entry opened without an "Active" item is written back as 16777215).
  bool SaveWrapperActive;
};

extern const TDictSetRules LexaroDictSet;
extern const TDictSetRules GlancerDictSet;

// The program's two trees on its Treeconf binding. SettingsHandle 0: no settings
// tree, nothing is recorded.
struct TDictSetTrees {
  TTreeconfDll& Conf;
  int SettingsHandle;
  int DictSetHandle;
};

struct TDictSetLoad {
  bool Found = false;  // false: report DictSetMissingMessage(Path)
  std::string Path;    // the file read, or looked for
  int Opened = 0;      // dictionaries opened from it
};

// "Dictionary set file doesn't exist: " followed by path.
std::string DictSetMissingMessage(const std::string& path);

// Opens one dictionary as both programs do: fileName is made absolute against the
// current directory, the dictionary's own folder is current during Reader's
// openDict, and the old current directory comes back. Returns the new id, unchecked;
// the wrapper keeps the absolute name (an empty name stays empty).
int OpenDictionaryFile(TOpenedDicts& dicts, const std::string& fileName, int active);

// The file LoadDictSet reads for name, by the rules' lookup.
std::string DictSetPath(const std::string& name, const std::string& workDir,
                        const TDictSetRules& rules);

// Closes every dictionary and opens those of the set file `name` in file order. A full
// dictionary name that names no file, while a file of its name lies beside the set
// file, is opened from beside the set (a moved folder of set and dictionaries).
// onOpened, when given, runs after each dictionary with its id and Active value.
TDictSetLoad LoadDictSet(const TDictSetTrees& trees, TOpenedDicts& dicts, const std::string& name,
                         const std::string& workDir, const TDictSetRules& rules,
                         const std::function<void(int id, int active)>& onOpened = {});

// Replaces the "DICTIONARY" sections by the opened dictionaries in list order and
// writes the whole set tree: to workDir followed by name when underWorkDir is set
// and name has no folder part, else to name. Records name. Returns SaveToFile's
// result (1 written, 0 not).
int SaveDictSet(const TDictSetTrees& trees, TOpenedDicts& dicts, const std::string& name,
                const std::string& workDir, bool underWorkDir, const TDictSetRules& rules);
