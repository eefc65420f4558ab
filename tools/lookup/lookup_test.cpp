// lookup run as a process, the way scripts run it, on dictionaries written by the
// index writer; answers checked against the merge and read rules computed here.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "client/tests/testdicts.h"
#include "testsupport.h"

namespace fs = std::filesystem;

namespace {

// status is the exit code, or 128 plus the number of the signal that ended the process.
struct Outcome {
  int status = -1;
  std::string out, err;
};

struct Spawn {
  fs::path exe = testsupport::binDir() / "lookup";
  fs::path cwd;
  std::string input;
  bool libraryPath = true;  // keep LD_LIBRARY_PATH
  std::string stdoutFile;   // standard output to this file (/dev/full), else captured
};

// Runs lookup with standard input read from a file and its output and errors sent to files in a
// temporary folder, which are read once the child has exited. With files, a child that writes a
// lot cannot block on an undrained pipe.
Outcome run(const std::vector<std::string>& args, const Spawn& how = {}) {
  testsupport::TempDir io;
  testsupport::writeFile(io / "in", how.input);
  pid_t pid = fork();
  if (pid == 0) {
    int in = open((io / "in").c_str(), O_RDONLY);
    // A stdoutFile such as /dev/full makes every write to standard output fail.
    const std::string outFile = how.stdoutFile.empty() ? (io / "out").string() : how.stdoutFile;
    int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open((io / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    // Exit codes 120 (chdir failed) and 121 (exec failed) are outside lookup's 0 to 2, so a broken
    // setup shows up as a wrong status.
    if (!how.cwd.empty() && chdir(how.cwd.c_str()) != 0) _exit(120);
    // Without LD_LIBRARY_PATH, the libraries have to be found in the program's own folder, as the
    // copies made by programDir are.
    if (!how.libraryPath) unsetenv("LD_LIBRARY_PATH");
    std::vector<char*> argv;
    std::string exe = how.exe.string();
    argv.push_back(exe.data());
    // execv needs modifiable char pointers, and args is const, so the arguments are copied.
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    _exit(121);
  }
  Outcome r;
  int status = 0;
  waitpid(pid, &status, 0);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = testsupport::readFile(io / "out");
  r.err = testsupport::readFile(io / "err");
  return r;
}

class Lookup : public ::testing::Test {
 protected:
  void SetUp() override {
    // First has two sources. For "dom" it has records from both, including an empty one; "house"
    // is given a fourth field of 2, and only the --fulltext cases find it.
    testdicts::Dict first = testdicts::simple("First", {"dog", "dom", "door"});
    first.sources = {"Main", "Extra"};
    first.records.push_back({"dom", "<p>Second <b>record</b></p><p>one &amp; two</p>", 1});
    first.records.push_back({"dom", "<p> </p>", 0});  // no text: prints nothing
    first.records.push_back({"dom", "third", 0});
    first.records.push_back({"house", "<i>full</i> text", 0, 2});
    testdicts::write(dir / "first.idx", first);
    // Second has "Dom", which differs from its "dom" only in letter case.
    testdicts::write(dir / "second.idx", testdicts::simple("Second", {"dom", "dot", "Dom"}));
    // A file that is not an index, for the error cases.
    testsupport::writeFile(dir / "notes.txt", "hello, this is text\n");
  }
  std::string d(const char* name) const { return (dir / name).string(); }

  testsupport::TempDir dir;
};

TEST_F(Lookup, PrefixesListOneSortedListAcrossDictionaries) {
  Outcome r = run({"-d", d("first.idx"), "-d", d("second.idx"), "do"});
  EXPECT_EQ(r.status, 0) << r.err;
  // "dom" is in both dictionaries but is printed once.
  EXPECT_EQ(r.out, "dog\ndom\ndoor\ndot\n");
  EXPECT_EQ(r.err, "");

  // Sorted as the key list sorts, whatever the dictionaries' own order: letter case
  // ignored, space and hyphen before letters, ё beside е; a key differing only in
  // letter case is printed once, as the first dictionary has it.
  testdicts::write(dir / "a.idx",
                   testdicts::simple("A", {"housefly", "house-fly", "houseboat", "мел", "мёд"}));
  testdicts::write(dir / "b.idx",
                   testdicts::simple("B", {"house ant", "houseBoat", "houseCat", "медь"}));
  r = run({"-d", d("a.idx"), "-d", d("b.idx"), "house"});
  EXPECT_EQ(r.status, 0) << r.err;
  // Trace: "house ant" (space) sorts before "house-fly" (hyphen), which sorts before the letters.
  // For houseboat and houseBoat, a.idx comes first, so its "houseboat" is printed. Then come
  // houseCat and housefly.
  EXPECT_EQ(r.out, "house ant\nhouse-fly\nhouseboat\nhouseCat\nhousefly\n");
  r = run({"-d", d("a.idx"), "-d", d("b.idx"), "м"});
  // ё sorts as е, so мёд sorts as мед, before медь and мел.
  EXPECT_EQ(r.out, "мёд\nмедь\nмел\n");

  // The limit holds for the merged list.
  r = run({"-d", d("a.idx"), "-d", d("b.idx"), "--limit", "2", "house"});
  // The limit of 2 cuts the merged list, not each dictionary's list.
  EXPECT_EQ(r.out, "house ant\nhouse-fly\n");
  r = run({"-d", d("first.idx"), "-d", d("second.idx"), "--limit", "1", "do"});
  // With a limit of 1, first gives dog and second gives dom; of those, dog sorts first.
  EXPECT_EQ(r.out, "dog\n");

  // Dictionary by dictionary: priority follows the order of -d, the limit holds for
  // each dictionary.
  r = run({"-d", d("second.idx"), "-d", d("first.idx"), "--by-dictionary", "do"});
  // Second's dom and dot come first, then first's dog and door; first's dom is already printed.
  EXPECT_EQ(r.out, "dom\ndot\ndog\ndoor\n");
  r = run({"-d", d("first.idx"), "-d", d("second.idx"), "--by-dictionary", "--limit", "1", "do"});
  // The limit of 1 applies to each dictionary: first gives dog, second gives dom.
  EXPECT_EQ(r.out, "dog\ndom\n");

  r = run({"-d", d("first.idx"), "-d", d("second.idx"), "x"});
  // Nothing found gives status 1 and no output at all.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");

  // Full-text entries instead of the ordinary ones.
  r = run({"-d", d("first.idx"), "--fulltext", "ho"});
  EXPECT_EQ(r.status, 0);
  // "house" exists only in search index 2.
  EXPECT_EQ(r.out, "house\n");
  r = run({"-d", d("first.idx"), "--fulltext", "do"});
  // With --fulltext the ordinary keys cannot be found.
  EXPECT_EQ(r.status, 1);
}

TEST_F(Lookup, ReadGroupsByDictionaryAndSource) {
  Outcome r = run({"-d", d("first.idx"), "-d", d("second.idx"), "--read", "dom"});
  EXPECT_EQ(r.status, 0) << r.err;
  // Trace: the Main source holds "dom in First", the empty "<p> </p>", which prints nothing and
  // adds no extra separator, and "third". Extra's HTML becomes two lines, with &amp; decoded.
  // Second names no sources, so its only source shows as "source 0".
  EXPECT_EQ(r.out,
            "== First\n"
            "-- Main\n"
            "  dom in First\n"
            "\n"
            "  third\n"
            "-- Extra\n"
            "  Second record\n"
            "  one & two\n"
            "== Second\n"
            "-- source 0\n"
            "  dom in Second\n");

  // With --html the records print exactly as stored, unindented, including the empty one, with no
  // blank separator lines.
  r = run({"-d", d("first.idx"), "--read", "--html", "dom"});
  EXPECT_EQ(r.out,
            "== First\n-- Main\ndom in First\n<p> </p>\nthird\n-- Extra\n"
            "<p>Second <b>record</b></p><p>one &amp; two</p>\n");

  // Prefixes of keys are no keys.
  r = run({"-d", d("first.idx"), "--read", "do"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  // A full-text record is printed as plain text too, with its tags removed.
  r = run({"-d", d("first.idx"), "--fulltext", "--read", "house"});
  EXPECT_EQ(r.out, "== First\n-- Main\n  full text\n");
}

// A word that is no key is read in its dictionary form, through mcr.so and zal.mcr
// beside the program; a word that is a key is read as it is.
TEST_F(Lookup, ReadTakesTheDictionaryFormOfAWordThatIsNoKey) {
  testdicts::write(dir / "forms.idx",
                   testdicts::simple("F", {"mouse", "go", "running", "run", "книга"}));
  struct Case {
    const char* word;
    int status;
    std::string out, err;
  } cases[] = {
      {"mice", 0, "== F\n-- source 0\n  mouse in F\n",
       "lookup: mice: no such key; reading its dictionary form mouse\n"},
      {"went", 0, "== F\n-- source 0\n  go in F\n",
       "lookup: went: no such key; reading its dictionary form go\n"},
      {"книгами", 0, "== F\n-- source 0\n  книга in F\n",
       "lookup: книгами: no such key; reading its dictionary form книга\n"},
      {"running", 0, "== F\n-- source 0\n  running in F\n", ""},
      {"xyzzyq", 1, "", ""},
  };
  for (const Case& c : cases) {
    Outcome r = run({"-d", d("forms.idx"), "--read", c.word});
    EXPECT_EQ(r.status, c.status) << c.word;
    EXPECT_EQ(r.out, c.out) << c.word;
    EXPECT_EQ(r.err, c.err) << c.word;
  }
}

TEST_F(Lookup, StdinAnswersEveryLineInOneProcess) {
  Spawn how;
  how.input = "do\r\nxyz\n\nDom\ndot";  // CRLF, an empty line, no final LF
  Outcome r = run({"-d", d("first.idx"), "-d", d("second.idx"), "--stdin"}, how);
  EXPECT_EQ(r.status, 0) << r.err;
  // Trace: the CR after "do" is dropped; "xyz" and the empty line get only their echo; the prefix
  // "Dom" lists only "Dom"; and "dot", which has no final LF, is still answered.
  EXPECT_EQ(r.out, "# do\ndog\ndom\ndoor\ndot\n# xyz\n# \n# Dom\nDom\n# dot\ndot\n");

  how.input = "dom\nnothing\n";
  r = run({"-d", d("second.idx"), "--stdin", "--read"}, how);
  // A --read query with no such key gets only its echo.
  EXPECT_EQ(r.out, "# dom\n== Second\n-- source 0\n  dom in Second\n# nothing\n");

  how.input = "none\nzero\n";
  r = run({"-d", d("second.idx"), "--stdin"}, how);
  // Status 1 because no query found anything.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "# none\n# zero\n");

  how.input = "";
  r = run({"-d", d("second.idx"), "--stdin"}, how);
  // Empty input means there are no queries, so there is no output and status 1.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
}

// One "lookup -d FILE --stdin" process with a pipe each way, as a script drives it.
class StdinSession {
 public:
  explicit StdinSession(const std::string& file) {
    int in[2], out[2];
    // If a pipe cannot be made, pid_ stays -1 and no process is started.
    if (pipe(in) != 0 || pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      // The child closes the parent's ends of the pipes and the parent closes the child's, so
      // closing to_ leaves lookup's input with no writer and lookup sees end of input.
      close(in[1]);
      close(out[0]);
      std::string exe = (testsupport::binDir() / "lookup").string();
      execl(exe.c_str(), exe.c_str(), "-d", file.c_str(), "--stdin", static_cast<char*>(nullptr));
      _exit(121);
    }
    close(in[0]);
    close(out[1]);
    to_ = in[1];
    from_ = out[0];
  }

  // Writes a query line and waits for an answer of expected's length.
  void answer(const std::string& query, const std::string& expected) {
    ASSERT_EQ(write(to_, query.data(), query.size()), static_cast<ssize_t>(query.size()));
    std::string got;
    // Reads until at least as many bytes as expected have arrived; anything extra that arrives in
    // the same read is part of the comparison.
    while (got.size() < expected.size()) {
      pollfd p{from_, POLLIN, 0};
      // A guard against hanging, not a speed check.
      ASSERT_EQ(poll(&p, 1, 30000), 1) << "no answer to " << query << " so far: " << got;
      char buf[256];
      ssize_t n = read(from_, buf, sizeof buf);
      // 0 means lookup closed its output, for example by exiting before answering.
      ASSERT_GT(n, 0) << "no answer to " << query << " so far: " << got;
      got.append(buf, static_cast<size_t>(n));
    }
    EXPECT_EQ(got, expected);
  }

  // Ends the input; the exit status, or 128 + the signal that ended the process.
  int finish() {
    // Closing the input ends lookup's loop; the wait comes before from_ is closed, so lookup
    // cannot be hit by a closed pipe while still writing.
    close(to_);
    int status = 0;
    waitpid(pid_, &status, 0);
    close(from_);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  pid_t pid_ = -1;
  int to_ = -1;
  int from_ = -1;
};

// A script that writes one query and waits gets its answer before writing the next.
TEST_F(Lookup, StdinAnswersBeforeTheNextLine) {
  StdinSession s(d("second.idx"));
  // The input stays open here, so each answer can only arrive if lookup flushes it while waiting
  // for the next line.
  s.answer("do\n", "# do\ndom\ndot\n");
  s.answer("Do\n", "# Do\nDom\n");
  EXPECT_EQ(s.finish(), 0);
}

// The dictionary is replaced in place ("cp new.idx old.idx") while lookup has it open:
// the answers are the old ones or nothing, and lookup goes on to the end.
TEST_F(Lookup, StdinGoesOnWhenTheDictionaryIsCutUnderIt) {
  std::vector<std::string> keys;
  // 3000 keys, k100000 to k102999, make big.idx much larger than second.idx.
  for (int i = 0; i < 3000; ++i) keys.push_back("k" + std::to_string(100000 + i));
  testdicts::write(dir / "big.idx", testdicts::simple("Big", keys));
  StdinSession s(d("big.idx"));
  s.answer("k102999\n", "# k102999\nk102999\n");
  // writeFile rewrites big.idx in place with second's smaller contents while lookup still has it
  // open.
  testsupport::writeFile(dir / "big.idx", testsupport::readFile(dir / "second.idx"));
  // After the rewrite the queries get only their echo. The status is still 0 because the first
  // query found its key.
  s.answer("k101500\n", "# k101500\n");
  s.answer("k102999\n", "# k102999\n");
  EXPECT_EQ(s.finish(), 0);
}

// Many dictionaries, keys and prefixes: the answers of one --stdin run against the
// --by-dictionary merge rule (each dictionary's keys in byte order, at most the limit from each,
// every key once in order of first appearance) and the read rule (dictionaries in
// priority order, records grouped by source in order of first appearance).
TEST_F(Lookup, AnswersFollowTheMergeAndReadRules) {
  // A fixed seed makes every run draw the same dictionaries and queries.
  std::mt19937 rng(11);
  // Upper and lower case letters give keys that differ only in case, which --by-dictionary must
  // keep as separate keys.
  const std::string alphabet = "abAB";
  auto randomKey = [&] {
    std::string k;
    for (int n = 1 + static_cast<int>(rng() % 4); n > 0; --n)
      k += alphabet[rng() % alphabet.size()];
    return k;
  };
  struct Rec {
    uint16_t source;
    std::string text;
  };
  // A model per dictionary: std::map keeps the keys in byte order, and a key drawn twice gathers
  // all its records, in the order written.
  std::vector<std::map<std::string, std::vector<Rec>>> model(3);
  std::vector<std::string> args;
  for (int i = 0; i < 3; ++i) {
    testdicts::Dict dict;
    dict.name = "D" + std::to_string(i);
    dict.sources = {"S0", "S1", "S2"};
    for (int k = 0; k < 25; ++k) {
      std::string key = randomKey();
      for (int n = 1 + static_cast<int>(rng() % 3); n > 0; --n) {
        Rec rec{static_cast<uint16_t>(rng() % 3),
                key + "/" + std::to_string(i) + "/" + std::to_string(rng() % 1000)};
        dict.records.push_back({key, rec.text, rec.source});
        model[i][key].push_back(rec);
      }
    }
    std::string file = d(("m" + std::to_string(i) + ".idx").c_str());
    testdicts::write(file, dict);
    args.insert(args.end(), {"-d", file});
  }

  std::vector<std::string> queries;
  // 60 prefixes of one or two letters, plus every key of D1 so that the reads find something.
  for (int q = 0; q < 60; ++q) queries.push_back(randomKey().substr(0, 1 + rng() % 2));
  for (const auto& [key, recs] : model[1]) queries.push_back(key);
  std::string input;
  for (const auto& q : queries) input += q + "\n";

  const int limit = 3;
  std::string expectKeys, expectRead;
  for (const auto& q : queries) {
    expectKeys += "# " + q + "\n";
    std::vector<std::string> merged;
    for (const auto& dict : model) {
      int taken = 0;
      // Each dictionary gives at most limit keys from the first key not below q while the prefix
      // matches; a key already in merged is skipped but still counts toward that dictionary's
      // limit.
      for (auto it = dict.lower_bound(q);
           it != dict.end() && it->first.compare(0, q.size(), q) == 0 && taken < limit;
           ++it, ++taken) {
        if (std::find(merged.begin(), merged.end(), it->first) == merged.end())
          merged.push_back(it->first);
      }
    }
    for (const auto& k : merged) expectKeys += k + "\n";

    expectRead += "# " + q + "\n";
    for (size_t i = 0; i < model.size(); ++i) {
      // Dictionaries in -d order; within one, its sources in order of first appearance, and each
      // source's records in the order written.
      auto it = model[i].find(q);
      if (it == model[i].end()) continue;
      expectRead += "== D" + std::to_string(i) + "\n";
      std::vector<uint16_t> order;
      for (const auto& rec : it->second) {
        if (std::find(order.begin(), order.end(), rec.source) == order.end())
          order.push_back(rec.source);
      }
      for (uint16_t s : order) {
        expectRead += "-- S" + std::to_string(s) + "\n";
        bool first = true;
        for (const auto& rec : it->second) {
          if (rec.source != s) continue;
          // A blank line goes only between records of the same source.
          if (!first) expectRead += "\n";
          first = false;
          expectRead += "  " + rec.text + "\n";
        }
      }
    }
  }

  Spawn how;
  how.input = input;
  std::vector<std::string> keyArgs = args;
  keyArgs.insert(keyArgs.end(), {"--by-dictionary", "--limit", std::to_string(limit), "--stdin"});
  Outcome r = run(keyArgs, how);
  // Status 0 because each of D1's keys is among the queries.
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, expectKeys);

  std::vector<std::string> readArgs = args;
  readArgs.insert(readArgs.end(), {"--read", "--stdin"});
  // The same input is replayed, this time with --read.
  r = run(readArgs, how);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, expectRead);
}

TEST_F(Lookup, SetFilesInTheirOrderAndActivity) {
  fs::create_directories(dir / "sets" / "dicts");
  testdicts::write(dir / "sets" / "dicts" / "third.idx", testdicts::simple("Third", {"dove"}));
  // Three sections: second.idx with no Active line, dicts/third.idx given relative to the set
  // file, and first.idx with Active=0.
  testsupport::writeFile(dir / "sets" / "my.ini",
                         "[DICTIONARY]\r\nDictFile=" + d("second.idx") +
                             "\r\n\r\n[DICTIONARY]\r\nDictFile=dicts/third.idx\r\nActive=1\r\n\r\n"
                             "[DICTIONARY]\r\nDictFile=" +
                             d("first.idx") + "\r\nActive=0\r\n\r\n");
  Spawn how;
  // The set is named relative to the current folder, while dicts/third.idx resolves against the
  // set's own folder, sets/.
  how.cwd = dir.path();
  Outcome r = run({"--set", "sets/my.ini", "do"}, how);
  EXPECT_EQ(r.status, 0) << r.err;
  // first.idx is inactive, so dog and door are missing; second.idx, which has no Active line, is
  // searched.
  EXPECT_EQ(r.out, "dom\ndot\ndove\n");

  // --info lists the inactive dictionary too, marked "Active: no".
  r = run({"--set", d("sets/my.ini"), "--info"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Dictionary file: " + d("sets/dicts/third.idx") + "\nActive: yes\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Dictionary file: " + d("first.idx") +
                       "\nActive: no\n"
                       "Information:\n  DictionaryName = First\nOptions:\nStatistics:\n"
                       "  SourceCount = 2\nIndexes: 0\nSources: 2\nSource 0:\n  SourceID = 0\n"
                       "  SourceName = Main\nSource 1:\n"),
            std::string::npos)
      << r.out;

  // A dictionary of the set that is gone, or that is no index.
  testsupport::writeFile(dir / "sets" / "bad.ini", "[DICTIONARY]\r\nDictFile=gone.idx\r\n\r\n");
  r = run({"--set", d("sets/bad.ini"), "do"});
  EXPECT_EQ(r.status, 2);
  // The message shows the missing file resolved against the set's folder.
  EXPECT_EQ(r.err, "lookup: " + d("sets/gone.idx") + ": no such dictionary file\n");
  testsupport::writeFile(dir / "sets" / "bad.ini", "[DICTIONARY]\r\nDictFile=../notes.txt\r\n\r\n");
  r = run({"--set", d("sets/bad.ini"), "do"});
  EXPECT_EQ(r.status, 2);
  // ../notes.txt resolves beside sets/, and the message shows the resolved path.
  EXPECT_EQ(r.err, "lookup: " + d("notes.txt") + ": not an index file\n");
}

// A program directory of its own: lookup and whichever libraries a case wants.
fs::path programDir(const testsupport::TempDir& dir, std::initializer_list<const char*> libs) {
  // A private prog folder inside the given temporary folder, holding a copy of lookup.
  fs::path p = dir / "prog";
  fs::create_directories(p);
  fs::copy_file(testsupport::binDir() / "lookup", p / "lookup");
  for (const char* lib : libs) fs::copy_file(testsupport::binDir() / lib, p / lib);
  return p;
}

TEST_F(Lookup, DefaultSetIsBesideTheProgram) {
  // The libraries are copied under their .so names.
  fs::path prog = programDir(dir, {"Reader.so", "Keyscan.so", "Treeconf.so"});
  Spawn how;
  how.exe = prog / "lookup";
  how.libraryPath = false;
  // The current folder is not prog, so the default set has to be found beside the program.
  how.cwd = dir.path();
  Outcome r = run({"do"}, how);
  EXPECT_EQ(r.status, 2);
  // Without --set the message shows the default set's full path.
  EXPECT_EQ(r.err, "lookup: " + (prog / "LexaroDicts.ini").string() +
                       ": dictionary set file doesn't exist\n");

  testsupport::writeFile(prog / "LexaroDicts.ini",
                         "[DICTIONARY]\r\nDictFile=" + d("first.idx") + "\r\nActive=1\r\n\r\n");
  r = run({"do"}, how);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "dog\ndom\ndoor\n");
}

TEST_F(Lookup, ErrorsNameTheFileAndTheCause) {
  // A set file with only a DICT SET section and no DICTIONARY.
  testsupport::writeFile(dir / "empty.ini", "[DICT SET]\r\nName=mine\r\n\r\n");
  // One FIFO serves as a -d file and as a --set file.
  ASSERT_EQ(mkfifo(d("fifo.idx").c_str(), 0600), 0);
  struct Case {
    std::vector<std::string> args;
    std::string err;  // the message after "lookup: "
  } cases[] = {
      {{"-d", d("missing.idx"), "do"}, d("missing.idx") + ": no such dictionary file"},
      {{"-d", d("first.idx"), "-d", d("notes.txt"), "do"}, d("notes.txt") + ": not an index file"},
      {{"-d", d("."), "do"}, d(".") + ": Is a directory"},
      {{"-d", d("fifo.idx"), "do"}, d("fifo.idx") + ": not an index file"},
      {{"--set", d("none.ini"), "do"}, d("none.ini") + ": dictionary set file doesn't exist"},
      {{"--set", d("."), "do"}, d(".") + ": is a folder, not a dictionary set file"},
      {{"--set", d("fifo.idx"), "do"}, d("fifo.idx") + ": is a pipe, not a dictionary set file"},
      {{"--set", d("empty.ini"), "do"}, d("empty.ini") + ": no DICTIONARY section with a DictFile"},
      {{"-d", d("first.idx")}, "no PREFIX given (see lookup --help)"},
      {{"-d", d("first.idx"), "--read"}, "--read needs a KEY (see lookup --help)"},
      {{"-d", d("first.idx"), "a", "b"}, "one query at a time (or --stdin) (see lookup --help)"},
      {{"-d", d("first.idx"), "--limit", "x", "a"},
       "--limit needs a number from 0 up (see lookup --help)"},
      {{"-d", d("first.idx"), "--limit", "-1", "a"},
       "--limit needs a number from 0 up (see lookup --help)"},
      {{"-d"}, "-d needs a FILE (see lookup --help)"},
      {{"-d", d("first.idx"), "--set", "x.ini", "a"},
       "give -d or --set, not both (see lookup --help)"},
      {{"-d", d("first.idx"), "--info", "a"}, "--info takes no query (see lookup --help)"},
      {{"-d", d("first.idx"), "--html", "a"}, "--html goes with --read (see lookup --help)"},
      {{"-d", d("first.idx"), "--by-dictionary", "--read", "a"},
       "--by-dictionary goes with a PREFIX (see lookup --help)"},
      {{"-d", d("first.idx"), "--stdin", "a"},
       "--stdin takes no query on the command line (see lookup --help)"},
      {{"--frobnicate"}, "unknown option --frobnicate (see lookup --help)"},
  };
  // Every case gives status 2, a single message line and nothing on standard output.
  for (const auto& c : cases) {
    Outcome r = run(c.args);
    EXPECT_EQ(r.status, 2) << c.err;
    EXPECT_EQ(r.err, "lookup: " + c.err + "\n");
    EXPECT_EQ(r.out, "");
  }
  // "--" lets a key start with '-'.
  Outcome r = run({"-d", d("first.idx"), "--", "-x"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "");
  r = run({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("--stdin"), std::string::npos);
  // Help that cannot be written is no success.
  Spawn full;
  // Writing to /dev/full fails with ENOSPC, whose message is the text expected below.
  full.stdoutFile = "/dev/full";
  r = run({"--help"}, full);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "lookup: standard output: No space left on device\n");
}

// Counts of indexes and sources that no file can hold: --info ends, describing at most
// as many as Reader does, and says the counts are damage.
TEST_F(Lookup, InfoOnDamagedCountsEnds) {
  testdicts::Dict damaged = testdicts::simple("Damaged", {"a"});
  // A source count far beyond 65536 and a negative index count.
  damaged.metadata = {{"STATISTICS.SourceCount", "2000000000"}, {"STATISTICS.IndexCount", "-5"}};
  testdicts::write(dir / "damaged.idx", damaged);
  Outcome r = run({"-d", d("damaged.idx"), "--info"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\nIndexes: -5 (damaged: a count below zero)\nSources: 2000000000 (damaged: "
                       "more than 65536 cannot be told apart; the first 65536 follow)\n"
                       "Source 0:\n  SourceID = 0\n"),
            std::string::npos)
      << r.out.substr(0, 2000);
  // Sources 0 to 65535 are described and 65536 is not.
  EXPECT_NE(r.out.find("\nSource 65535:\n  SourceID = 65535\n"), std::string::npos);
  EXPECT_EQ(r.out.find("Source 65536:"), std::string::npos);
  // A negative index count describes no index.
  EXPECT_EQ(r.out.find("Index 0:"), std::string::npos);
}

TEST_F(Lookup, MissingLibrariesAreNamed) {
  struct Case {
    // Each case copies all libraries but one.
    std::initializer_list<const char*> libs;
    std::vector<std::string> args;
    std::string start;  // how the message starts
  } cases[] = {
      {{"Keyscan.so", "Treeconf.so"},
       {"-d", d("first.idx"), "do"},
       "lookup: Reader.so: cannot load the library"},
      {{"Reader.so", "Treeconf.so"},
       {"-d", d("first.idx"), "do"},
       "lookup: Keyscan.so: cannot load the library"},
      {{"Reader.so", "Keyscan.so"},
       {"--set", d("set.ini"), "do"},
       "lookup: Treeconf.so: cannot load the library"},
  };
  testsupport::writeFile(dir / "set.ini",
                         "[DICTIONARY]\r\nDictFile=" + d("first.idx") + "\r\n\r\n");
  for (const auto& c : cases) {
    // A temporary folder per case, so programDir's prog folder and copies do not collide between
    // cases.
    testsupport::TempDir own;
    Spawn how;
    how.exe = programDir(own, c.libs) / "lookup";
    how.libraryPath = false;
    how.cwd = own.path();
    Outcome r = run(c.args, how);
    EXPECT_EQ(r.status, 2) << c.start;
    EXPECT_EQ(r.err.substr(0, c.start.size()), c.start) << r.err;
    // The failure is reported in exactly one line.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

}  // namespace
