/*
 * Finds dictionary files, decides for each which index it is read through and whether that index
 * must be built, and builds the indexes on a background thread. A file is either a ready ".idx"
 * index or a source in a format idxc compiles. plan decides through kindOf, outputFor and
 * upToDate, where upToDate compares the index's modification time with those of the source, its
 * companion files and its media folders. CompileQueue runs its jobs in order on one thread started
 * by start(), and publishes progress and per-job results under one mutex for progress() and
 * results() to copy. An atomic cancel flag is read between jobs and by idxc's reporter.
 */
#include "client/dictsources.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "client/resources.h"
#include "tools/idxc/compiler.h"

namespace dictsources {
namespace {

namespace fs = std::filesystem;

// Only ASCII letters are folded; other bytes, UTF-8 included, stay as they are.
std::string lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool isFile(const std::string& path) {
  struct stat st;
  // stat follows symbolic links, so a link to a regular file counts as a file.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The extensions a source's name ends in, longest first; the stem is what is before.
constexpr const char* kSourceEndings[] = {".xdxf.dz", ".xdxf.gz", ".dsl.dz", ".index", ".xdxf",
                                          ".ifo",     ".dsl",     ".txt",    ".mdx"};

// Returns the length of the matched ending, or 0: "Foo.DSL.dz" matches ".dsl.dz", giving 7 and the
// stem "Foo".
size_t sourceEnding(const std::string& path) {
  const std::string l = lower(path);
  for (const char* e : kSourceEndings) {
    if (endsWith(l, e)) return std::char_traits<char>::length(e);
  }
  return 0;
}

// A tab in the first 4 KiB: tab-separated text (in UTF-8 or UTF-16 alike).
bool holdsTab(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char buf[4096];
  in.read(buf, sizeof buf);
  // A file that cannot be opened reads 0 bytes and so gives false; a short file is searched only
  // as far as gcount.
  return std::find(buf, buf + in.gcount(), '\t') != buf + in.gcount();
}

bool modified(const std::string& path, struct timespec* t) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  *t = st.st_mtim;
  return true;
}

bool before(const struct timespec& a, const struct timespec& b) {
  // Equal times are not "before", so a file stamped at the same instant as the index makes it out
  // of date.
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// With no '/', npos + 1 wraps to 0 and the whole string is the base name.
std::string baseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// The folders of pictures and sounds beside a source that idxc reads with it.
std::vector<std::string> mediaFolders(const std::string& source) {
  const std::string l = lower(source);
  const std::string stem = source.substr(0, source.size() - sourceEnding(source));
  // "/d/x.ifo" gives "/d/res"; without any '/' it is "res" against the current directory.
  if (endsWith(l, ".ifo")) return {source.substr(0, source.find_last_of('/') + 1) + "res"};
  // "/d/Foo.dsl.dz" gives "/d/Foo.dsl.dz.files"? No: the stem drops ".dsl.dz", so
  // "/d/Foo.dsl.files" and "/d/Foo.files".
  if (endsWith(l, ".dsl") || endsWith(l, ".dsl.dz")) return {stem + ".dsl.files", stem + ".files"};
  return {};
}

}  // namespace

Kind kindOf(const std::string& path) {
  if (!isFile(path)) return Kind::none;
  const std::string l = lower(path);
  if (endsWith(l, ".idx")) {
    // An ".idx" beside an ".ifo" of the same stem belongs to a StarDict source and is not taken as
    // an index; 4 is the length of ".idx".
    return isFile(path.substr(0, path.size() - 4) + ".ifo") ? Kind::none : Kind::index;
  }
  // Plain text counts only when it holds a tab in its first 4 KiB.
  if (endsWith(l, ".txt")) return holdsTab(path) ? Kind::source : Kind::none;
  return sourceEnding(path) ? Kind::source : Kind::none;
}

std::vector<std::string> findInFolder(const std::string& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  // A folder that cannot be opened leaves ec set, and the result is empty.
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // Directories at depth 4 are listed but not entered, so no entry deeper than 4 below the
    // folder is seen.
    if (it.depth() >= 4) it.disable_recursion_pending();
    std::error_code fileEc;
    if (!it->is_regular_file(fileEc)) continue;
    const std::string path = it->path().string();
    if (kindOf(path) != Kind::none) out.push_back(path);
  }
  // Sorting by path bytes makes the result independent of the order in which directories are read.
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> usualFolders(const std::string& home, const std::string& dictFolder,
                                      const std::string& settingFolder) {
  std::vector<std::string> candidates = {"/usr/share/dictd", "/usr/share/stardict/dic"};
  if (!home.empty()) candidates.push_back(home + "/.stardict/dic");
  candidates.push_back(dictFolder);
  candidates.push_back(settingFolder);
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (const std::string& c : candidates) {
    if (c.empty()) continue;
    std::error_code ec;
    if (!fs::is_directory(c, ec)) continue;
    const std::string canonical = fs::weakly_canonical(c, ec).string();
    // Duplicates are found by canonical path (a symbolic link to the same folder is one folder),
    // but the first spelling met is the one returned.
    if (seen.insert(ec ? c : canonical).second) out.push_back(c);
  }
  return out;
}

std::string outputFor(const std::string& source, const std::string& dictFolder) {
  const std::string name = baseName(source);
  // No separator is added, so dictFolder must end in one: "/d/Foo.dsl.dz" with "/out/" gives
  // "/out/Foo.idx".
  return dictFolder + name.substr(0, name.size() - sourceEnding(name)) + ".idx";
}

std::vector<std::string> filesOf(const std::string& source) {
  std::vector<std::string> out = {source};
  const std::string l = lower(source);
  std::vector<const char*> companions;
  if (endsWith(l, ".index")) companions = {".dict", ".dict.dz"};
  if (endsWith(l, ".ifo")) companions = {".idx", ".idx.gz", ".dict", ".dict.dz", ".syn"};
  if (endsWith(l, ".dsl") || endsWith(l, ".dsl.dz")) companions = {".dsl.files.zip", ".files.zip"};
  const std::string stem = source.substr(0, source.size() - sourceEnding(source));
  for (const char* c : companions) {
    if (isFile(stem + c)) out.push_back(stem + c);
  }
  if (endsWith(l, ".mdx")) {
    // NAME.mdd, NAME.1.mdd, NAME.2.mdd ... as far as they go.
    for (int n = 0;; ++n) {
      // n = 0 gives stem.mdd, then stem.1.mdd, stem.2.mdd; the first missing name ends the search.
      const std::string mdd = stem + (n ? "." + std::to_string(n) : std::string()) + ".mdd";
      if (!isFile(mdd)) break;
      out.push_back(mdd);
    }
  }
  return out;
}

bool upToDate(const std::string& source, const std::string& output) {
  struct timespec written;
  // A missing index is never up to date.
  if (!modified(output, &written)) return false;
  for (const std::string& f : filesOf(source)) {
    struct timespec changed;
    // A source or companion that can no longer be examined also forces a rebuild.
    if (!modified(f, &changed) || !before(changed, written)) return false;
  }
  // A folder of media files changes when a file comes or goes.
  for (const std::string& folder : mediaFolders(source)) {
    struct timespec changed;
    // A missing media folder is not a reason to rebuild.
    if (modified(folder, &changed) && !before(changed, written)) return false;
  }
  return true;
}

std::vector<Planned> plan(const std::vector<std::string>& files, const std::string& dictFolder) {
  std::vector<Planned> out;
  std::set<std::string> seen, outputs;
  for (const std::string& f : files) {
    // Only identical strings are skipped; two spellings of one file are planned twice.
    if (!seen.insert(f).second) continue;
    Planned p;
    p.file = f;
    switch (kindOf(f)) {
      case Kind::index:
        p.index = f;
        break;
      case Kind::source: {
        const std::string first = outputFor(f, dictFolder);
        p.index = first;
        // Sources "a.dsl" and "a.xdxf" in any folders both map to "a.idx"; the second gets
        // "a-2.idx", then "a-3.idx" and so on. Existing indexes are not entered in outputs.
        for (int n = 2; !outputs.insert(p.index).second; ++n) {
          p.index = first.substr(0, first.size() - 4) + "-" + std::to_string(n) + ".idx";
        }
        // Dates are compared against the index name finally chosen.
        p.compile = !upToDate(f, p.index);
        break;
      }
      case Kind::none:
        p.error = isFile(f) ? "not a dictionary in a format the program reads" : "no such file";
        break;
    }
    out.push_back(std::move(p));
  }
  return out;
}

// CompileQueue

CompileQueue::CompileQueue(std::vector<Job> jobs) : jobs_(std::move(jobs)) {
  // One result per job is filled in advance, so results() lines up with the jobs before any run.
  for (const Job& j : jobs_) {
    Result r;
    r.source = j.source;
    r.output = j.output;
    results_.push_back(r);
  }
  progress_.jobs = jobs_.size();
  if (!jobs_.empty()) progress_.name = baseName(jobs_.front().source);
}

CompileQueue::~CompileQueue() {
  // Setting the flag first lets a compile in progress stop through reporter.cancelled before the
  // join waits on it.
  cancel_ = true;
  if (thread_.joinable()) thread_.join();
}

void CompileQueue::start() {
  // A thread that has finished but was not joined is still joinable, so a second start() does not
  // run the jobs again.
  if (!thread_.joinable()) thread_ = std::thread(&CompileQueue::run, this);
}

CompileQueue::Progress CompileQueue::progress() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return progress_;
}

std::vector<CompileQueue::Result> CompileQueue::results() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return results_;
}

