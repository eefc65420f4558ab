/*
 * Loads and saves the dictionary set files of two programs, whose differences come from a
 * TDictSetRules value. LoadDictSet resolves the set's path, selects the set tree on the shared
 * TTreeconfDll, rebuilds the opened list from each "DICTIONARY" section through
 * OpenDictionaryFile, then records a name in the settings tree. SaveDictSet goes the other way and
 * turns the opened list into sections before writing the tree. The binding has one current Handle
 * for every call, so both procedures do their set work inside a SetTreeSelected scope and call
 * recordName only after that scope ends.
 */
#include "client/dictset.h"

#include <filesystem>

#include "client/dictclient.h"
#include "client/glancersettings.h"
#include "client/lexarosettings.h"
#include "platform/files.h"

namespace fs = std::filesystem;

const TDictSetRules LexaroDictSet{.DefaultFile = "LexaroDicts.ini",
                                  .SettingsSection = kLexaroDictSetFile.Section,
                                  .SettingsItem = kLexaroDictSetFile.Item,
                                  .TryNameAsGiven = false,
                                  .MissingKeepsDicts = false,
                                  .RecordResolvedName = false,
                                  .SaveWrapperActive = false};
const TDictSetRules GlancerDictSet{.DefaultFile = "GlancerDicts.ini",
                                   .SettingsSection = kGlancerDictSetFile.Section,
                                   .SettingsItem = kGlancerDictSetFile.Item,
                                   .TryNameAsGiven = true,
                                   .MissingKeepsDicts = true,
                                   .RecordResolvedName = true,
                                   .SaveWrapperActive = true};

namespace {

constexpr const char* kSection = "DICTIONARY";

// "set.ini" has no folder; "sub/set.ini" and "/x/set.ini" do.
bool hasFolder(const std::string& name) { return fs::path(name).has_parent_path(); }

std::string underDir(const std::string& dir, const std::string& name) {
  return (fs::path(dir) / name).string();
}

bool fileExists(const std::string& path) {
  std::error_code ec;
  // The error_code overload keeps is_regular_file from throwing, so a path it cannot examine
  // counts as missing, like an empty one.
  return !path.empty() && fs::is_regular_file(path, ec);
}

// Selects the set tree for the life of the object, then the settings tree.
class SetTreeSelected {
 public:
  explicit SetTreeSelected(const TDictSetTrees& t) : t_(t) { t_.Conf.Handle = t_.DictSetHandle; }
  // Restores the settings handle, not whatever was selected before, so every load or save ends
  // with the settings tree selected (0 when there is none).
  ~SetTreeSelected() { t_.Conf.Handle = t_.SettingsHandle; }
  SetTreeSelected(const SetTreeSelected&) = delete;
  SetTreeSelected& operator=(const SetTreeSelected&) = delete;

 private:
  const TDictSetTrees& t_;
};

// A set names its dictionaries by full paths. When the folder holding the set and its
// dictionaries was moved, such a path names nothing, but the file is found beside the
// set; it is opened from there, and so written back.
std::string besideSetWhenMoved(const std::string& file, const std::string& setPath) {
  fs::path named(file);
  // Relative names, names ending in a separator and names that exist are returned unchanged; only
  // a dead absolute path is looked up beside the set.
  if (!named.is_absolute() || !named.has_filename() || fileExists(file)) return file;
  std::error_code ec;
  // Set /x/moved/set.ini naming /x/old/a.idx: beside is /x/moved/a.idx.
  fs::path beside = fs::absolute(setPath, ec).parent_path() / named.filename();
  // When nothing lies beside the set, the dead name is kept, opened (and fails), and is written
  // back unchanged on save.
  return !ec && fileExists(beside.string()) ? beside.lexically_normal().string() : file;
}

void recordName(const TDictSetTrees& t, const TDictSetRules& rules, const std::string& name) {
  if (!t.SettingsHandle) return;
  // The handle is not restored here, so the settings tree stays selected for the caller.
  t.Conf.Handle = t.SettingsHandle;
  t.Conf.SetStr(rules.SettingsSection, rules.SettingsItem, name.c_str());
}

}  // namespace

std::string DictSetMissingMessage(const std::string& path) {
  return "Dictionary set file doesn't exist: " + path;
}

