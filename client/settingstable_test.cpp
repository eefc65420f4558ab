// Both programs' settings tables through the built Treeconf: the defaults written,
// every entry read and written, the cuts and the missing-value rules.
#include "client/settingstable.h"

#include <gtest/gtest.h>

#include <string>

#include "client/glancersettings.h"
#include "client/lexarosettings.h"
#include "testsupport.h"

namespace {

// Fixture for the table tests: SetUp binds the Treeconf library and adds two trees on that one
// binding. Tests use tree and other to show that writes to one tree never show in the other, and
// they use other as a separate target for the Glancer table. A fatal ASSERT in SetUp stops the
// test before its body runs.
class SettingsTable : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(conf.Load("Treeconf.dll"), 1);
    tree = TConfTree::Add(conf);
    other = TConfTree::Add(conf);
    ASSERT_TRUE(tree.Valid());
  }
  // The tree as its file holds it.
  std::string file(const TConfTree& t) {
    // Saves t to settings.ini and returns the file's bytes, so a test can compare the exact text,
    // CR LF included. EXPECT is used here, not ASSERT, because gtest's ASSERT macros only work in
    // functions that return void.
    const auto path = dir / "settings.ini";
    EXPECT_EQ(t.SaveToFile(path.string()), 1);
    return testsupport::readFile(path);
  }
  void loadText(const std::string& text) {
    // Loading replaces the whole tree, so a key absent from text is missing afterwards. That is
    // how the tests build a file that lacks some keys.
    testsupport::writeFile(dir / "in.ini", text);
    ASSERT_EQ(tree.LoadFromFile((dir / "in.ini").string()), 1);
  }
  // Every row of two structs holds the same value.
  template <class S>
  void expectSame(const TSettingsTable<S>& table, const S& a, const S& b) {
    // Compares two structs row by row. Write-only rows are skipped because load leaves the
    // struct's own value in them, so they would differ by design.
    for (const auto& r : table) {
      if (r.Groups & kSettingWriteOnly) continue;
      // Names the row's section and item in any failure that follows.
      SCOPED_TRACE(std::string(r.Key.Section) + " " + r.Key.Item);
      // Each member pointer is checked on its own. A row sets only one of them, so only one branch
      // runs per row.
      if (r.Int) {
        EXPECT_EQ(a.*r.Int, b.*r.Int);
      }
      if (r.Bool) {
        EXPECT_EQ(a.*r.Bool, b.*r.Bool);
      }
      if (r.Text) {
        EXPECT_EQ(a.*r.Text, b.*r.Text);
      }
    }
  }

  // Members are destroyed in reverse order, so the trees go before the binding they use, and the
  // binding goes before the temporary directory.
  testsupport::TempDir dir;
  TTreeconfDll conf;
  TConfTree tree;
  TConfTree other;
};

// The run-time values (the folder and the layout) are set on the struct before setDefaults, as the
// program does. The expected bytes show the defaults in table order, CR LF line ends and a blank
// line after each section. They also show no Locale section.
TEST_F(SettingsTable, LexaroDefaultsAreTheFileOfAFirstStart) {
  TLexaroSettings s;
  s.WorkDir = "/opt/lexaro/";
  s.KeyboardLayout = "00000409";
  // An empty text is still written, as the bare line "LastKey=".
  s.LastKey = "";
  setDefaults(tree, lexaroSettingsTable(), s);
  EXPECT_EQ(file(tree),
            "[SYSTEM]\r\nWorkDir=/opt/lexaro/\r\nReaderDll=Reader.dll\r\nKeyscanDll=Keyscan.dll\r\n"
            "WikipediaURL=https://en.wikipedia.org/wiki/\r\n"
            "DownloadURL=https://packages.debian.org/search?keywords=dict-&searchon=names&suite="
            "stable\r\n\r\n"
            "[VIEW]\r\nDictBar=1\r\nToolBar=1\r\nMenuBar=1\r\nTop=192\r\nLeft=530\r\nHeight=319\r\n"
            "Width=211\r\nDictBarImage=0\r\nDictBarText=1\r\n\r\n"
            "[DICT SET]\r\nDictSetFile=LexaroDicts.ini\r\nDictSetName=Default\r\n\r\n"
            "[KEYLIST]\r\nRestoreLayout=1\r\nKeyboardLayout=00000409\r\nQuerySize=50\r\n"
            "QueryDelay=10\r\nRestoreLastKey=1\r\nLastKey=\r\nUseKeyHistory=1\r\n"
            "KeyHistorySize=10\r\nFulltextSearch=0\r\nWordForms=1\r\n\r\n");
  // The other tree on the same binding saw nothing.
  EXPECT_EQ(other.GetStr("SYSTEM", "WorkDir"), nullptr);
}