void CompileQueue::run() {
  // After a cancel, each remaining job is marked cancelled without compiling.
  for (size_t i = 0; i < jobs_.size(); ++i) runJob(i);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // job equal to the job count marks that all are done.
    progress_.job = jobs_.size();
    progress_.finished = true;
  }
  finished_ = true;
}

void CompileQueue::runJob(size_t i) {
  const Job& job = jobs_[i];
  {
    std::lock_guard<std::mutex> lock(mutex_);
    progress_.job = i;
    progress_.name = baseName(job.source);
    progress_.headwords = 0;
    progress_.fraction = 0;
    // -1 reads as no estimate yet.
    progress_.secondsLeft = -1;
  }
  Result::State state = Result::compiled;
  std::string error;
  if (cancel_) {
    state = Result::cancelled;
  } else {
    const auto begun = std::chrono::steady_clock::now();
    idxc::Options options;
    options.inputs = {job.source};
    options.output = job.output;
    std::error_code ec;
    const fs::path absolute = fs::absolute(job.source, ec);
    // The source is recorded by absolute path, or as given when that cannot be built.
    options.metadata = {{kSourceEntry, ec ? job.source : absolute.string()}};
    idxc::Reporter reporter;
    reporter.cancelled = [this] { return cancel_.load(); };
    reporter.headwords = [this](size_t n) {
      std::lock_guard<std::mutex> lock(mutex_);
      progress_.headwords = n;
    };
    // Reading is most of the work; the full text and the writing the rest.
    reporter.progress = [this, begun](const std::string& stage, uint64_t done, uint64_t total) {
      // Other stages fill 0 to 0.85, "full text" 0.85 to 0.95, "writing" the rest. Half the full
      // text gives 0.9. At 0.25 after 10 s, 10 × 0.75 / 0.25 = 30 s are left; before 2% or half a
      // second there is no estimate.
      const double f = total ? std::min(1.0, double(done) / double(total)) : 0;
      double fraction = 0.85 * f;
      if (stage == "full text") fraction = 0.85 + 0.1 * f;
      if (stage == "writing") fraction = 0.95 + 0.05 * f;
      const double elapsed =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
      std::lock_guard<std::mutex> lock(mutex_);
      progress_.fraction = fraction;
      progress_.secondsLeft =
          fraction > 0.02 && elapsed > 0.5 ? elapsed * (1 - fraction) / fraction : -1;
    };
    try {
      const idxc::Summary summary = idxc::compile(options, reporter);
      // Nothing written means the source yielded no headword.
      if (!summary.written) state = Result::noHeadword;
      // Stopped while the index was written: it goes, as if it had never been.
      if (cancel_ && summary.written) {
        // The resources file that belongs to the index is removed with it.
        std::remove(job.output.c_str());
        std::remove(resources::fileFor(job.output).c_str());
        state = Result::cancelled;
      }
    } catch (const idxc::Cancelled&) {
      state = Result::cancelled;
    } catch (const std::exception& e) {
      state = Result::failed;
      error = e.what();
    }
  }
  // The job's final state is published under the lock that results() takes.
  std::lock_guard<std::mutex> lock(mutex_);
  results_[i].state = state;
  results_[i].error = error;
}

}  // namespace dictsources
