// Dictionaries a user adds in any format idxc reads: which files are dictionaries,
// where the index of each goes, whether it is up to date, and a queue that compiles
// them one after another on a thread of its own, with its progress and a cancel.
// Qt-free: the programs' progress dialog (client/ui/compiledialog.h) shows a queue.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace dictsources {

enum class Kind {
  none,    // no dictionary, or a file that belongs to one (a dictd .dict, a StarDict .idx)
  index,   // an index the programs open as it is
  source,  // a dictionary idxc compiles: dictd .index, StarDict .ifo, DSL, tab-separated text
};

// What path is by its name (and, for a .txt, its first line holding a tab; for a .idx,
// no StarDict .ifo beside it).
Kind kindOf(const std::string& path);

// The dictionaries in folder and the folders below it (a few levels deep, links to
// folders not followed), indexes and sources, sorted by path. Nothing when folder
// cannot be read.
std::vector<std::string> findInFolder(const std::string& folder);

// Where "Find dictionaries on this computer" looks, in this order, those that exist
// and without repeats: the dictd and StarDict system folders, the user's StarDict
// folder under home, the program's dictionary folder and the folder of the setting
// (each may be empty).
std::vector<std::string> usualFolders(const std::string& home, const std::string& dictFolder,
                                      const std::string& settingFolder);

// The index a source compiles into: its name without the format's extensions, ".idx",
// in dictFolder (which ends in '/').
std::string outputFor(const std::string& source, const std::string& dictFolder);

// The source and the files that belong to it (a dictd .dict or .dict.dz, a StarDict
// .idx, .idx.gz, .dict, .dict.dz and .syn, a DSL .dsl.files.zip or .files.zip) that exist.
std::vector<std::string> filesOf(const std::string& source);

// Whether output exists and was written after every file of source changed last, and
// after a file last came into or left its folder of media files (a StarDict res/, a DSL
// .dsl.files/). The output's resource file (resources::fileFor) goes with it.
bool upToDate(const std::string& source, const std::string& output);

// What becomes of each file the user chose, in the order chosen: an index is opened as
// it is; a source is compiled into outputFor (a name another source of the list took
// gets "-2", "-3" ...) unless that is up to date, then opened; anything else is an
// error. A file given twice is planned once.
struct Planned {
  std::string file;
  std::string index;  // what to open; empty with an error
  bool compile = false;
  std::string error;  // English: why the file is no dictionary
};
std::vector<Planned> plan(const std::vector<std::string>& files, const std::string& dictFolder);

// The metadata entry (without "_METADATA.") that names the source of an index the
// programs compiled, by its absolute path.
inline constexpr const char* kSourceEntry = "SOURCES.0.SourceFile";

// Compiles jobs in order on a thread of its own. Each output is written whole or not at
// all; a cancel stops the job under way (leaving neither its index nor a temporary
// file) and every one after it.
class CompileQueue {
 public:
  struct Job {
    std::string source;
    std::string output;
  };
  struct Result {
    std::string source;
    std::string output;
    enum State { waiting, compiled, noHeadword, failed, cancelled } state = waiting;
    std::string error;  // why it failed: the file, the place and the cause
  };
  struct Progress {
    size_t job = 0;  // the job under way, from 0; jobs once finished
    size_t jobs = 0;
    std::string name;         // the source's file name
    size_t headwords = 0;     // of the job under way
    double fraction = 0;      // of the job under way, 0..1
    double secondsLeft = -1;  // of the job under way; -1 not known yet
    bool finished = false;
  };

  explicit CompileQueue(std::vector<Job> jobs);
  ~CompileQueue();  // cancels and waits
  CompileQueue(const CompileQueue&) = delete;
  CompileQueue& operator=(const CompileQueue&) = delete;

  void start();
  void cancel() { cancel_ = true; }
  bool cancelRequested() const { return cancel_; }
  Progress progress() const;
  bool finished() const { return finished_; }
  // Each job's result, in the jobs' order; complete once finished.
  std::vector<Result> results() const;

 private:
  void run();
  void runJob(size_t i);

  std::vector<Job> jobs_;
  std::vector<Result> results_;
  mutable std::mutex mutex_;
  Progress progress_;
  std::atomic<bool> cancel_{false};
  std::atomic<bool> finished_{false};
  std::thread thread_;
};

}  // namespace dictsources