// The Glancer table writes fewer defaults, under [DICT] rather than [DICT SET], and writes no
// query settings.
TEST_F(SettingsTable, GlancerDefaultsAreTheFileOfAFirstStart) {
  TGlancerSettings s;
  s.WorkDir = "/opt/glancer/";
  s.KeyboardLayout = "00000419";
  s.LastKey = "word";
  setDefaults(tree, glancerSettingsTable(), s);
  EXPECT_EQ(
      file(tree),
      "[SYSTEM]\r\nWorkDir=/opt/glancer/\r\nReaderDll=Reader.dll\r\nKeyscanDll=Keyscan.dll\r\n"
      "\r\n[DICT]\r\nDictSetFile=GlancerDicts.ini\r\n\r\n"
      "[KEYLIST]\r\nRestoreLayout=1\r\nKeyboardLayout=00000419\r\nRestoreLastKey=1\r\n"
      "LastKey=word\r\n\r\n[VIEW]\r\nHideDelay=1200\r\n\r\n");
}

// A file without the keys: what the Parts say each missing key reads as.
TEST_F(SettingsTable, MissingKeysReadAsTreeconfsMissingValuesThenTheCuts) {
  // Only an unrelated section is loaded, so every row of both tables reads a missing key.
  loadText("[OTHER]\nx=1\n");
  TLexaroSettings l;
  load(tree, lexaroSettingsTable(), l);
  EXPECT_EQ(l.ReaderDll, "");
  EXPECT_EQ(l.KeyscanDll, "");
  EXPECT_EQ(l.WorkDir, "");
  // The missing int 16777215 goes through cutInt with the row's cut and reads as the cut: 1000
  // here, 100 for KeyHistorySize.
  EXPECT_EQ(l.QuerySize, 1000);
  EXPECT_EQ(l.QueryDelay, 1000);
  EXPECT_EQ(l.KeyHistorySize, 100);
  // Missing bools split by rule. Under kIsOne, 16777215 is not 1, so ToolBar, DictBar,
  // RestoreLayout and RestoreLastKey are off. Under kNonZero it reads as on.
  EXPECT_FALSE(l.ToolBar);
  EXPECT_FALSE(l.DictBar);
  EXPECT_FALSE(l.RestoreLayout);
  EXPECT_FALSE(l.RestoreLastKey);
  EXPECT_TRUE(l.UseKeyHistory);
  EXPECT_TRUE(l.FulltextSearch);
  // Rows without a cut keep Treeconf's missing value as it is.
  EXPECT_EQ(l.Top, kTreeconfMissingInt);
  EXPECT_EQ(l.LocaleID, kTreeconfMissingInt);

  TGlancerSettings g;
  // The bools start false, so their reading true proves that load wrote them; it is not just the
  // member initialisers showing through.
  g.CtrlCC = g.CtrlInsIns = g.HideGlancer = g.MorfoEnabled = false;
  load(tree, glancerSettingsTable(), g);
  EXPECT_EQ(g.QuerySize, 1000);
  EXPECT_TRUE(g.CtrlCC);
  EXPECT_TRUE(g.CtrlInsIns);
  EXPECT_TRUE(g.HideGlancer);
  EXPECT_TRUE(g.MorfoEnabled);
  EXPECT_EQ(g.HideTimeout, kTreeconfMissingInt);
  // With HideTimeout still the missing value, hideInterval falls back to 1000.
  EXPECT_EQ(hideInterval(g), 1000);
  EXPECT_EQ(g.Width, kTreeconfMissingInt);
  EXPECT_EQ(g.McrFile, "");
}

