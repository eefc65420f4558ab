// Dictionary set files loaded and saved through the built Treeconf and Reader.
#include "client/dictset.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "client/tests/testdicts.h"
#include "platform/files.h"
#include "testsupport.h"

namespace fs = std::filesystem;

namespace {

class DictSet : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(conf.Load("Treeconf.dll"), 1);
    settings = conf.AddIni();
    set = conf.AddIni();
    ASSERT_NE(settings, 0);
    ASSERT_NE(set, 0);
    conf.Handle = settings;
    ASSERT_EQ(dicts.Open("Reader.dll", "Keyscan.dll"), 1);
    fs::create_directories(dir / "work");
    fs::create_directories(dir / "dicts");
    fs::create_directories(dir / "elsewhere");
    for (const char* name : {"a", "b", "c"}) {
      testdicts::write(dir / "dicts" / (std::string(name) + ".idx"),
                       testdicts::simple(name, {std::string("key-") + name, "shared"}));
    }
  }

  std::string dictPath(const char* name) const {
    return (dir / "dicts" / (std::string(name) + ".idx")).string();
  }
  std::vector<std::string> openedFiles() const {
    std::vector<std::string> files;
    for (auto* w : dicts.Wrappers.Items<TDictWrapper>()) files.push_back(w->FileName);
    return files;
  }
  // Names of the dictionaries in Reader's read order for "shared".
  std::vector<std::string> readerOrder() {
    std::vector<std::string> names;
    TResult* r = dicts.Read("shared");
    if (!r) return names;
    for (TRecordSet* s : r->Items()) {
      const char* n = dicts.GetDictInfo(s->DictId)->Value("DictionaryName");
      names.push_back(n ? n : "?");
    }
    dicts.FreeResult(r);
    return names;
  }
  const char* recorded(const TDictSetRules& rules) {
    conf.Handle = settings;
    return conf.GetStr(rules.SettingsSection, rules.SettingsItem);
  }
  TDictSetTrees trees() { return {conf, settings, set}; }

  testsupport::TempDir dir;
  TTreeconfDll conf;
  int settings = 0, set = 0;
  TOpenedDicts dicts;
};

TEST_F(DictSet, ThreeSectionsOpenInFileOrderAndSaveInListOrder) {
  const std::string file = (dir / "work" / "set.ini").string();
  testsupport::writeFile(file,
                         "[OTHER]\r\nKeep=yes\r\n\r\n"
                         "[DICTIONARY]\r\nDictFile=" +
                             dictPath("b") +
                             "\r\nActive=1\r\n\r\n"
                             "[DICTIONARY]\r\nDictFile=" +
                             dictPath("a") +
                             "\r\n\r\n"
                             "[DICTIONARY]\r\nDictFile=" +
                             dictPath("c") + "\r\nActive=0\r\n\r\n");
  for (const TDictSetRules* rules : {&LexaroDictSet, &GlancerDictSet}) {
    SCOPED_TRACE(rules->DefaultFile);
    // A fresh Reader: closed dictionaries would keep their places in its order.
    ASSERT_EQ(dicts.Open("Reader.dll", "Keyscan.dll"), 1);
    std::vector<std::pair<int, int>> seen;
    TDictSetLoad loaded = LoadDictSet(trees(), dicts, file, (dir / "work").string(), *rules,
                                      [&](int id, int active) { seen.emplace_back(id, active); });
    EXPECT_TRUE(loaded.Found);
    EXPECT_EQ(loaded.Opened, 3);
    EXPECT_EQ(conf.Handle, settings);
    EXPECT_STREQ(recorded(*rules), file.c_str());
    EXPECT_EQ(openedFiles(),
              (std::vector<std::string>{dictPath("b"), dictPath("a"), dictPath("c")}));
    ASSERT_EQ(seen.size(), 3u);
    // The second section lacks "Active": it opens active with the missing value.
    EXPECT_EQ(seen[1].second, 16777215);
    EXPECT_EQ(dicts.WrapperAt(1)->Active, 16777215);
    EXPECT_EQ(dicts.IsActiveDict(seen[1].first), 1);
    EXPECT_EQ(dicts.IsActiveDict(seen[2].first), 0);
    EXPECT_EQ(readerOrder(), (std::vector<std::string>{"b", "a"}));

    // Moving the first one forward changes nothing, but Reader is asked (it says 1).
    EXPECT_EQ(dicts.IncreasePriority(seen[0].first), 1);
    EXPECT_EQ(openedFiles()[0], dictPath("b"));
    // Moving the second one forward reorders both lists.
    dicts.IncreasePriority(seen[1].first);
    EXPECT_EQ(readerOrder(), (std::vector<std::string>{"a", "b"}));

    const std::string out = (dir / "elsewhere" / "saved.ini").string();
    EXPECT_EQ(SaveDictSet(trees(), dicts, out, (dir / "work").string(), true, *rules), 1);
    EXPECT_EQ(conf.Handle, settings);
    EXPECT_STREQ(recorded(*rules), out.c_str());
    // Lexaro writes Reader's activity, Glancer the value each wrapper was opened with.
    const std::string secondActive = rules == &LexaroDictSet ? "1" : "16777215";
    EXPECT_EQ(testsupport::readFile(out),
              "[OTHER]\r\nKeep=yes\r\n\r\n"
              "[DICTIONARY]\r\nDictFile=" +
                  dictPath("a") + "\r\nActive=" + secondActive +
                  "\r\n\r\n"
                  "[DICTIONARY]\r\nDictFile=" +
                  dictPath("b") +
                  "\r\nActive=1\r\n\r\n"
                  "[DICTIONARY]\r\nDictFile=" +
                  dictPath("c") + "\r\nActive=0\r\n\r\n");
  }
}

