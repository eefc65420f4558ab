#include "tools/lookup/lookup.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "client/dictset.h"
#include "client/openeddicts.h"
#include "client/treeconfdll.h"
#include "platform/dynlib.h"
#include "platform/files.h"
#include "client/indexcheck.h"
#include "tools/lookup/output.h"
#include "tools/lookup/plaintext.h"

namespace fs = std::filesystem;

namespace lookup {
namespace {

constexpr const char* kReaderDll = "Reader.dll";
constexpr const char* kKeyscanDll = "Keyscan.dll";
constexpr const char* kTreeconfDll = "Treeconf.dll";

constexpr std::string_view kHelp =
    R"(Usage: lookup [DICTIONARIES] [OPTIONS] PREFIX
       lookup [DICTIONARIES] [OPTIONS] --read KEY
       lookup [DICTIONARIES] [OPTIONS] --stdin
       lookup [DICTIONARIES] --info

Looks keys up in index dictionaries (.idx) through the Reader and Keyscan libraries
of the program's directory.

Dictionaries (consulted in this order of priority):
  -d FILE          a dictionary; repeat for more, the first given comes first
  --set FILE       the dictionaries of a dictionary set file, in its order; those
                   saved inactive are opened but not searched. A dictionary named
                   without a folder is looked for beside the set file.
                   Default (without -d and --set): LexaroDicts.ini in the program's
                   directory.

What to do:
  PREFIX           print the keys that begin with PREFIX, one a line, merged across
                   the dictionaries: every key once, in order of first appearance
                   (the first dictionary's keys in its own order, then the new keys
                   of the next one, and so on); keys differing in letter case are
                   different keys
  --limit N        take at most N keys from each dictionary (default 50; 0 for no
                   limit), so up to N times the number of dictionaries in all
  --read KEY       print every record of KEY: for each dictionary that has some, a
                   line "== " and its name, then for each of its sources a line
                   "-- " and the source's name, then its records, each as plain text
                   made from its HTML, every line indented by two spaces, records
                   separated by an empty line
  --html           with --read: print each record's text as stored, unindented
  --fulltext       search the full-text entries (search index 2) instead of the
                   ordinary ones (search index 1)
  --stdin          read one query a line from standard input (a trailing CR is
                   dropped) and answer each in turn in this one process: a line
                   "# " and the query, then its answer as above. The queries are
                   prefixes, or keys with --read. Answers are flushed whenever
                   lookup waits for input, so a script may write a query and wait
                   for its answer.
  --info           print each dictionary's file, activity, information, options,
                   statistics, indexes and sources
  --               end of options (for a PREFIX that begins with '-')
  -h, --help       this text

Exit status: 0 when something was found (with --stdin: for at least one query; with
--info: at least one dictionary), 1 when nothing was, 2 on a usage error or when a
library, the set file or a dictionary cannot be used; a one-line message on standard
error then names the file and the cause.
)";

struct Options {
  std::vector<std::string> dicts;
  std::string setFile;
  bool haveSet = false;
  std::string query;
  bool haveQuery = false;
  int limit = 50;
  bool read = false;
  bool html = false;
  bool fulltext = false;
  bool stdinMode = false;
  bool info = false;
  bool help = false;
};

void message(const std::string& text) {
  std::string line = "lookup: " + text + "\n";
  (void)!::write(2, line.data(), line.size());
}

int usage(const std::string& text) {
  message(text + " (see lookup --help)");
  return 2;
}

// 0 parsed; otherwise the exit status.
int parse(int argc, char** argv, Options& o) {
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    auto value = [&](std::string_view name, std::string* out) -> bool {
      if (a.size() > name.size() && a.substr(0, name.size()) == name && a[name.size()] == '=') {
        *out = std::string(a.substr(name.size() + 1));
        return true;
      }
      if (a != name) return false;
      if (i + 1 >= argc) {
        *out = "\x01";  // marks a missing value
        return true;
      }
      *out = argv[++i];
      return true;
    };
    std::string v;
    if (options && a == "--") {
      options = false;
    } else if (options && (a == "-h" || a == "--help")) {
      o.help = true;
    } else if (options && value("-d", &v)) {
      if (v == "\x01") return usage("-d needs a FILE");
      o.dicts.push_back(v);
    } else if (options && value("--set", &v)) {
      if (v == "\x01") return usage("--set needs a FILE");
      if (o.haveSet) return usage("--set given twice");
      o.setFile = v;
      o.haveSet = true;
    } else if (options && value("--limit", &v)) {
      int n = -1;
      auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
      if (v == "\x01" || ec != std::errc() || p != v.data() + v.size() || n < 0) {
        return usage("--limit needs a number from 0 up");
      }
      o.limit = n;
    } else if (options && a == "--read") {
      o.read = true;
    } else if (options && a == "--html") {
      o.html = true;
    } else if (options && a == "--fulltext") {
      o.fulltext = true;
    } else if (options && a == "--stdin") {
      o.stdinMode = true;
    } else if (options && a == "--info") {
      o.info = true;
    } else if (options && a.size() > 1 && a[0] == '-') {
      return usage("unknown option " + std::string(a));
    } else {
      if (o.haveQuery) return usage("one query at a time (or --stdin)");
      o.query = std::string(a);
      o.haveQuery = true;
    }
  }
  if (o.help) return 0;
  if (!o.dicts.empty() && o.haveSet) return usage("give -d or --set, not both");
  if (o.info && (o.haveQuery || o.stdinMode || o.read)) {
    return usage("--info takes no query");
  }
  if (o.stdinMode && o.haveQuery) return usage("--stdin takes no query on the command line");
  if (!o.info && !o.stdinMode && !o.haveQuery) {
    return usage(o.read ? "--read needs a KEY" : "no PREFIX given");
  }
  if (o.html && !o.read) return usage("--html goes with --read");
  return 0;
}

