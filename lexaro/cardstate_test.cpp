// A card's state without its window, over the built Reader: the paths the card
// window's tests cannot reach without a dialog or a beep.
#include "lexaro/cardstate.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <fstream>
#include <sstream>

#include "client/openeddicts.h"
#include "client/recordpage.h"
#include "client/tests/testdicts.h"
#include "testsupport.h"

namespace {

// Reads the whole file in binary mode, so CRLF and LF endings are compared exactly as written; a
// file that cannot be opened gives an empty string.
std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each test gets a fresh temporary directory holding one dictionary D with the keys alpha and
// beta, a bin folder standing as the program's directory with its own record.css, and a card key
// of alpha.
class CardState : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test stops here unless Open reports 1 for the two libraries; nothing below works without
    // them.
    ASSERT_EQ(dicts.Open("Reader.dll", "Keyscan.dll"), 1);
    testdicts::Dict d = testdicts::simple("D", {"alpha", "beta"});
    testdicts::write(dir / "d.idx", d);
    dicts.OpenDict((dir / "d.idx").c_str(), 1);
    std::filesystem::create_directories(dir / "bin");
    std::ofstream(dir / "bin" / "record.css") << "body {}\n";
    context.Dicts = &dicts;
    // TCardContext expects both directories to end in '/', so the slash is appended to the path's
    // string form.
    context.ProgramDir = (dir / "bin").string() + "/";
    context.TempDir = dir.path().string() + "/";
    info.Key = "alpha";
  }
  testsupport::TempDir dir;
  TOpenedDicts dicts;
  TCardContext context;
  TWinInfo info;
};

TEST_F(CardState, ReferenceToAMissingKeyLeavesTheCardAlone) {
  TCardState card(context, info);
  card.Fill(dicts.Read("alpha"));
  bool missing = true;
  // An empty key is nothing to look for, so missing is cleared, while an unknown key sets it; in
  // both cases the card's key stays alpha.
  EXPECT_EQ(card.ReadReference("", &missing), nullptr);
  EXPECT_FALSE(missing);  // nothing to look for: no beep
  EXPECT_EQ(card.ReadReference("omega", &missing), nullptr);
  EXPECT_TRUE(missing);
  EXPECT_EQ(info.Key, "alpha");
  // A found key changes info.Key before the result is shown; the caller owns the result, which
  // Fill then hands to the card.
  TResult* found = card.ReadReference("beta", &missing);
  ASSERT_NE(found, nullptr);
  EXPECT_FALSE(missing);
  EXPECT_EQ(info.Key, "beta");
  card.Fill(found);
  EXPECT_EQ(card.WikipediaHint(), QString("Read Wikipedia article on beta'"));
}

TEST_F(CardState, ChoicesOutOfRangeChangeNothing) {
  TCardState card(context, info);
  // Before any Fill there is no result, so every choice fails and NextLocation finds nothing.
  EXPECT_FALSE(card.ChooseDict(0));  // no result yet
  EXPECT_EQ(card.ChooseSource(0), nullptr);
  EXPECT_EQ(card.NextLocation(), nullptr);
  card.Fill(dicts.Read("alpha"));
  IndexRecord* first = card.CurrentRecord;
  ASSERT_NE(first, nullptr);
  // D holds one record for alpha, so dictionary 1, dictionary -1 and source 1 are all out of
  // range, and CurrentRecord stays on the first record.
  EXPECT_FALSE(card.ChooseDict(1));
  EXPECT_FALSE(card.ChooseDict(-1));
  EXPECT_EQ(card.ChooseSource(1), nullptr);
  EXPECT_EQ(card.CurrentRecord, first);
  EXPECT_TRUE(card.IsFirstLocation(first));
  // With a count of one the line uses the singular "dictionary".
  EXPECT_EQ(card.FoundInLine(), QString("Found in 1 dictionary"));
}