TEST_F(SettingsTable, CutsAndRulesOnStoredValues) {
  // Each value is chosen to sit on a cut or a rule: 5000 is above the cut, 1000 is at it, 101 is
  // one over 100, RestoreLayout=2 tests kIsOne and FulltextSearch=7 tests kNonZero. The file uses
  // bare LF line ends.
  loadText(
      "[KEYLIST]\nQuerySize=5000\nQueryDelay=1000\nKeyHistorySize=101\nRestoreLayout=2\n"
      "RestoreLastKey=1\nUseKeyHistory=0\nFulltextSearch=7\n"
      "[VIEW]\nToolBar=2\nDictBar=1\nTop=-40\n[WINDOW]\nHideTimeout=3\nCtrlCC=0\n");
  TLexaroSettings l;
  load(tree, lexaroSettingsTable(), l);
  // 5000 is cut to 1000, and 1000 stays 1000, because the cut only changes values above it.
  EXPECT_EQ(l.QuerySize, 1000);
  EXPECT_EQ(l.QueryDelay, 1000);
  EXPECT_EQ(l.KeyHistorySize, 100);
  EXPECT_FALSE(l.RestoreLayout);  // only exactly 1
  EXPECT_TRUE(l.RestoreLastKey);
  EXPECT_FALSE(l.UseKeyHistory);
  EXPECT_TRUE(l.FulltextSearch);
  EXPECT_FALSE(l.ToolBar);
  EXPECT_TRUE(l.DictBar);
  // cutInt only caps from above, so a negative position passes through.
  EXPECT_EQ(l.Top, -40);  // no lower bound
  // The cut value is what a save writes back.
  store(tree, lexaroSettingsTable(), l, kSettingSaved);
  EXPECT_EQ(tree.GetInt("KEYLIST", "QuerySize"), 1000);

  // The Glancer table reads the same tree, sharing the KEYLIST keys that Lexaro just stored.
  TGlancerSettings g;
  load(tree, glancerSettingsTable(), g);
  EXPECT_EQ(g.QuerySize, 1000);
  EXPECT_FALSE(g.RestoreLayout);
  EXPECT_FALSE(g.CtrlCC);
  // HideTimeout=3 gives 3000.
  EXPECT_EQ(hideInterval(g), 3000);
  // Each pair is a timeout and the interval hideInterval must give for it. Zero, negative, 1 and
  // missing timeouts all give 1000, while 86400 scales to 86400000.
  for (auto [timeout, ms] : {std::pair{0, 1000},
                             {-5, 1000},
                             {1, 1000},
                             {86400, 86400000},
                             {kTreeconfMissingInt, 1000}}) {
    g.HideTimeout = timeout;
    EXPECT_EQ(hideInterval(g), ms) << timeout;
  }
}

// Every entry of both tables written and read back through a file.
TEST_F(SettingsTable, EveryEntryRoundTripsThroughTheFile) {
  // Every member is moved off its default so that a round trip which silently kept an initialiser
  // would fail.
  TLexaroSettings l;
  l.WorkDir = "/w/";
  l.ReaderDll = "R.so";
  l.KeyscanDll = "K.so";
  l.WikipediaURL = "http://w/";
  l.DownloadURL = "http://d/";
  l.DictBar = false;
  l.ToolBar = false;
  l.MenuBar = 0;
  l.Top = 11;
  l.Left = 12;
  l.Height = 13;
  l.Width = 14;
  l.DictBarImage = 1;
  l.DictBarText = 0;
  l.DictSetFile = "set.ini";
  l.DictSetName = "Mine";
  l.RestoreLayout = false;
  l.KeyboardLayout = "00000419";
  l.QuerySize = 999;
  l.QueryDelay = 0;
  l.RestoreLastKey = false;
  l.LastKey = "a=b c";
  l.UseKeyHistory = false;
  l.KeyHistorySize = 2;
  l.FulltextSearch = true;
  l.LocaleID = 1049;
  // kSettingAllGroups does not include kSettingDefault, so it is added here to reach rows that
  // belong to the default group only.
  store(tree, lexaroSettingsTable(), l, kSettingAllGroups | kSettingDefault);
  TGlancerSettings g;
  g.WorkDir = "/g/";
  g.ReaderDll = "R2.so";
  g.KeyscanDll = "K2.so";
  g.DictSetFile = "/sets/g.ini";
  g.RestoreLayout = false;
  g.KeyboardLayout = "00000407";
  g.RestoreLastKey = 0;
  g.LastKey = "glance";
  g.Top = 1;
  g.Left = 2;
  g.Height = 300;
  g.Width = 400;
  g.HideDelay = 5;
  g.HideGlancer = false;
  g.HideTimeout = 7;
  g.CtrlCC = false;
  g.CtrlInsIns = false;
  g.MorfoEnabled = false;
  g.McrFile = "/m/zal.mcr";
  g.LocaleID = 1033;
  store(other, glancerSettingsTable(), g, kSettingAllGroups | kSettingDefault);
  // QuerySize is never written by Glancer: set it in the file by hand.
  other.SetInt("KEYLIST", "QuerySize", 77);
  g.QuerySize = 77;

  ASSERT_EQ(tree.SaveToFile((dir / "l.ini").string()), 1);
  ASSERT_EQ(other.SaveToFile((dir / "g.ini").string()), 1);
  // again is reused for both files. LoadFromFile replaces the whole tree, so the second load
  // carries none of l.ini's keys.
  TConfTree again = TConfTree::Add(conf);
  ASSERT_EQ(again.LoadFromFile((dir / "l.ini").string()), 1);
  TLexaroSettings l2;
  load(again, lexaroSettingsTable(), l2);
  expectSame(lexaroSettingsTable(), l, l2);
  // Written, never read back.
  EXPECT_EQ(again.Text("DICT SET", "DictSetName"), "Mine");
  EXPECT_EQ(l2.DictSetName, "Default");
  ASSERT_EQ(again.LoadFromFile((dir / "g.ini").string()), 1);
  TGlancerSettings g2;
  load(again, glancerSettingsTable(), g2);
  expectSame(glancerSettingsTable(), g, g2);
}