std::string libraryFile(const char* name) { return platform::mapLibraryName(name); }

std::string describeError(int error) { return error ? std::strerror(error) : "cannot be read"; }

// Why a dictionary cannot be used, or an empty string.
std::string checkDictionary(const std::string& file) {
  int error = 0;
  switch (checkIndexFile(file, &error)) {
    case IndexCheck::ok:
      return {};
    case IndexCheck::missing:
      return file + ": no such dictionary file";
    case IndexCheck::notIndex:
      return file + ": not an index file";
    case IndexCheck::unreadable:
      return file + ": " + describeError(error);
  }
  return {};
}

class Lookup {
 public:
  explicit Lookup(const Options& o) : o_(o), out_(1) {}

  int run() {
    if (int rc = openEngine()) return rc;
    if (int rc = openDictionaries()) return rc;
    if (o_.fulltext) {
      dicts_.AddSearchIndexAll(2);
      dicts_.RemoveSearchIndexAll(1);
    }
    int rc;
    if (o_.info) {
      rc = info();
    } else if (o_.stdinMode) {
      rc = answerStdin();
    } else {
      rc = answer(o_.query) ? 0 : 1;
    }
    if (!out_.flush()) {
      message(std::string("standard output: ") + std::strerror(errno));
      return 2;
    }
    return rc;
  }

 private:
  int openEngine() {
    if (dicts_.Open(kReaderDll, kKeyscanDll)) return 0;
    if (!dicts_.Loaded) {
      const char* why = dlerror();
      message(libraryFile(kReaderDll) + ": cannot load the library" +
              (why ? std::string(" (") + why + ")" : std::string()));
    } else {
      message(libraryFile(kKeyscanDll) +
              ": cannot load the library (Reader could not load it or it lacks functions)");
    }
    return 2;
  }

  int openDictionaries() {
    if (!o_.dicts.empty()) {
      for (const auto& d : o_.dicts) {
        std::string why = checkDictionary(d);
        if (!why.empty()) {
          message(why);
          return 2;
        }
      }
      for (const auto& d : o_.dicts) {
        if (!OpenDictionaryFile(dicts_, d, 1)) {
          message(d + ": Reader could not open the dictionary");
          return 2;
        }
      }
      return 0;
    }
    return openSet();
  }

  int openSet() {
    std::error_code ec;
    std::string path = o_.haveSet ? fs::absolute(o_.setFile, ec).string()
                                  : (platform::programDir() / LexaroDictSet.DefaultFile).string();
    if (!fs::is_regular_file(path, ec)) {
      message((o_.haveSet ? o_.setFile : path) + ": dictionary set file doesn't exist");
      return 2;
    }
    TTreeconfDll conf;
    if (!conf.Load(kTreeconfDll)) {
      const char* why = dlerror();
      message(libraryFile(kTreeconfDll) + ": cannot load the library" +
              (why ? std::string(" (") + why + ")" : std::string()));
      return 2;
    }
    int tree = conf.AddIni();
    if (!tree) {
      message(libraryFile(kTreeconfDll) + ": cannot create a settings tree");
      return 2;
    }
    // Names in the set resolve against the set file's folder.
    std::string before = platform::currentDir();
    platform::setCurrentDir(fs::path(path).parent_path().string());
    TDictSetLoad loaded =
        LoadDictSet(TDictSetTrees{conf, 0, tree}, dicts_, path, {}, LexaroDictSet);
    platform::setCurrentDir(before);
    if (!loaded.Found) {
      message(path + ": dictionary set file doesn't exist");
      return 2;
    }
    for (int i = 0; i < dicts_.Count(); ++i) {
      const TDictWrapper* w = dicts_.WrapperAt(i);
      std::string why = checkDictionary(w->FileName);
      if (why.empty() && !w->Id) why = w->FileName + ": Reader could not open the dictionary";
      if (w->FileName.empty()) why = path + ": a DICTIONARY section without DictFile";
      if (!why.empty()) {
        message(why);
        return 2;
      }
    }
    return 0;
  }

