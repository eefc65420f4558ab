/*
 * Carries a Lexaro or Glancer program through start-up, its dictionary set and its end, over
 * Treeconf's two trees and the TSettingsPort the program supplies. StartUp loads Treeconf, makes
 * the settings tree and then the set tree, reads the settings file or sets it aside, fixes WorkDir
 * and binds Reader. started_ records that last step, and SaveSettings relies on it to decide
 * whether the struct is stored and the set file written. LoadDictSet and the automatic SaveDictSet
 * both refuse a path that exists but fails looksLikeSettingsFile. TRecordFiles keeps each written
 * page held until Remove or RemoveAll releases and deletes it, and End runs the save and that
 * cleanup once.
 */
#include "client/programshell.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "platform/files.h"
#include "platform/limits.h"
#include "platform/tempfiles.h"
#include "platform/userfolders.h"

namespace fs = std::filesystem;

// Lexaro writes its record pages with LF line ends and Glancer with CRLF; each also names its
// settings file and its dictionary-set rules.
const TProgramRules kLexaroShell{"Lexaro.ini", &LexaroDictSet, recordpage::TLineEnds::lf};
const TProgramRules kGlancerShell{"Glancer.ini", &GlancerDictSet, recordpage::TLineEnds::crlf};

namespace {

// Section and item names in the settings tree: LOG holds LastExit, and each RecordException adds
// one more EXCEPTION section.
constexpr const char* kLog = "LOG";
constexpr const char* kLastExit = "LastExit";
constexpr const char* kException = "EXCEPTION";

// The error_code overload answers false for a missing or unreachable path instead of throwing.
bool isFile(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

}  // namespace

// At most the first 64 KiB (1 << 16 bytes) are examined; when a read fails partway, the bytes
// already read are still judged.
bool looksLikeSettingsFile(const std::string& path) {
  const int fd = platform::openRegularFile(path.c_str());
  if (fd < 0) return false;
  std::string head(1 << 16, '\0');
  size_t got = 0;
  // read may return fewer bytes than asked, so it repeats until the buffer is full, end of file
  // (0) is reached or an error occurs; EINTR alone is retried.
  while (got < head.size()) {
    ssize_t n = ::read(fd, head.data() + got, head.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  // Trimming to the bytes actually read keeps the zero fill of the buffer from counting as NUL
  // bytes below.
  head.resize(got);
  if (head.find('\0') != std::string::npos) return false;
  // An empty or whitespace-only head counts as a settings file; this also keeps front() below from
  // running on an empty string.
  if (head.find_first_not_of(" \t\r\n\f\v") == std::string::npos) return true;
  // A '[' at the very start or just after any newline is taken as a section header: "a
  // comment\n[KEYLIST]" passes, while "QuerySize=7\nno header" fails.
  return head.front() == '[' || head.find("\n[") != std::string::npos;
}

// Tries path.damaged, then path.damaged.1 up to path.damaged.999, moving on to the next number
// only while the target name is already taken.
std::string setAsideFile(const std::string& path) {
  for (int i = 0; i < 1000; ++i) {
    std::string to = path + ".damaged";
    if (i > 0) to += "." + std::to_string(i);
    // With RENAME_NOREPLACE the rename fails with EEXIST rather than replacing an existing target.
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
      return to;
    }
    if (errno == EINVAL || errno == ENOSYS) {
      // A file system without the no-replace rename: link() never replaces a name
      // either, and the old name goes once the new one holds.
      if (::link(path.c_str(), to.c_str()) == 0) {
        ::unlink(path.c_str());
        return to;
      }
    }
    // When link also failed, its errno is the one tested here. Any failure other than a taken
    // name, such as a permission error or a vanished file, ends the search.
    if (errno != EEXIST) break;
  }
  // Empty after 1000 taken names or any other failure; StartUp then keeps the file in place and
  // saves no settings.
  return {};
}

// TRecordFiles

std::string TRecordFiles::Folder() const { return Dir.empty() ? platform::tempDir() : Dir; }

// Nothing is listed on failure: the error number and a readable text go back instead, for example
// ENOENT when Dir does not exist.
TRecordFiles::TWritten TRecordFiles::Write(std::string_view key, std::string_view text,
                                           std::string_view programDir,
                                           recordpage::TLineEnds ends) {
  TWritten out;
  const std::string dir = Folder();
  platform::THeldTempFile f = recordpage::write(dir, key, text, programDir, ends);
  if (f.Path.empty()) {
    out.Error = f.Error;
    out.FailureText = recordpage::failureText(dir, f.Error);
    return out;
  }
  // The path is copied into out before f is moved into the list, which keeps the file held until
  // Remove or RemoveAll.
  out.Path = f.Path;
  files_.push_back(std::move(f));
  return out;
}

// Only the first entry with exactly this path is released; the function returns straight after
// erase, so the invalidated iterator is never used again.
bool TRecordFiles::Remove(const std::string& path) {
  for (auto it = files_.begin(); it != files_.end(); ++it) {
    if (it->Path != path) continue;
    platform::releaseHeldTempFile(*it, true);
    files_.erase(it);
    return true;
  }
  return false;
}

void TRecordFiles::RemoveAll() {
  for (auto& f : files_) platform::releaseHeldTempFile(f, true);
  files_.clear();
}

std::vector<std::string> TRecordFiles::Paths() const {
  std::vector<std::string> out;
  for (const auto& f : files_) out.push_back(f.Path);
  return out;
}

// TProgramShell

TProgramShell::TProgramShell(const TProgramRules& rules, TSettingsPort& settings)
    : rules_(rules), settings_(settings) {}

TProgramShell::~TProgramShell() { Records.RemoveAll(); }

// Each step needs the one before it: the trees need Treeconf, the defaults need the settings tree,
// and Reader is opened once WorkDir is the current directory. Any early return leaves started_
// false, so a later End writes only the settings tree.
TProgramShell::TStart TProgramShell::StartUp(const std::string& programDir) {
  TStart out;
  platform::raiseOpenFileLimit();
  // Runs before this run has written any record page of its own.
  platform::removeStaleTempFiles(Records.Folder(), recordpage::kPrefix);

  // Beside the program, or the user's configuration folder for an installed one.
  programDir_ = programDir;
  Core().WorkDir = platform::settingsFolder(programDir);
  // When Treeconf fails, the start returns before either tree is made.
  if (!Conf.Load("Treeconf.dll")) {
    out.Failure = kTreeconfFailedMessage;
    return out;
  }
  // The settings tree is made first, then the set tree; trees() later hands both handles to the
  // set code.
  settingsTree_ = TConfTree::Add(Conf);
  setTree_ = TConfTree::Add(Conf);
  // The defaults are in the tree before any settings file is read into it.
  settings_.SetDefaults(settingsTree_);

  const std::string path = SettingsPath();
  // Decided before any set-aside, so a damaged file that gets renamed still means this is not a
  // first start.
  out.FirstStart = firstStart_ = !isFile(path);
  if (isFile(path)) {
    if (looksLikeSettingsFile(path)) {
      settingsTree_.LoadFromFile(path);
    } else if (::access(path.c_str(), R_OK) == 0) {
      out.SetAsideAs = setAsideFile(path);
      // Left in place when it cannot be moved: then nothing writes over it.
      keepSettingsFile_ = out.SetAsideAs.empty();
      out.SetAsideMessage =
          keepSettingsFile_
              ? "The settings file " + path +
                    " is damaged and could not be set aside. The default settings are used "
                    "and will not be saved."
              : "The settings file " + path + " was damaged. It was set aside as " +
                    out.SetAsideAs + " and the default settings are used.";
    }
  }

  // Kept aside because Load may take WorkDir from the file, for example WorkDir=/elsewhere/.
  const std::string workDir = Core().WorkDir;
  settings_.Load(settingsTree_);
  // The working folder is fixed by where the program lives, whatever the file says.
  Core().WorkDir = workDir;
  // Writing the kSettingStart rows back puts the fixed WorkDir into the tree at once.
  settings_.Store(settingsTree_, kSettingStart);
  // A damaged or hand-edited file may lack them: the usual names then.
  if (Core().ReaderDll.empty()) Core().ReaderDll = "Reader.dll";
  if (Core().KeyscanDll.empty()) Core().KeyscanDll = "Keyscan.dll";

  platform::setCurrentDir(Core().WorkDir);
  if (!Dicts.Open(Core().ReaderDll.c_str(), Core().KeyscanDll.c_str())) {
    out.Failure = kReaderFailedMessage;
    return out;
  }
  // Success is recorded only once Reader is bound; after a failed start, LastExit is left for the
  // program to set through RecordLastExit.
  settingsTree_.SetStr(kLog, kLastExit, "Success");
  started_ = true;
  out.Ok = true;
  return out;
}

// An empty programDir_, as before StartUp, counts as not installed.
bool TProgramShell::Installed() const {
  return !programDir_.empty() && !platform::isPortable(programDir_);
}

std::string TProgramShell::DictionaryFolder() const {
  return programDir_.empty() ? std::string() : platform::dictionaryFolder(programDir_);
}

// Keeps usable items whose file name begins with the dictionary folder. Of each item's first
// source entry it takes only SourceFile values that are absolute paths, so one item can add
// several pairs.
std::vector<std::pair<std::string, std::string>> TProgramShell::CompiledSources() {
  std::vector<std::pair<std::string, std::string>> out;
  const std::string folder = DictionaryFolder();
  if (folder.empty()) return out;
  for (const TDictListItem& item : List.Items()) {
    if (!item.Usable || item.FileName.compare(0, folder.size(), folder) != 0) continue;
    const TDictInformation info = List.Information(item.Id);
    if (info.Sources.empty()) continue;
    for (const auto& [name, value] : info.Sources.front()) {
      if (name == "SourceFile" && !value.empty() && value[0] == '/')
        out.emplace_back(item.FileName, value);
    }
  }
  return out;
}

std::vector<std::string> TProgramShell::DictionaryFiles() {
  std::vector<std::string> out;
  for (const TDictListItem& item : List.Items()) out.push_back(item.FileName);
  return out;
}

void TProgramShell::RecordLastExit(const std::string& message) {
  settingsTree_.SetStr(kLog, kLastExit, message);
}

void TProgramShell::RecordException(const std::string& message) {
  // AddSection answers the index of the new section, so each message goes into a fresh EXCEPTION
  // section instead of overwriting the previous one.
  const int n = settingsTree_.AddSection(kException);
  settingsTree_.SetStrSubSection(kException, "Message", message, n);
}

TProgramShell::TSetLoad TProgramShell::LoadDictSet(const std::string& name) {
  TSetLoad out;
  // A file offered as a set that is no settings file is not taken: the set file is
  // rewritten at the end, and would replace it.
  const std::string path = DictSetPath(name, Core().WorkDir, *rules_.DictSet);
  if (isFile(path) && !looksLikeSettingsFile(path)) {
    // A refused load reports Found with the path and leaves the list, DictSetFile and the tree
    // untouched.
    out.NotASet = true;
    out.Load.Found = true;
    out.Load.Path = path;
    return out;
  }
  // The callback runs as each dictionary is added: List.CheckLast judges the newest one, and the
  // file of the last wrapper is noted when it is not usable.
  out.Load = ::LoadDictSet(trees(), Dicts, name, Core().WorkDir, *rules_.DictSet, [&](int, int) {
    if (!List.CheckLast()) out.NotOpened.push_back(Dicts.WrapperAt(Dicts.Count() - 1)->FileName);
  });
  // The name is read back from the tree, where the set code recorded it, so the struct follows
  // what the load wrote.
  Core().DictSetFile =
      settingsTree_.Text(rules_.DictSet->SettingsSection, rules_.DictSet->SettingsItem);
  // With the set's name, the rest of its group (Lexaro's DictSetName).
  settings_.Store(settingsTree_, kSettingSet);
  return out;
}

bool TProgramShell::SaveDictSet(const std::string& name, bool underWorkDir) {
  if (underWorkDir) {
    // The automatic save never replaces a file that is no set (one refused at load).
    const std::string path = fs::path(name).has_parent_path() ? name : Core().WorkDir + name;
    if (isFile(path) && !looksLikeSettingsFile(path)) return false;
  }
  const bool ok =
      ::SaveDictSet(trees(), Dicts, name, Core().WorkDir, underWorkDir, *rules_.DictSet) != 0;
  Core().DictSetFile =
      settingsTree_.Text(rules_.DictSet->SettingsSection, rules_.DictSet->SettingsItem);
  return ok;
}

bool TProgramShell::SaveSettings() {
  // Nothing is written when the tree is not valid or when a damaged settings file could not be set
  // aside.
  if (!settingsTree_.Valid() || keepSettingsFile_) return false;
  // Before Reader is bound, the struct is not stored and no set file is written; only the tree as
  // it stands is saved, such as the LOG line of a failed start.
  if (!started_) return settingsTree_.SaveToFile(SettingsPath()) != 0;
  settings_.Store(settingsTree_, kSettingSaved);
  bool ok = settingsTree_.SaveToFile(SettingsPath()) != 0;
  // SaveDictSet is evaluated first, so it runs even when the settings file failed; either failure
  // makes the answer false.
  ok = SaveDictSet(Core().DictSetFile, true) && ok;
  return ok;
}

bool TProgramShell::End() {
  if (ended_) return true;
  // ended_ is set before saving, so any second call, even one arriving during the save, returns
  // true at once.
  ended_ = true;
  const bool ok = SaveSettings();
  // The record files are deleted whatever the save answered.
  Records.RemoveAll();
  return ok;
}