// The history keeps the results its snapshots name, up to a bound: the oldest goes
// with its snapshots, never the one shown.
TEST_F(CardState, HistoryKeepsItsResultsUpToABound) {
  TCardState card(context, info);
  std::vector<TResult*> results;
  // 34 Fills (kKeptResults + 2) with alternating keys; each Fill keeps the previous result, so by
  // the end the two oldest results, and the snapshots page0 and page1 that name them, have been
  // dropped.
  for (size_t i = 0; i < TCardState::kKeptResults + 2; ++i) {
    info.Key = i % 2 ? "beta" : "alpha";
    results.push_back(dicts.Read(info.Key.c_str()));
    card.Fill(results.back());
    TCardSnapshot s = card.Current();
    // The dictionary list's choice is set to the first entry before the snapshot is kept under its
    // page name.
    s.Dict = 0;
    card.Keep("page" + std::to_string(i), s);
  }
  EXPECT_EQ(card.Snapshot("page0"), nullptr);
  EXPECT_EQ(card.Snapshot("page1"), nullptr);
  const TCardSnapshot* back = card.Snapshot("page2");
  ASSERT_NE(back, nullptr);
  // Restoring page2 brings back results[2], whose key is alpha because i = 2 is even.
  card.Restore(*back);
  EXPECT_EQ(card.CardResult, results[2]);
  EXPECT_EQ(card.CurrentDict, results[2]->At(0));
  EXPECT_STREQ(card.CurrentRecord->key, "alpha");
  EXPECT_EQ(info.Key, "alpha");
  // This Fill forces one more eviction; results[2] was the shown result until now, so it stays and
  // page3's result, the oldest remaining, goes instead.
  card.Fill(dicts.Read("beta"));
  EXPECT_NE(card.Snapshot("page2"), nullptr);  // shown when the next came
  EXPECT_EQ(card.Snapshot("page3"), nullptr);
  EXPECT_NE(card.Snapshot("page4"), nullptr);
}

