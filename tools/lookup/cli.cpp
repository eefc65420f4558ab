/*
 * Reads lookup's arguments into Options in one pass over argv, then checks how the options
 * combine, and reports each problem through usage, which writes one line to standard error and
 * yields exit status 2. While options are on, each argument is tried against every option in turn;
 * `--` turns them off, and anything else that is not an option becomes the one query. The
 * cross-option checks run only after the whole line has been read, so a problem found while
 * reading wins over a bad combination.
 */
#include "tools/lookup/cli.h"

#include <unistd.h>

#include <charconv>

#include "client/dictclient.h"

namespace lookup {
namespace {

// The text that helpText returns unchanged and that run writes to standard output for `-h` or
// `--help`.
constexpr std::string_view kHelp =
    R"(Usage: lookup [DICTIONARIES] [OPTIONS] PREFIX
       lookup [DICTIONARIES] [OPTIONS] --read KEY
       lookup [DICTIONARIES] [OPTIONS] --stdin
       lookup [DICTIONARIES] --info

Looks keys up in index dictionaries (.idx) through the Reader and Keyscan libraries
of the program's directory.

Dictionaries (consulted in this order of priority):
  -d FILE          a dictionary; repeat for more, the first given comes first
  -d dict://HOST[:PORT]/DB
                   a database on a DICT server (port 2628 unless given; DB may be
                   '*' for all or '!' for the first that has an answer): its keys
                   (MATCH prefix) and articles (DEFINE) come after those of the
                   files; each step waits at most 5 seconds for the server
  --set FILE       the dictionaries of a dictionary set file, in its order; those
                   saved inactive are opened but not searched. A dictionary named
                   without a folder is looked for beside the set file.
                   Default (without -d and --set): Lexaro's LexaroDicts.ini, in the
                   program's directory, or for an installed program in
                   $XDG_CONFIG_HOME/lexaro (~/.config/lexaro).

What to do:
  PREFIX           print the keys that begin with PREFIX, one a line, as one sorted
                   list across the dictionaries, in the order of Lexaro's key list:
                   the collation of the language (LC_ALL, LC_COLLATE or LANG;
                   English without one) with letter case ignored, every key once
                   (of keys differing only in letter case, the first dictionary's)
  --limit N        print at most N keys (default 50; 0 for no limit); each
                   dictionary gives at most N, the first N of them all are printed
  --by-dictionary  print the keys dictionary by dictionary instead: the first
                   dictionary's keys in its own order, then the new keys of the
                   next one, and so on; keys differing in letter case are different
                   keys, and --limit N takes at most N keys from each dictionary
  --read KEY       print every record of KEY: for each dictionary that has some, a
                   line "== " and its name, then for each of its sources a line
                   "-- " and the source's name, then its records, each as plain text
                   made from its HTML, every line indented by two spaces, records
                   separated by an empty line. When no dictionary has KEY, its
                   dictionary form (mice: mouse), if it differs, is read instead,
                   with a line on standard error saying so; the form comes from the
                   morphology library mcr.so with zal.mcr in the program's directory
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

// Returns 2 so that callers can return its result straight away as the exit status of a usage
// error.
int usage(const std::string& text) {
  message(text + " (see lookup --help)");
  return 2;
}

}  // namespace

std::string_view helpText() { return kHelp; }

void message(const std::string& text) {
  // The prefix, text and line feed go into one string so the whole line is written with a single
  // write call.
  std::string line = "lookup: " + text + "\n";
  (void)!::write(2, line.data(), line.size());
}

int parseCommandLine(int argc, char** argv, Options& o) {
  // Once `--` is seen this is false, so every later argument, even one such as "-x", is taken as a
  // query, and a second one is still refused.
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    // Takes an option's value as "name=value" or as "name value", in which case i advances past
    // the value. It returns false when the argument is not this option. For example "--limit=5"
    // and "--limit 5" both give "5", while "--limits" gives false because it neither equals the
    // name nor has '=' right after it.
    auto value = [&](std::string_view name, std::string* out) -> bool {
      if (a.size() > name.size() && a.substr(0, name.size()) == name && a[name.size()] == '=') {
        *out = std::string(a.substr(name.size() + 1));
        return true;
      }
      if (a != name) return false;
      // The option is last on the line, so it reports a match with the marker value rather than
      // false; the caller can then say the value is missing instead of calling it an unknown
      // option.
      if (i + 1 >= argc) {
        *out = "\x01";  // marks a missing value
        return true;
      }
      *out = argv[++i];
      return true;
    };
    // One buffer serves every option that takes a value; each successful call to value overwrites
    // it.
    std::string v;
    if (options && a == "--") {
      options = false;
    } else if (options && (a == "-h" || a == "--help")) {
      o.help = true;
    } else if (options && value("-d", &v)) {
      if (v == "\x01") return usage("-d needs a FILE");
      TDictAddress address;
      if (v.rfind("dict://", 0) == 0 && !ParseDictAddress(v, &address)) {
        return usage("-d " + v + ": not a dict://HOST[:PORT]/DATABASE address");
      }
      o.dicts.push_back(v);
    } else if (options && value("--set", &v)) {
      if (v == "\x01") return usage("--set needs a FILE");
      // Unlike -d, a second --set is a usage error.
      if (o.haveSet) return usage("--set given twice");
      o.setFile = v;
      o.haveSet = true;
    } else if (options && value("--limit", &v)) {
      // from_chars leaves n untouched when it fails. The checks refuse the missing-value marker,
      // any parse error including overflow, trailing characters ("5x") and negatives ("-1" parses,
      // then fails n < 0).
      int n = -1;
      auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
      if (v == "\x01" || ec != std::errc() || p != v.data() + v.size() || n < 0) {
        return usage("--limit needs a number from 0 up");
      }
      // 0 is kept as it is and means no limit.
      o.limit = n;
    } else if (options && a == "--read") {
      o.read = true;
    } else if (options && a == "--by-dictionary") {
      o.byDictionary = true;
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
      // A second argument that is not an option is refused unless `--` came first, and even then
      // it is refused.
      if (o.haveQuery) return usage("one query at a time (or --stdin)");
      o.query = std::string(a);
      o.haveQuery = true;
    }
  }
  // Help returns before the cross-option checks, so `--help` with an otherwise bad combination
  // still succeeds; errors found while reading the arguments have already returned.
  if (o.help) return 0;
  // The checks run in this order, and the first one that fails gives the message; for example `-d
  // F --set S --info a` reports "give -d or --set, not both".
  if (!o.dicts.empty() && o.haveSet) return usage("give -d or --set, not both");
  if (o.info && (o.haveQuery || o.stdinMode || o.read)) {
    return usage("--info takes no query");
  }
  if (o.stdinMode && o.haveQuery) return usage("--stdin takes no query on the command line");
  // A query is needed unless --info or --stdin supplies the work.
  if (!o.info && !o.stdinMode && !o.haveQuery) {
    return usage(o.read ? "--read needs a KEY" : "no PREFIX given");
  }
  if (o.html && !o.read) return usage("--html goes with --read");
  // --by-dictionary is refused with --read or --info, but is allowed with --stdin, where the
  // queries are prefixes.
  if (o.byDictionary && (o.read || o.info)) return usage("--by-dictionary goes with a PREFIX");
  return 0;
}

}  // namespace lookup