TEST_F(DictSet, RelativeNamesAndBareSetNamesResolveAsEachProgramDoes) {
  dir.enter();  // the old current directory comes back at the end
  const fs::path work = dir / "work";
  // A dictionary named relative to the current directory is written back absolute.
  testsupport::writeFile(work / "bare.ini",
                         "[DICTIONARY]\r\nDictFile=../dicts/a.idx\r\nActive=1\r\n\r\n");
  platform::setCurrentDir(work.string());
  fs::create_directories(dir / "elsewhere" / "deep");
  const std::string before = (dir / "elsewhere" / "deep").string();

  for (const TDictSetRules* rules : {&LexaroDictSet, &GlancerDictSet}) {
    SCOPED_TRACE(rules->DefaultFile);
    // The set exists only in the working directory; the current directory differs
    // while it loads, but the dictionary's relative name was resolved at work.
    platform::setCurrentDir(work.string());
    TDictSetLoad loaded = LoadDictSet(trees(), dicts, "bare.ini", work.string(), *rules);
    EXPECT_TRUE(loaded.Found);
    // Glancer takes a name that exists as it stands.
    EXPECT_EQ(loaded.Path, rules == &LexaroDictSet ? (work / "bare.ini").string() : "bare.ini");
    EXPECT_EQ(openedFiles(), (std::vector<std::string>{dictPath("a")}));
    EXPECT_EQ(platform::currentDir(), work.string());

    platform::setCurrentDir(before);
    dicts.CloseAll();
    loaded = LoadDictSet(trees(), dicts, "bare.ini", work.string(), *rules);
    EXPECT_TRUE(loaded.Found);
    EXPECT_EQ(loaded.Path, (work / "bare.ini").string());
    // Lexaro records the name as passed, Glancer the one it found.
    EXPECT_STREQ(recorded(*rules),
                 rules == &LexaroDictSet ? "bare.ini" : (work / "bare.ini").c_str());
    // "../dicts/a.idx" now resolves against the current directory and names no
    // file: kept anyway.
    ASSERT_EQ(dicts.Count(), 1);
    EXPECT_EQ(dicts.WrapperAt(0)->FileName, (dir / "elsewhere" / "dicts" / "a.idx").string());
    EXPECT_EQ(dicts.WrapperAt(0)->Id, 0);
    EXPECT_EQ(platform::currentDir(), before);

    // Saving at exit with a bare name writes into the working directory.
    fs::remove(work / "exit.ini");
    EXPECT_EQ(SaveDictSet(trees(), dicts, "exit.ini", work.string(), true, *rules), 1);
    EXPECT_TRUE(fs::exists(work / "exit.ini"));
    EXPECT_FALSE(fs::exists(dir / "elsewhere" / "exit.ini"));
    // The explicit save of a bare name writes where it says.
    EXPECT_EQ(SaveDictSet(trees(), dicts, "explicit.ini", work.string(), false, *rules), 1);
    EXPECT_TRUE(fs::exists(fs::path(before) / "explicit.ini"));
  }
}

TEST_F(DictSet, AMissingSetFileEmptiesLexarosSetAndLeavesGlancersAlone) {
  const fs::path work = dir / "work";
  OpenDictionaryFile(dicts, dictPath("a"), 1);
  conf.Handle = set;
  conf.AddSection("KEEP");
  conf.Handle = settings;

  TDictSetLoad g = LoadDictSet(trees(), dicts, "none.ini", work.string(), GlancerDictSet);
  EXPECT_FALSE(g.Found);
  EXPECT_EQ(g.Path, (work / "none.ini").string());
  EXPECT_EQ(DictSetMissingMessage(g.Path),
            "Dictionary set file doesn't exist: " + (work / "none.ini").string());
  EXPECT_EQ(dicts.Count(), 1);
  EXPECT_EQ(recorded(GlancerDictSet), nullptr);

  TDictSetLoad l = LoadDictSet(trees(), dicts, "none.ini", work.string(), LexaroDictSet);
  EXPECT_FALSE(l.Found);
  EXPECT_EQ(l.Path, (work / "none.ini").string());
  EXPECT_EQ(dicts.Count(), 0);
  EXPECT_STREQ(recorded(LexaroDictSet), "none.ini");
  conf.Handle = set;
  EXPECT_EQ(conf.SectionCountSub("KEEP"), 0);  // the set tree was emptied
  EXPECT_EQ(conf.Handle, set);
}

