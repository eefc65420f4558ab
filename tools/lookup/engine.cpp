/*
 * Opens lookup's dictionary engine and its dictionaries: openEngine loads Reader with Keyscan, and
 * openDictionaries then opens either the -d files or the dictionaries of a set file through
 * Treeconf. Any failure prints one message naming the file and the cause, and returns exit status
 * 2. Treeconf is loaded only when a set file is used.
 */
#include "tools/lookup/engine.h"

#include <dlfcn.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "bindings/treeconfdll.h"
#include "client/dictclient.h"
#include "client/dictset.h"
#include "client/indexcheck.h"
#include "platform/dynlib.h"
#include "platform/files.h"
#include "platform/userfolders.h"

namespace fs = std::filesystem;

namespace lookup {
namespace {

constexpr const char* kReaderDll = "Reader.dll";
constexpr const char* kKeyscanDll = "Keyscan.dll";
constexpr const char* kTreeconfDll = "Treeconf.dll";

// Library names as shown in messages, mapped by mapLibraryName to this platform's form of the
// name.
std::string libraryFile(const char* name) { return platform::mapLibraryName(name); }

int openSet(TOpenedDicts& dicts, const Options& o) {
  std::error_code ec;
  // Lexaro's own set: beside the program, or in the user's folder for an installed one.
  std::string path = o.haveSet ? fs::absolute(o.setFile, ec).string()
                               : platform::settingsFolder(platform::programDir().string()) +
                                     LexaroDictSet.DefaultFile;
  // For --set the name is shown as the user gave it; for the default set the full path is shown,
  // because the user never typed one.
  const std::string shown = o.haveSet ? o.setFile : path;
  // status is given an error_code so failures do not throw. Each file type that cannot be a set
  // file gets its own message.
  switch (fs::status(path, ec).type()) {
    case fs::file_type::regular:
      break;
    case fs::file_type::not_found:
      message(shown + ": dictionary set file doesn't exist");
      return 2;
    case fs::file_type::directory:
      message(shown + ": is a folder, not a dictionary set file");
      return 2;
    case fs::file_type::fifo:
      message(shown + ": is a pipe, not a dictionary set file");
      return 2;
    default:
      // Other file types, and status failures that come back with an error code such as a
      // permission problem, end up here.
      message(shown + (ec ? ": " + ec.message() : std::string(": is not a regular file")));
      return 2;
  }
  TTreeconfDll conf;
  // Treeconf reads the set file, so it is needed only on this path, never for runs with -d alone.
  if (!conf.Load(kTreeconfDll)) {
    const char* why = dlerror();
    message(libraryFile(kTreeconfDll) + ": cannot load the library" +
            (why ? std::string(" (") + why + ")" : std::string()));
    return 2;
  }
  // AddIni returns 0 when no settings tree can be made.
  int tree = conf.AddIni();
  if (!tree) {
    message(libraryFile(kTreeconfDll) + ": cannot create a settings tree");
    return 2;
  }
  // Names in the set resolve against the set file's folder.
  std::string before = platform::currentDir();
  // path was made absolute before the change of folder, so it still names the set file. The
  // previous folder is restored right after loading, before anything else runs.
  platform::setCurrentDir(fs::path(path).parent_path().string());
  TDictSetLoad loaded = LoadDictSet(TDictSetTrees{conf, 0, tree}, dicts, path, {}, LexaroDictSet);
  platform::setCurrentDir(before);
  if (!loaded.Found) {
    message(path + ": dictionary set file doesn't exist");
    return 2;
  }
  if (dicts.Count() == 0) {
    message(path + ": no DICTIONARY section with a DictFile");
    return 2;
  }
  // For each dictionary: an index-file problem is checked first, then whether Reader failed to
  // open it (Id of 0). An empty FileName overrides both messages. The first bad dictionary ends
  // the run.
  for (int i = 0; i < dicts.Count(); ++i) {
    const TDictWrapper* w = dicts.WrapperAt(i);
    std::string why = indexFileProblem(w->FileName);
    if (why.empty() && !w->Id) why = w->FileName + ": Reader could not open the dictionary";
    if (w->FileName.empty()) why = path + ": a DICTIONARY section without DictFile";
    if (!why.empty()) {
      message(why);
      return 2;
    }
  }
  return 0;
}

}  // namespace

bool isRemote(const std::string& d) {
  TDictAddress address;
  return ParseDictAddress(d, &address);
}

int openEngine(TOpenedDicts& dicts) {
  // Open succeeds only when both libraries are usable; Loaded then tells whether Reader itself
  // loaded, which decides which library the message names.
  if (dicts.Open(kReaderDll, kKeyscanDll)) return 0;
  if (!dicts.Loaded) {
    const char* why = dlerror();
    message(libraryFile(kReaderDll) + ": cannot load the library" +
            (why ? std::string(" (") + why + ")" : std::string()));
  } else {
    message(libraryFile(kKeyscanDll) +
            ": cannot load the library (Reader could not load it or it lacks functions)");
  }
  return 2;
}

int openDictionaries(TOpenedDicts& dicts, const Options& o) {
  // Two passes: every file is checked before any is opened, so for `-d first.idx -d notes.txt` the
  // bad second file is reported before Reader opens the first.
  if (!o.dicts.empty()) {
    for (const auto& d : o.dicts) {
      if (isRemote(d)) continue;
      std::string why = indexFileProblem(d);
      if (!why.empty()) {
        message(why);
        return 2;
      }
    }
    for (const auto& d : o.dicts) {
      if (isRemote(d)) continue;
      if (!OpenDictionaryFile(dicts, d, 1)) {
        message(d + ": Reader could not open the dictionary");
        return 2;
      }
    }
    return 0;
  }
  return openSet(dicts, o);
}

}  // namespace lookup
