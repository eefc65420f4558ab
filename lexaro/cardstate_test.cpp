// A card's state without its window, over the built Reader: the paths the card
// window's tests cannot reach without a dialog or a beep.
#include "lexaro/cardstate.h"

#include <gtest/gtest.h>

#include <QFile>
#include <fstream>
#include <sstream>

#include "client/openeddicts.h"
#include "client/tests/testdicts.h"
#include "testsupport.h"

namespace {

std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class CardState : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(dicts.Open("Reader.dll", "Keyscan.dll"), 1);
    testdicts::Dict d = testdicts::simple("D", {"alpha", "beta"});
    testdicts::write(dir / "d.idx", d);
    dicts.OpenDict((dir / "d.idx").c_str(), 1);
    std::filesystem::create_directories(dir / "bin");
    std::ofstream(dir / "bin" / "record.css") << "body {}\n";
    context.Dicts = &dicts;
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
  EXPECT_EQ(card.ReadReference("", &missing), nullptr);
  EXPECT_FALSE(missing);  // nothing to look for: no beep
  EXPECT_EQ(card.ReadReference("omega", &missing), nullptr);
  EXPECT_TRUE(missing);
  EXPECT_EQ(info.Key, "alpha");
  TResult* found = card.ReadReference("beta", &missing);
  ASSERT_NE(found, nullptr);
  EXPECT_FALSE(missing);
  EXPECT_EQ(info.Key, "beta");
  card.Fill(found);
  EXPECT_EQ(card.WikipediaHint(), QString("Read Wikipedia article on beta'"));
}

TEST_F(CardState, ChoicesOutOfRangeChangeNothing) {
  TCardState card(context, info);
  EXPECT_FALSE(card.ChooseDict(0));  // no result yet
  EXPECT_EQ(card.ChooseSource(0), nullptr);
  EXPECT_EQ(card.NextLocation(), nullptr);
  card.Fill(dicts.Read("alpha"));
  IndexRecord* first = card.CurrentRecord;
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(card.ChooseDict(1));
  EXPECT_FALSE(card.ChooseDict(-1));
  EXPECT_EQ(card.ChooseSource(1), nullptr);
  EXPECT_EQ(card.CurrentRecord, first);
  EXPECT_TRUE(card.IsFirstLocation(first));
  EXPECT_EQ(card.FoundInLine(), QString("Found in 1 dictionaries"));
}

TEST_F(CardState, SavingAPageOntoItselfKeepsIt) {
  const std::filesystem::path page = dir / "page.html";
  std::ofstream(page) << "<p>kept</p>";
  const QString path = QString::fromStdString(page.string());
  TCardState::SavePage(path, path);
  EXPECT_EQ(slurp(page), "<p>kept</p>");
  TCardState::SavePage(QString(), QString::fromStdString((dir / "none.html").string()));
  EXPECT_FALSE(std::filesystem::exists(dir / "none.html"));
}

TEST_F(CardState, AllPagesInTheProgramFolderLeaveItsSheetAlone) {
  TCardState card(context, info);
  card.Fill(dicts.Read("alpha"));
  const QString inProgram = QString::fromStdString((dir / "bin" / "all.html").string());
  EXPECT_TRUE(card.SaveAllPages(inProgram, "alpha"));
  EXPECT_EQ(slurp(dir / "bin" / "record.css"), "body {}\n");
  EXPECT_NE(slurp(dir / "bin" / "all.html").find("alpha in D"), std::string::npos);
  EXPECT_FALSE(card.SaveAllPages(QString::fromStdString((dir / "no" / "all.html").string()), "x"));
}

}  // namespace
