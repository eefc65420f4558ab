// Finding, naming and compiling the dictionaries a user adds.
#include "client/dictsources.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "testsupport.h"

namespace fs = std::filesystem;
using dictsources::CompileQueue;
using dictsources::Kind;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

// Sets a file's modification time, in seconds from now.
void age(const fs::path& p, int seconds) {
  fs::last_write_time(p, fs::file_time_type::clock::now() + std::chrono::seconds(seconds));
}

std::vector<std::string> names(const std::vector<std::string>& paths, const fs::path& under) {
  std::vector<std::string> out;
  for (const auto& p : paths) out.push_back(fs::relative(p, under).string());
  return out;
}

std::vector<std::string> filesIn(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

CompileQueue::Result::State runToEnd(CompileQueue& q) {
  q.start();
  while (!q.finished()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return q.results().back().state;
}

}  // namespace

// A folder of every kind: the file that stands for each dictionary is found, its
// companions, texts without a tab and StarDict's own .idx are not.
TEST(DictSources, FolderListsOneFileForEachDictionary) {
  TempDir dir;
  for (const char* f :
       {"gcide.index", "gcide.dict.dz", "wn.index", "wn.dict", "book.ifo", "book.idx",
        "book.dict.dz", "book.syn", "cards.dsl", "sub/deep.dsl.dz", "ours.idx", "README",
        "pics.mdx", "pics.mdd", "pics.1.mdd", "pics.3.mdd", "open.xdxf", "packed.xdxf.dz"}) {
    fs::create_directories((dir / f).parent_path());
    writeFile(dir / f, "x");
  }
  writeFile(dir / "words.txt", "one\tfirst\n");
  writeFile(dir / "notes.txt", "no tab here\n");
  const std::vector<std::string> want = {
      "book.ifo",       "cards.dsl", "gcide.index",     "open.xdxf", "ours.idx",
      "packed.xdxf.dz", "pics.mdx",  "sub/deep.dsl.dz", "wn.index",  "words.txt"};
  EXPECT_EQ(names(dictsources::findInFolder(dir.path().string()), dir.path()), want);
  EXPECT_TRUE(dictsources::findInFolder((dir / "missing").string()).empty());

  EXPECT_EQ(dictsources::kindOf((dir / "ours.idx").string()), Kind::index);
  EXPECT_EQ(dictsources::kindOf((dir / "book.idx").string()), Kind::none);
  EXPECT_EQ(dictsources::kindOf((dir / "missing.dsl").string()), Kind::none);
  EXPECT_EQ(dictsources::filesOf((dir / "book.ifo").string()).size(), 4u);
  // The numbered .mdd files as far as they go: pics.3.mdd follows a gap.
  EXPECT_EQ(names(dictsources::filesOf((dir / "pics.mdx").string()), dir.path()),
            (std::vector<std::string>{"pics.mdx", "pics.mdd", "pics.1.mdd"}));
  EXPECT_EQ(dictsources::outputFor((dir / "packed.xdxf.dz").string(), "/d/"), "/d/packed.idx");
}

// Each source's index goes into the dictionary folder under its own name; a name taken
// by an earlier source of the list gets a number; indexes stay where they are.
TEST(DictSources, PlanNamesOutputsAndSaysWhatIsNoDictionary) {
  TempDir dir;
  fs::create_directories(dir / "a");
  fs::create_directories(dir / "b");
  for (const char* f : {"a/gcide.index", "b/gcide.ifo", "a/Cards.DSL.DZ", "a/x.idx", "a/junk.bin"})
    writeFile(dir / f, "x");
  const std::string out = (dir / "out/").string();
  const auto a = [&](const char* f) { return (dir / f).string(); };
  const std::vector<dictsources::Planned> p =
      dictsources::plan({a("a/gcide.index"), a("b/gcide.ifo"), a("a/Cards.DSL.DZ"), a("a/x.idx"),
                         a("a/gcide.index"), a("a/junk.bin"), a("a/gone.dsl")},
                        out);
  ASSERT_EQ(p.size(), 6u);
  EXPECT_EQ(p[0].index, out + "gcide.idx");
  EXPECT_EQ(p[1].index, out + "gcide-2.idx");
  EXPECT_EQ(p[2].index, out + "Cards.idx");
  EXPECT_EQ(p[3].index, a("a/x.idx"));
  EXPECT_TRUE(p[0].compile && p[1].compile && p[2].compile && !p[3].compile);
  EXPECT_EQ(p[4].file, a("a/junk.bin"));
  EXPECT_EQ(p[4].error, "not a dictionary in a format the program reads");
  EXPECT_EQ(p[5].error, "no such file");
  EXPECT_TRUE(p[4].index.empty() && p[5].index.empty());
}

// An index is up to date only when written after the source and every companion.
TEST(DictSources, UpToDateComparesTheIndexWithEveryFileOfTheSource) {
  TempDir dir;
  writeFile(dir / "d.index", "x");
  writeFile(dir / "d.dict.dz", "x");
  const std::string src = (dir / "d.index").string(), idx = (dir / "d.idx").string();
  EXPECT_FALSE(dictsources::upToDate(src, idx));  // no index yet
  writeFile(idx, "x");
  age(dir / "d.index", -100);
  age(dir / "d.dict.dz", -100);
  EXPECT_TRUE(dictsources::upToDate(src, idx));
  EXPECT_FALSE(dictsources::plan({src}, dir.path().string() + "/")[0].compile);
  age(dir / "d.dict.dz", 100);  // the data changed, the .index did not
  EXPECT_FALSE(dictsources::upToDate(src, idx));
  EXPECT_TRUE(dictsources::plan({src}, dir.path().string() + "/")[0].compile);
}

// A dictionary's media files compile into a resource file beside its index in the
// dictionary folder; a new or changed media file makes the index out of date.
TEST(DictSourcesQueue, MediaFilesGoWithTheIndexAndDateIt) {
  TempDir dir;
  writeFile(dir / "pics.dsl", "cat\n\t[s]cat.png[/s]\n");
  fs::create_directories(dir / "pics.dsl.files");
  writeFile(dir / "pics.dsl.files" / "cat.png", "PNG");
  fs::create_directories(dir / "out");
  const std::string src = (dir / "pics.dsl").string();
  const std::string idx = dictsources::outputFor(src, (dir / "out/").string());
  CompileQueue q({{src, idx}});
  EXPECT_EQ(runToEnd(q), CompileQueue::Result::compiled);
  EXPECT_EQ(filesIn(dir / "out"), (std::vector<std::string>{"pics.idx", "pics.res"}));
  age(dir / "pics.dsl", -100);
  age(dir / "pics.dsl.files", -100);
  EXPECT_TRUE(dictsources::upToDate(src, idx));
  writeFile(dir / "pics.dsl.files.zip", "PK");
  age(dir / "pics.dsl.files.zip", 100);
  EXPECT_FALSE(dictsources::upToDate(src, idx));
  fs::remove(dir / "pics.dsl.files.zip");
  writeFile(dir / "pics.dsl.files" / "dog.png", "PNG");
  age(dir / "pics.dsl.files", 100);
  EXPECT_FALSE(dictsources::upToDate(src, idx));
}

// Good sources compile whatever fails between them; the failure names file and cause,
// and only the indexes of the good ones exist.
TEST(DictSourcesQueue, FailuresAreReportedAndTheOthersStillCompile) {
  TempDir dir;
  writeFile(dir / "one.txt", "apple\tfruit\npear\tanother\n");
  writeFile(dir / "broken.index", "apple\tA\tB\n");  // its .dict is missing
  writeFile(dir / "empty.txt", "\n\n");
  writeFile(dir / "two.txt", "house\tbuilding\n");
  fs::create_directories(dir / "out");
  std::vector<CompileQueue::Job> jobs;
  for (const char* s : {"one.txt", "broken.index", "empty.txt", "two.txt"}) {
    jobs.push_back(
        {(dir / s).string(), dictsources::outputFor((dir / s).string(), (dir / "out/").string())});
  }
  CompileQueue q(jobs);
  EXPECT_EQ(runToEnd(q), CompileQueue::Result::compiled);
  const auto r = q.results();
  EXPECT_EQ(r[0].state, CompileQueue::Result::compiled);
  EXPECT_EQ(r[1].state, CompileQueue::Result::failed);
  EXPECT_NE(r[1].error.find("broken"), std::string::npos) << r[1].error;
  EXPECT_EQ(r[2].state, CompileQueue::Result::noHeadword);
  EXPECT_EQ(filesIn(dir / "out"), (std::vector<std::string>{"one.idx", "two.idx"}));
  EXPECT_TRUE(dictsources::upToDate(jobs[0].source, jobs[0].output));
  EXPECT_TRUE(q.progress().finished);
  EXPECT_EQ(q.progress().job, 4u);
}

// A cancel in the middle of a large compile leaves the dictionary folder as it was,
// and the jobs after it are not begun.
TEST(DictSourcesQueue, CancelLeavesNoIndexAndNoTemporaryFile) {
  TempDir dir;
  std::string text;
  for (int i = 0; i < 400000; ++i)
    text += "headword" + std::to_string(i) + "\tthe article of word " + std::to_string(i) + "\n";
  writeFile(dir / "big.txt", text);
  writeFile(dir / "small.txt", "apple\tfruit\n");
  fs::create_directories(dir / "out");
  CompileQueue q({{(dir / "big.txt").string(), (dir / "out/big.idx").string()},
                  {(dir / "small.txt").string(), (dir / "out/small.idx").string()}});
  q.start();
  while (q.progress().headwords == 0 && !q.finished())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_FALSE(q.finished()) << "the compile ended before it could be cancelled";
  const CompileQueue::Progress during = q.progress();
  EXPECT_EQ(during.name, "big.txt");
  EXPECT_EQ(during.jobs, 2u);
  q.cancel();
  while (!q.finished()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(q.results()[0].state, CompileQueue::Result::cancelled);
  EXPECT_EQ(q.results()[1].state, CompileQueue::Result::cancelled);
  EXPECT_TRUE(filesIn(dir / "out").empty());
}