int OpenDictionaryFile(TOpenedDicts& dicts, const std::string& fileName, int active) {
  // An empty name goes to Reader as is, without changing the current directory.
  if (fileName.empty()) return dicts.OpenDict("", active);
  // A server's address is no file name: kept as written, never made absolute.
  if (IsDictAddress(fileName)) {
    return dicts.AcceptsRemote ? dicts.OpenRemote(fileName.c_str(), active)
                               : dicts.OpenDict(fileName.c_str(), active);
  }
  std::error_code ec;
  // lexically_normal folds "..": work/../dicts/a.idx becomes dicts/a.idx under the same parent,
  // and the wrapper keeps that form.
  fs::path full = fs::absolute(fileName, ec).lexically_normal();
  if (ec) return dicts.OpenDict(fileName.c_str(), active);
  std::string before = platform::currentDir();
  // The dictionary's folder is current only for the OpenDict call.
  platform::setCurrentDir(full.parent_path().string());
  int id = dicts.OpenDict(full.c_str(), active);
  // If the old directory could not be read, the current directory stays at the dictionary's
  // folder.
  if (!before.empty()) platform::setCurrentDir(before);
  return id;
}

std::string DictSetPath(const std::string& name, const std::string& workDir,
                        const TDictSetRules& rules) {
  // For Glancer, an existing name wins whatever its form, and a missing one, even one with a
  // folder, is looked for under workDir.
  if (rules.TryNameAsGiven) return fileExists(name) ? name : underDir(workDir, name);
  return hasFolder(name) ? name : underDir(workDir, name);
}

TDictSetLoad LoadDictSet(const TDictSetTrees& trees, TOpenedDicts& dicts, const std::string& name,
                         const std::string& workDir, const TDictSetRules& rules,
                         const std::function<void(int, int)>& onOpened) {
  TDictSetLoad out;
  out.Path = DictSetPath(name, workDir, rules);
  out.Found = fileExists(out.Path);
  // For Glancer, a missing file leaves the dictionaries, both trees and the recorded name
  // untouched.
  if (!out.Found && rules.MissingKeepsDicts) return out;

  {
    SetTreeSelected selected(trees);
    if (!rules.MissingKeepsDicts) {
      // Only Lexaro empties the whole set tree, so sections of a previous set do not survive into
      // this one.
      trees.Conf.Unload();
      trees.Conf.DeleteSection(kSection);
    }
    dicts.CloseAll();
    // For Lexaro's missing file, the result is not checked: the tree stays empty and n is 0.
    trees.Conf.LoadFromFile(out.Path.c_str());
    int n = trees.Conf.SectionCountSub(kSection);
    for (int i = 0; i < n; ++i) {
      // The set tree is selected again on each pass so the reads below still hit the set tree if
      // onOpened selected another one.
      trees.Conf.Handle = trees.DictSetHandle;
      const char* file = trees.Conf.GetStrSubSection(kSection, "DictFile", i);
      int active = trees.Conf.GetIntSubSection(kSection, "Active", i);
      // A section without DictFile opens an empty name. Opened counts every section, including
      // those Reader could not open (id 0).
      int id = OpenDictionaryFile(dicts, besideSetWhenMoved(file ? file : "", out.Path), active);
      ++out.Opened;
      if (onOpened) onOpened(id, active);
    }
  }
  // Runs after the guard, so the settings tree receives the name.
  recordName(trees, rules, rules.RecordResolvedName ? out.Path : name);
  return out;
}

int SaveDictSet(const TDictSetTrees& trees, TOpenedDicts& dicts, const std::string& name,
                const std::string& workDir, bool underWorkDir, const TDictSetRules& rules) {
  int saved;
  {
    SetTreeSelected selected(trees);
    // Only "DICTIONARY" sections are replaced; other sections are written back as loaded.
    trees.Conf.DeleteSection(kSection);
    for (int i = 0; i < dicts.Count(); ++i) {
      TDictWrapper* w = dicts.WrapperAt(i);
      int n = trees.Conf.AddSection(kSection);
      int flag = rules.SaveWrapperActive ? w->Active : dicts.IsActiveDict(w->Id);
      // Reader has no say on a dictionary it could not open (it answers -1, or 0 for a
      // damaged file): the entry keeps the value the user gave it, for when the file
      // is back.
      if (!rules.SaveWrapperActive && (w->Id == 0 || flag < 0)) flag = w->Active != 0;
      trees.Conf.SetStrSubSection(kSection, "DictFile", w->FileName.c_str(), n);
      trees.Conf.SetIntSubSection(kSection, "Active", flag, n);
    }
    // A bare name with underWorkDir goes to workDir/name; otherwise a bare name is taken against
    // the current directory.
    std::string path = underWorkDir && !hasFolder(name) ? underDir(workDir, name) : name;
    saved = trees.Conf.SaveToFile(path.c_str());
  }
  // Both programs record the name as passed here, unlike after loading.
  recordName(trees, rules, name);
  return saved;
}