// Which rows each group writes: a save writes the window's state, never the names
// of the libraries, and leaves a locale never chosen alone.
TEST_F(SettingsTable, GroupsWriteTheirRowsOnly) {
  TLexaroSettings l;
  l.WorkDir = "/w/";
  // Only the kSettingSaved rows are written, into an empty tree.
  store(tree, lexaroSettingsTable(), l, kSettingSaved);
  // The struct's default QuerySize of 50 is written, since QuerySize belongs to the saved group.
  EXPECT_EQ(tree.GetInt("KEYLIST", "QuerySize"), 50);
  EXPECT_EQ(tree.GetInt("VIEW", "Width"), 211);
  EXPECT_EQ(tree.GetStr("SYSTEM", "WorkDir"), nullptr);
  EXPECT_EQ(tree.GetStr("SYSTEM", "ReaderDll"), nullptr);
  // The locale is absent while it holds the missing value (kSettingKeepMissing). Once set to 1049,
  // the next save writes it.
  EXPECT_EQ(tree.GetStr("Locale", "LocaleID"), nullptr);
  // ToolBar is not in the saved group. storeItem writes it anyway, because it finds the row by key
  // alone and ignores groups.
  EXPECT_EQ(tree.GetStr("VIEW", "ToolBar"), nullptr);
  l.LocaleID = 1049;
  l.ToolBar = false;
  store(tree, lexaroSettingsTable(), l, kSettingSaved);
  EXPECT_EQ(tree.GetInt("Locale", "LocaleID"), 1049);
  EXPECT_TRUE(storeItem(tree, lexaroSettingsTable(), l, kLexaroToolBar));
  EXPECT_EQ(tree.GetInt("VIEW", "ToolBar"), 0);
  // A key no row has returns false and writes nothing.
  EXPECT_FALSE(storeItem(tree, lexaroSettingsTable(), l, TSettingKey{"VIEW", "Nothing"}));

  TGlancerSettings g;
  g.QuerySize = 5;
  // Even all groups leave QuerySize and RestoreLastKey unwritten for the Glancer table, while
  // CtrlCC is written as 1.
  store(other, glancerSettingsTable(), g, kSettingAllGroups);
  EXPECT_EQ(other.GetStr("KEYLIST", "QuerySize"), nullptr);
  EXPECT_EQ(other.GetStr("KEYLIST", "RestoreLastKey"), nullptr);
  EXPECT_EQ(other.GetInt("WINDOW", "CtrlCC"), 1);
  // GetInt on Top gives Treeconf's missing value.
  EXPECT_EQ(other.GetInt("VIEW", "Top"), kTreeconfMissingInt);
}

// The cases check that images show only when DictBarImage is exactly 1, and that captions show
// when images do not or when DictBarText is exactly 1. No case leaves the bar with neither.
TEST(DictBarDisplay, OneRuleForPicturesAndCaptions) {
  struct Case {
    int image, text;
    bool images, captions;
  };
  for (Case c : {Case{0, 0, false, true}, Case{0, 1, false, true}, Case{1, 1, true, true},
                 Case{1, 0, true, false}, Case{1, kTreeconfMissingInt, true, false},
                 Case{2, 0, false, true}}) {
    TLexaroSettings s;
    s.DictBarImage = c.image;
    s.DictBarText = c.text;
    EXPECT_EQ(dictBarImages(s), c.images) << c.image << " " << c.text;
    EXPECT_EQ(dictBarCaptions(s), c.captions) << c.image << " " << c.text;
  }
}

// A default-constructed tree has no binding. Every call then fails softly, with 0, nullptr or "",
// and GetInt gives 0 rather than the missing value.
TEST(ConfTree, WithoutABindingEveryCallFails) {
  TConfTree none;
  EXPECT_FALSE(none.Valid());
  EXPECT_EQ(none.SetInt("A", "B", 1), 0);
  EXPECT_EQ(none.GetInt("A", "B"), 0);
  EXPECT_EQ(none.GetStr("A", "B"), nullptr);
  EXPECT_EQ(none.Text("A", "B"), "");
}

}  // namespace