  bool answer(std::string_view query) {
    // Reader wants a terminated string; the line buffer has none.
    key_.assign(query);
    return o_.read ? readKey(key_.c_str()) : listKeys(key_.c_str());
  }

  int answerStdin() {
    LineInput in(0, out_);
    std::string_view line;
    bool found = false;
    while (in.next(&line)) {
      std::string& b = out_.buffer();
      b += "# ";
      b += line;
      b += '\n';
      if (answer(line)) found = true;
      out_.flushIfFull();
      if (out_.failed()) break;
    }
    return found ? 0 : 1;
  }

  bool listKeys(const char* prefix) {
    TRecordSet* set = dicts_.QueryLimited(prefix, o_.limit);
    if (!set) return false;
    std::string& b = out_.buffer();
    for (const IndexRecord* r : set->Items()) {
      if (r && r->key) {
        b += r->key;
        b += '\n';
      }
    }
    bool found = set->Count() > 0;
    dicts_.FreeRecordSet(set);
    return found;
  }

  const char* dictionaryName(int id) {
    const char* name = dicts_.GetDictInfo(id)->Value("DictionaryName");
    if (name) return name;
    const TDictWrapper* w = dicts_.Find(id);
    return w ? w->FileName.c_str() : "?";
  }

  bool readKey(const char* key) {
    TResult* result = dicts_.Read(key);
    if (!result) return false;
    std::string& b = out_.buffer();
    bool found = false;
    for (TRecordSet* set : result->Items()) {
      if (!set) continue;
      b += "== ";
      b += dictionaryName(set->DictId);
      b += '\n';
      for (const IndexRecord* group : set->Items()) {
        if (!group) continue;
        b += "-- ";
        if (const char* source =
                dicts_.GetSourceInfo(set->DictId, group->source)->Value("SourceName")) {
          b += source;
        } else {
          char num[16];
          auto [end, ec] = std::to_chars(num, num + sizeof num, group->source);
          b += "source ";
          b.append(num, end);
        }
        b += '\n';
        bool printed = false;
        for (const IndexRecord* r = group; r; r = r->next) {
          found = true;
          std::string_view text(r->text ? r->text : "",
                                r->text ? static_cast<size_t>(r->length) : 0);
          if (o_.html) {
            b += text;
            if (text.empty() || text.back() != '\n') b += '\n';
            continue;
          }
          // An empty line between records; a record without text prints nothing.
          size_t before = b.size();
          if (printed) b += '\n';
          if (appendPlainText(b, text, "  ") > 0) {
            printed = true;
          } else {
            b.resize(before);
          }
        }
        out_.flushIfFull();
      }
    }
    dicts_.FreeResult(result);
    return found;
  }

  void params(std::string_view title, const TParams* p) {
    std::string& b = out_.buffer();
    b += title;
    b += ":\n";
    for (int i = 0; i < p->Count(); ++i) {
      b += "  ";
      b += p->NameAt(i) ? p->NameAt(i) : "";
      b += " = ";
      b += p->ValueAt(i) ? p->ValueAt(i) : "";
      b += '\n';
    }
  }

  int info() {
    std::string& b = out_.buffer();
    for (int i = 0; i < dicts_.Count(); ++i) {
      const TDictWrapper* w = dicts_.WrapperAt(i);
      int id = w->Id;
      // Reader only describes indexes and sources of an active dictionary.
      int wasActive = dicts_.IsActiveDict(id);
      dicts_.ActivateDict(id);
      if (i > 0) b += '\n';
      b += "Dictionary file: ";
      b += dicts_.GetDictFileName(id);
      b += "\nActive: ";
      b += wasActive == 1 ? "yes\n" : "no\n";
      params("Information", dicts_.GetDictInfo(id));
      params("Options", dicts_.GetDictOptions(id));
      params("Statistics", dicts_.GetDictStatistics(id));
      int n = dicts_.GetIndexCount(id);
      b += "Indexes: " + std::to_string(n) + "\n";
      for (int k = 0; k < n; ++k) params("Index " + std::to_string(k), dicts_.GetIndexInfo(id, k));
      n = dicts_.GetSourceCount(id);
      b += "Sources: " + std::to_string(n) + "\n";
      for (int k = 0; k < n; ++k) {
        params("Source " + std::to_string(k), dicts_.GetSourceInfo(id, k));
      }
      if (wasActive == 0) dicts_.DeactivateDict(id);
      out_.flushIfFull();
    }
    return dicts_.Count() > 0 ? 0 : 1;
  }

  const Options& o_;
  Output out_;
  TOpenedDicts dicts_;
  std::string key_;
};

}  // namespace

int run(int argc, char** argv) {
  Options o;
  if (int rc = parse(argc, argv, o)) return rc;
  if (o.help) {
    (void)!::write(1, kHelp.data(), kHelp.size());
    return 0;
  }
  return Lookup(o).run();
}

}  // namespace lookup