TEST_F(DictSet, AFailedDictionaryKeepsItsActiveValue) {
  const fs::path work = dir / "work";
  const std::string missing = (dir / "dicts" / "gone.idx").string();
  auto section = [](const std::string& file, int active) {
    return "[DICTIONARY]\r\nDictFile=" + file + "\r\nActive=" + std::to_string(active) + "\r\n\r\n";
  };
  // The user had switched the first one off and the last one on.
  const std::string written = section(missing, 0) + section(dictPath("a"), 0) +
                              section((dir / "dicts" / "gone2.idx").string(), 1);
  testsupport::writeFile(work / "s.ini", written);
  for (const TDictSetRules* rules : {&LexaroDictSet, &GlancerDictSet}) {
    SCOPED_TRACE(rules->DefaultFile);
    TDictSetLoad loaded = LoadDictSet(trees(), dicts, (work / "s.ini").string(), "", *rules);
    EXPECT_EQ(loaded.Opened, 3);
    ASSERT_EQ(dicts.Count(), 3);
    EXPECT_EQ(dicts.WrapperAt(0)->Id, 0);
    EXPECT_EQ(dicts.WrapperAt(0)->FileName, missing);
    EXPECT_EQ(dicts.IsActiveDict(dicts.WrapperAt(0)->Id), -1);
    EXPECT_GT(dicts.WrapperAt(1)->Id, 0);
    // Written back as the user left them, not as Reader's -1 for what it could not
    // open (which would read as active).
    EXPECT_EQ(SaveDictSet(trees(), dicts, (work / "t.ini").string(), "", false, *rules), 1);
    EXPECT_EQ(testsupport::readFile(work / "t.ini"), written);
  }

  // Once the file is back, the dictionary opens switched off.
  fs::copy_file(dictPath("b"), missing);
  LoadDictSet(trees(), dicts, (work / "t.ini").string(), "", LexaroDictSet);
  ASSERT_EQ(dicts.Count(), 3);
  EXPECT_GT(dicts.WrapperAt(0)->Id, 0);
  EXPECT_EQ(dicts.IsActiveDict(dicts.WrapperAt(0)->Id), 0);
}

TEST_F(DictSet, AMovedFolderOfSetAndDictionariesStillOpens) {
  // The set and its dictionaries were written in "old", then the folder was renamed.
  const fs::path old = dir / "old", moved = dir / "moved";
  fs::create_directories(moved);
  fs::copy_file(dictPath("a"), moved / "a.idx");
  fs::copy_file(dictPath("b"), moved / "b.idx");
  // "c" is found where the set names it, although a file of its name lies beside the set.
  fs::copy_file(dictPath("c"), moved / "c.idx");
  const std::string gone = (old / "gone.idx").string();
  testsupport::writeFile(
      moved / "set.ini",
      "[DICTIONARY]\r\nDictFile=" + (old / "a.idx").string() +
          "\r\nActive=1\r\n\r\n[DICTIONARY]\r\nDictFile=" + (old / "b.idx").string() +
          "\r\nActive=0\r\n\r\n[DICTIONARY]\r\nDictFile=" + dictPath("c") +
          "\r\nActive=1\r\n\r\n[DICTIONARY]\r\nDictFile=" + gone + "\r\nActive=1\r\n\r\n");
  for (const TDictSetRules* rules : {&LexaroDictSet, &GlancerDictSet}) {
    SCOPED_TRACE(rules->DefaultFile);
    ASSERT_EQ(dicts.Open("Reader.dll", "Keyscan.dll"), 1);
    TDictSetLoad loaded =
        LoadDictSet(trees(), dicts, (moved / "set.ini").string(), (dir / "work").string(), *rules);
    EXPECT_TRUE(loaded.Found);
    EXPECT_EQ(openedFiles(),
              (std::vector<std::string>{(moved / "a.idx").string(), (moved / "b.idx").string(),
                                        dictPath("c"), gone}));
    ASSERT_EQ(dicts.Count(), 4);
    EXPECT_EQ(dicts.IsActiveDict(dicts.WrapperAt(0)->Id), 1);
    EXPECT_EQ(dicts.IsActiveDict(dicts.WrapperAt(1)->Id), 0);
    EXPECT_EQ(readerOrder(), (std::vector<std::string>{"a", "c"}));

    const std::string out = (moved / "saved.ini").string();
    EXPECT_EQ(SaveDictSet(trees(), dicts, out, "", false, *rules), 1);
    EXPECT_EQ(testsupport::readFile(out),
              "[DICTIONARY]\r\nDictFile=" + (moved / "a.idx").string() +
                  "\r\nActive=1\r\n\r\n[DICTIONARY]\r\nDictFile=" + (moved / "b.idx").string() +
                  "\r\nActive=0\r\n\r\n[DICTIONARY]\r\nDictFile=" + dictPath("c") +
                  "\r\nActive=1\r\n\r\n[DICTIONARY]\r\nDictFile=" + gone + "\r\nActive=1\r\n\r\n");
  }
}

}  // namespace