QString q(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

TEST_F(CardState, SavingAPageOntoItselfKeepsIt) {
  const std::filesystem::path page = dir / "page.html";
  std::ofstream(page) << "<p>kept</p>";
  const QString path = q(page);
  QString error;
  // Saving a page onto itself succeeds without touching it; an empty source (a web page) succeeds
  // while writing nothing and leaving error empty.
  EXPECT_TRUE(TCardState::SavePage(path, path, &error));
  EXPECT_EQ(slurp(page), "<p>kept</p>");
  EXPECT_TRUE(TCardState::SavePage(QString(), q(dir / "none.html"), &error));
  EXPECT_FALSE(std::filesystem::exists(dir / "none.html"));
  EXPECT_TRUE(error.isEmpty());
}

// A name ending in .txt, in any case, gets the article's text; any other the page.
TEST_F(CardState, SavingAsTxtWritesTheArticlesText) {
  const std::filesystem::path page = dir / "page.html";
  // The page is built with CRLF line ends, yet the expected text uses plain LF, with the double
  // space collapsed, the <br> as a line break and the entities decoded.
  const std::string html =
      recordpage::page("house", "<b>house</b>  a building<br>&lt;home&gt; &amp; more",
                       context.ProgramDir, recordpage::TLineEnds::crlf);
  std::ofstream(page, std::ios::binary) << html;
  struct Case {
    const char* name;
    std::string saved;
  } cases[] = {
      {"card.txt", "house a building\n<home> & more\n"},
      {"CARD.TXT", "house a building\n<home> & more\n"},
      {"card.Txt", "house a building\n<home> & more\n"},
      {"card.html", html},
      {"card.txt.html", html},
      {"cardtxt", html},
  };
  for (const Case& c : cases) {
    QString error;
    EXPECT_TRUE(TCardState::SavePage(q(page), q(dir / c.name), &error)) << error.toStdString();
    EXPECT_EQ(slurp(dir / c.name), c.saved) << c.name;
  }
}

// A save that cannot be done says so and leaves the chosen file as it was.
TEST_F(CardState, FailedSavesKeepTheOldFile) {
  const std::filesystem::path page = dir / "page.html";
  std::ofstream(page) << "<p>new</p>";
  std::filesystem::create_directories(dir / "folder");
  std::ofstream(dir / "folder" / "keep.txt") << "x";
  QString error;
  // A directory as the target cannot be replaced, so the save fails, the error names it, and the
  // file inside survives.
  EXPECT_FALSE(TCardState::SavePage(q(page), q(dir / "folder"), &error));
  EXPECT_TRUE(error.contains("folder")) << error.toStdString();
  EXPECT_TRUE(std::filesystem::exists(dir / "folder" / "keep.txt"));

  TCardState card(context, info);
  card.Fill(dicts.Read("alpha"));
  error.clear();
  EXPECT_FALSE(card.SaveAllPages(q(dir / "folder"), "alpha", &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_TRUE(std::filesystem::is_directory(dir / "folder"));
  // A target whose parent folder does not exist fails as well.
  EXPECT_FALSE(card.SaveAllPages(q(dir / "no" / "all.html"), "x", &error));
}

TEST_F(CardState, FailedSavesAsAUserKeepTheOldFile) {
  // Permission bits do not stop root, so these failures cannot be produced when running as root.
  if (geteuid() == 0) GTEST_SKIP() << "root reads and writes anything";
  const std::filesystem::path page = dir / "page.html";
  std::ofstream(page) << "<p>new</p>";
  TCardState card(context, info);
  card.Fill(dicts.Read("alpha"));
  QString error;
  // The page shown cannot be read: the chosen file stays.
  std::ofstream(dir / "chosen.html") << "<p>old</p>";
  // With no permissions the source page cannot be read, so the save fails before the chosen file
  // is touched.
  std::filesystem::permissions(page, std::filesystem::perms::none);
  error.clear();
  EXPECT_FALSE(TCardState::SavePage(q(page), q(dir / "chosen.html"), &error));
  EXPECT_EQ(slurp(dir / "chosen.html"), "<p>old</p>");
  EXPECT_FALSE(error.isEmpty());
  // A read-only folder: the old file is not truncated in place.
  std::filesystem::create_directories(dir / "locked");
  std::ofstream(dir / "locked" / "all.html") << "<p>old</p>";
  // Owner read and execute only: no new entry can be made in the folder, so the replacement fails
  // and the old all.html keeps its content.
  std::filesystem::permissions(
      dir / "locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  EXPECT_FALSE(card.SaveAllPages(q(dir / "locked" / "all.html"), "alpha", &error));
  EXPECT_EQ(slurp(dir / "locked" / "all.html"), "<p>old</p>");
  // Write permission is restored so the temporary directory can be removed afterwards.
  std::filesystem::permissions(dir / "locked", std::filesystem::perms::owner_all);
}

TEST_F(CardState, AllPagesInTheProgramFolderLeaveItsSheetAlone) {
  TCardState card(context, info);
  card.Fill(dicts.Read("alpha"));
  const QString inProgram = q(dir / "bin" / "all.html");
  QString error;
  // The target lies in the program's folder, so no style sheet is written beside it and
  // bin/record.css keeps its own content.
  EXPECT_TRUE(card.SaveAllPages(inProgram, "alpha", &error));
  EXPECT_EQ(slurp(dir / "bin" / "record.css"), "body {}\n");
  EXPECT_NE(slurp(dir / "bin" / "all.html").find("alpha in D"), std::string::npos);
}

TEST(CardRules, FoldLineBreaks) {
  struct Case {
    std::string in, out;
  } cases[] = {{"a\nb\n", "a b\n"}, {"\n\n", " \n"}, {"a\nb", "a b"}, {"", ""}, {"\n", "\n"}};
  for (auto& c : cases) {
    std::string s = c.in;
    cardrules::foldLineBreaks(s.data(), int(s.size()));
    EXPECT_EQ(s, c.out) << c.in;
  }
  // Only the record's length counts: a line feed past it stays.
  std::string s = "a\nb\n";
  // A length of 2 covers "a\n", whose line feed is the last within that length and stays, just as
  // the one past it does.
  cardrules::foldLineBreaks(s.data(), 2);
  EXPECT_EQ(s, "a\nb\n");
}

TEST(CardRules, WikipediaAddress) {
  struct Case {
    std::string key, address;
  } cases[] = {{"moscow", "https://w/wiki/moscow"},
               {"new york", "https://w/wiki/new%20york"},
               {"c#?x&y/z", "https://w/wiki/c%23%3Fx%26y%2Fz"},
               {"\xD1\x91\xD0\xB6", "https://w/wiki/%D1%91%D0%B6"},
               {"a-b.c_d~e", "https://w/wiki/a-b.c_d~e"}};
  // Each case is the prefix followed by the key: a space becomes %20, each UTF-8 byte is escaped
  // on its own, and - . _ ~ stay as written.
  for (auto& c : cases) EXPECT_EQ(cardrules::wikipediaAddress("https://w/wiki/", c.key), c.address);
}

}  // namespace
