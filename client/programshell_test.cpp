// The program shell without a window, through the built Treeconf, Reader and Keyscan:
// start-up and its failures, the settings file set aside, the set, record files, the
// end.
#include "client/programshell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "client/glancersettings.h"
#include "client/lexarosettings.h"
#include "client/tests/testdicts.h"
#include "platform/files.h"
#include "platform/tempfiles.h"
#include "testsupport.h"

namespace fs = std::filesystem;

namespace {

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Each test gets its own temporary tree, with prog for settings and set files and tmp for record
// pages. The current directory is restored afterwards because StartUp changes it.
class ProgramShell : public ::testing::Test {
 protected:
  ProgramShell() {
    fs::create_directories(prog);
    fs::create_directories(temp);
    before = platform::currentDir();
  }
  ~ProgramShell() override { platform::setCurrentDir(before); }

  // A fresh Lexaro shell over a fresh struct.
  TProgramShell& lexaro() {
    // The old shell goes first, then its port and then the struct, because the shell refers to the
    // port and the port to the struct.
    shell.reset();
    port.reset();
    settings = std::make_unique<TLexaroSettings>();
    port = std::make_unique<TTableSettings<TLexaroSettings>>(lexaroSettingsTable(), *settings);
    shell = std::make_unique<TProgramShell>(kLexaroShell, *port);
    // Record pages go to the test's tmp folder rather than the user's temporary folder.
    shell->Records.Dir = temp.string();
    return *shell;
  }
  std::string ini() { return testsupport::readFile(prog / "Lexaro.ini"); }

  testsupport::TempDir dir;
  fs::path prog = dir / "prog";
  fs::path temp = dir / "tmp";
  std::string before;
  std::unique_ptr<TLexaroSettings> settings;
  std::unique_ptr<TTableSettings<TLexaroSettings>> port;
  std::unique_ptr<TProgramShell> shell;
};

TEST_F(ProgramShell, FirstStartUsesTheDefaultsAndTheEndWritesBothFiles) {
  TProgramShell& s = lexaro();
  const TProgramShell::TStart start = s.StartUp(prog.string());
  ASSERT_TRUE(start.Ok) << start.Failure;
  EXPECT_TRUE(start.SetAsideAs.empty());
  // WorkDir is the program folder with a trailing '/', while the current directory is the same
  // folder without one.
  EXPECT_EQ(s.WorkDir(), platform::folderPath(prog.string()));
  EXPECT_EQ(platform::currentDir(), prog.string());
  EXPECT_EQ(s.Settings().Text("LOG", "LastExit"), "Success");
  EXPECT_EQ(settings->QuerySize, 50);
  // The default DictSetFile resolves to LexaroDicts.ini in WorkDir, which does not exist yet, so
  // End has to create it.
  const TProgramShell::TSetLoad set = s.LoadDictSet(settings->DictSetFile);
  EXPECT_FALSE(set.Load.Found);
  EXPECT_EQ(set.Load.Path, (prog / "LexaroDicts.ini").string());
  EXPECT_TRUE(s.End());
  // The settings file is written with CRLF line ends.
  EXPECT_TRUE(contains(ini(), "QuerySize=50\r\n"));
  EXPECT_TRUE(contains(ini(), "KeyHistorySize=10\r\n"));
  EXPECT_TRUE(contains(ini(), "LastExit=Success\r\n"));
  EXPECT_TRUE(fs::exists(prog / "LexaroDicts.ini"));
}

// A settings file that is not one is renamed, never overwritten, and reported; a file
// that is one (empty, or text with a section header) is read.
TEST_F(ProgramShell, ASettingsFileThatIsNotOneIsSetAside) {
  struct Case {
    std::string bytes;
    bool setAside;
  };
  // Two cases are set aside, bytes containing NULs and text without a header line; an empty file
  // and a header after a comment line are read as they stand. The explicit length 7 keeps the
  // embedded NULs in the string.
  const Case cases[] = {{std::string("\x7f"
                                     "ELF\0\0\1",
                                     7),
                         true},
                        {"QuerySize=7\nno header at all\n", true},
                        {"", false},
                        {"a comment\n[KEYLIST]\nQuerySize=7\n", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    // Each case starts from an emptied prog folder, so an earlier case's .damaged file cannot
    // shift the name.
    fs::remove_all(prog);
    fs::create_directories(prog);
    testsupport::writeFile(prog / "Lexaro.ini", c.bytes);
    TProgramShell& s = lexaro();
    const TProgramShell::TStart start = s.StartUp(prog.string());
    ASSERT_TRUE(start.Ok);
    if (!c.setAside) {
      EXPECT_TRUE(start.SetAsideAs.empty());
      EXPECT_EQ(testsupport::readFile(prog / "Lexaro.ini"), c.bytes);
      continue;
    }
    EXPECT_EQ(start.SetAsideAs, (prog / "Lexaro.ini.damaged").string());
    EXPECT_EQ(testsupport::readFile(start.SetAsideAs), c.bytes);
    EXPECT_TRUE(contains(start.SetAsideMessage, start.SetAsideAs));
    EXPECT_EQ(settings->QuerySize, 50) << "the defaults";
    EXPECT_FALSE(fs::exists(prog / "Lexaro.ini"));
    s.End();
    // With the damaged file moved away, End writes a fresh settings file in its place.
    EXPECT_TRUE(contains(ini(), "QuerySize=50\r\n"));

    // Damaged again: the first one set aside stays.
    testsupport::writeFile(prog / "Lexaro.ini", c.bytes + "2");
    TProgramShell& again = lexaro();
    // Since .damaged is taken, setAsideFile moves on to .damaged.1.
    EXPECT_EQ(again.StartUp(prog.string()).SetAsideAs, (prog / "Lexaro.ini.damaged.1").string());
    EXPECT_EQ(testsupport::readFile(prog / "Lexaro.ini.damaged"), c.bytes);
    EXPECT_EQ(testsupport::readFile(prog / "Lexaro.ini.damaged.1"), c.bytes + "2");
  }
}

// Lacking the libraries' names (an emptied or hand-made file) the usual names are
// used; the working folder is the program's whatever the file says.
TEST_F(ProgramShell, MissingLibraryNamesAndAStrayWorkDir) {
  // ReaderDll is empty, KeyscanDll is absent, WorkDir points elsewhere and QuerySize is out of
  // range.
  testsupport::writeFile(prog / "Lexaro.ini",
                         "[SYSTEM]\nWorkDir=/elsewhere/\nReaderDll=\n[KEYLIST]\nQuerySize=5000\n");
  TProgramShell& s = lexaro();
  ASSERT_TRUE(s.StartUp(prog.string()).Ok);
  EXPECT_EQ(settings->ReaderDll, "Reader.dll");
  EXPECT_EQ(settings->KeyscanDll, "Keyscan.dll");
  EXPECT_EQ(s.Settings().Text("SYSTEM", "WorkDir"), prog.string() + "/");
  // 5000 comes back as 1000, so the load through the settings port bounds the value.
  EXPECT_EQ(settings->QuerySize, 1000);
  s.End();
  EXPECT_TRUE(contains(ini(), "WorkDir=" + prog.string() + "/\r\n"));
  EXPECT_TRUE(contains(ini(), "QuerySize=1000\r\n"));
}

TEST_F(ProgramShell, ReaderThatDoesNotLoadFailsTheStartAndOnlyTheLogIsWritten) {
  // Treeconf and the settings file succeed, but this Reader name cannot be opened.
  testsupport::writeFile(prog / "Lexaro.ini", "[SYSTEM]\nReaderDll=NoSuchReader.dll\n");
  TProgramShell& s = lexaro();
  const TProgramShell::TStart start = s.StartUp(prog.string());
  EXPECT_FALSE(start.Ok);
  EXPECT_EQ(start.Failure, kReaderFailedMessage);
  EXPECT_FALSE(s.Started());
  s.RecordLastExit(start.Failure);
  s.End();
  // The file holds only the tree as read plus the fixed WorkDir and the LOG record, with no struct
  // rows, since End before a successful start stores nothing.
  EXPECT_EQ(ini(), "[SYSTEM]\r\nReaderDll=NoSuchReader.dll\r\nWorkDir=" + prog.string() +
                       "/\r\n\r\n[LOG]\r\nLastExit=" + kReaderFailedMessage + "\r\n\r\n");
  EXPECT_FALSE(fs::exists(prog / "LexaroDicts.ini"));
}

TEST_F(ProgramShell, TheEndRunsOnceAndTakesTheRecordFilesAlong) {
  TProgramShell& s = lexaro();
  ASSERT_TRUE(s.StartUp(prog.string()).Ok);
  // Two calls give two EXCEPTION sections, in the order they were made.
  s.RecordException("first");
  s.RecordException("second");
  const auto one = s.WriteRecord("key", "text");
  const auto two = s.WriteRecord("other", "line\nbreak");
  ASSERT_FALSE(one.Path.empty()) << one.FailureText;
  ASSERT_FALSE(two.Path.empty());
  EXPECT_EQ(fs::path(one.Path).parent_path(), temp);
  // Lexaro's pages use LF line ends.
  EXPECT_EQ(testsupport::readFile(two.Path),
            recordpage::page("other", "line\nbreak", s.WorkDir(), recordpage::TLineEnds::lf));
  EXPECT_TRUE(s.Records.Remove(one.Path));
  EXPECT_FALSE(fs::exists(one.Path));
  // Once removed, the path is no longer listed, so a second Remove answers false.
  EXPECT_FALSE(s.Records.Remove(one.Path));
  EXPECT_TRUE(fs::exists(two.Path));

  EXPECT_TRUE(s.End());
  EXPECT_TRUE(s.Ended());
  EXPECT_FALSE(fs::exists(two.Path));
  EXPECT_TRUE(contains(ini(), "[EXCEPTION]\r\nMessage=first\r\n\r\n[EXCEPTION]\r\nMessage=second"));
  // Deleting the settings file and calling End again shows that the second call writes nothing.
  fs::remove(prog / "Lexaro.ini");
  s.End();
  EXPECT_FALSE(fs::exists(prog / "Lexaro.ini")) << "the end runs once";
}

TEST_F(ProgramShell, ARecordFileThatCannotBeMadeIsSaidSo) {
  TProgramShell& s = lexaro();
  ASSERT_TRUE(s.StartUp(prog.string()).Ok);
  // A Dir that does not exist makes the write fail with ENOENT, and the failure text names that
  // folder.
  s.Records.Dir = (dir / "gone").string();
  const auto w = s.WriteRecord("key", "text");
  EXPECT_TRUE(w.Path.empty());
  EXPECT_EQ(w.Error, ENOENT);
  EXPECT_TRUE(contains(w.FailureText, (dir / "gone").string()));
}

// What a killed run left is removed at the next start; what a running program holds
// stays.
TEST_F(ProgramShell, StartRemovesStaleRecordFiles) {
  // One unheld file and one held file, both backdated five minutes; StartUp removes the first and
  // keeps the held one.
  testsupport::writeFile(temp / "vlr1A.tmp", "<html/>");
  platform::THeldTempFile held = platform::createHeldTempFile(temp.string(), "vlrc.");
  ASSERT_GE(held.Fd, 0);
  for (const fs::path& p : {temp / "vlr1A.tmp", fs::path(held.Path)}) {
    fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::minutes(5));
  }
  TProgramShell& s = lexaro();
  ASSERT_TRUE(s.StartUp(prog.string()).Ok);
  EXPECT_FALSE(fs::exists(temp / "vlr1A.tmp"));
  EXPECT_TRUE(fs::exists(held.Path));
  platform::releaseHeldTempFile(held);
}

TEST_F(ProgramShell, SetLoadReportsDictionariesNotOpenAndRefusesAFileThatIsNoSet) {
  fs::create_directories(dir / "dicts");
  testdicts::write(dir / "dicts" / "a.idx", testdicts::simple("a", {"x"}));
  // The set has two entries, one whose file exists and one whose file is missing. Both are added
  // to the list, but only the missing one is reported as not opened.
  testsupport::writeFile(
      prog / "mine.ini",
      "[DICTIONARY]\nDictFile=" + (dir / "dicts" / "a.idx").string() +
          "\nActive=1\n[DICTIONARY]\nDictFile=" + (dir / "dicts" / "gone.idx").string() + "\n");
  // A set file of NUL and control bytes, refused later in this test.
  testsupport::writeFile(prog / "binary.ini", std::string("\0\1\2", 3));
  // A settings file without the set's name: a load records it as "Default".
  testsupport::writeFile(prog / "Lexaro.ini", "[DICT SET]\nDictSetName=Mine\n[KEYLIST]\n");
  TProgramShell& s = lexaro();
  ASSERT_TRUE(s.StartUp(prog.string()).Ok);
  const TProgramShell::TSetLoad load = s.LoadDictSet("mine.ini");
  EXPECT_TRUE(load.Load.Found);
  EXPECT_EQ(load.Load.Opened, 2);
  EXPECT_EQ(load.NotOpened, std::vector<std::string>{(dir / "dicts" / "gone.idx").string()});
  EXPECT_EQ(settings->DictSetFile, "mine.ini");
  EXPECT_EQ(s.Settings().Text(kLexaroDictSetFile.Section, kLexaroDictSetFile.Item), "mine.ini");
  EXPECT_EQ(s.List.Count(), 2);
  // The file's name Mine is replaced because the load stores the struct's kSettingSet rows.
  EXPECT_EQ(s.Settings().Text("DICT SET", "DictSetName"), "Default");

  const TProgramShell::TSetLoad refused = s.LoadDictSet("binary.ini");
  EXPECT_TRUE(refused.NotASet);
  // The refusal changes neither the list nor the struct's set name.
  EXPECT_EQ(s.List.Count(), 2);
  EXPECT_EQ(settings->DictSetFile, "mine.ini");

  s.End();
  const std::string saved = testsupport::readFile(prog / "mine.ini");
  // A dictionary that could not be opened is still written back into the set.
  EXPECT_TRUE(contains(saved, "gone.idx")) << "kept in the set";
}

// A DICT server's dictionary in a set: Lexaro keeps it beside Reader's (usable, never
// handed to Reader); Glancer hands it to Reader, which cannot open it, and lists it as
// not opened. Either way the address is written back as it stands.
TEST_F(ProgramShell, ServerEntriesOfASetAreKeptAsWritten) {
  testdicts::write(prog / "a.idx", testdicts::simple("a", {"x"}));
  const std::string address = "dict://127.0.0.1:2628/wn";
  // The same set is loaded once with remote entries accepted and once with them handed to Reader.
  for (bool accepts : {true, false}) {
    SCOPED_TRACE(accepts ? "taken as a server's" : "handed to Reader");
    testsupport::writeFile(prog / "remote.ini", "[DICTIONARY]\nDictFile=" + address +
                                                    "\nActive=0\n[DICTIONARY]\nDictFile=" +
                                                    (prog / "a.idx").string() + "\nActive=1\n");
    TProgramShell& s = lexaro();
    ASSERT_TRUE(s.StartUp(prog.string()).Ok);
    // AcceptsRemote is set before LoadDictSet, so the load already sees it.
    s.Dicts.AcceptsRemote = accepts;
    const TProgramShell::TSetLoad load = s.LoadDictSet("remote.ini");
    ASSERT_EQ(s.List.Count(), 2);
    const std::vector<TDictListItem> items = s.List.Items();
    EXPECT_EQ(items[0].FileName, address);
    EXPECT_EQ(items[0].Usable, accepts);
    EXPECT_FALSE(items[0].Active);
    EXPECT_TRUE(items[1].Usable);
    EXPECT_EQ(load.NotOpened,
              accepts ? std::vector<std::string>{} : std::vector<std::string>{address});
    if (accepts) {
      EXPECT_EQ(items[0].IconCaption, "wn");
      // Toggling the inactive server entry makes the saved Active 1, and moving the second entry
      // up puts the address after a.idx in the saved file.
      EXPECT_TRUE(s.List.Toggle(items[0].Id)) << "switched without Reader";
      EXPECT_EQ(s.List.Move(items[1].Id, TDictList::TMove::up), 0);
    }
    s.End();
    const std::string saved = testsupport::readFile(prog / "remote.ini");
    // Active is 1 only where the toggle ran, that is, when the entry was accepted.
    EXPECT_TRUE(contains(saved, "DictFile=" + address + "\r\nActive=" + (accepts ? "1" : "0")))
        << saved;
    EXPECT_EQ(saved.find(address) < saved.find("a.idx"), !accepts) << saved;
  }
}

// Moving a dictionary past a server's leaves Reader's order of its own as it was: its
// articles come in the order of the list.
TEST_F(ProgramShell, PassingAServersDictionaryKeepsReadersOrder) {
  testdicts::write(prog / "a.idx", testdicts::simple("a", {"x"}));
  testdicts::write(prog / "b.idx", testdicts::simple("b", {"x"}));
  testsupport::writeFile(prog / "three.ini", "[DICTIONARY]\nDictFile=" + (prog / "a.idx").string() +
                                                 "\n[DICTIONARY]\nDictFile=dict://h/db\n"
                                                 "[DICTIONARY]\nDictFile=" +
                                                 (prog / "b.idx").string() + "\n");
  TProgramShell& s = lexaro();
  ASSERT_TRUE(s.StartUp(prog.string()).Ok);
  s.Dicts.AcceptsRemote = true;
  s.LoadDictSet("three.ini");
  // Wrappers 0 and 2 are the two dictionary files; wrapper 1 is the server's entry.
  const int a = s.Dicts.WrapperAt(0)->Id, b = s.Dicts.WrapperAt(2)->Id;
  auto order = [&] {
    std::vector<int> ids;
    // Both dictionaries hold x, so the result lists their ids in the order Reader uses.
    TResult* r = s.Dicts.Read("x");
    for (TRecordSet* set : r->Items()) ids.push_back(set->DictId);
    s.Dicts.FreeResult(r);
    return ids;
  };
  EXPECT_EQ(order(), (std::vector<int>{a, b}));
  // The first move up passes only the server's entry, so Reader's order of a and b is unchanged.
  s.List.Move(b, TDictList::TMove::up);  // past the server's
  EXPECT_EQ(order(), (std::vector<int>{a, b}));
  s.List.Move(b, TDictList::TMove::up);  // past a
  EXPECT_EQ(order(), (std::vector<int>{b, a}));
  s.List.Move(b, TDictList::TMove::down);
  s.List.Move(b, TDictList::TMove::down);  // past the server's again
  EXPECT_EQ(order(), (std::vector<int>{a, b}));
  // After the moves back down, b is again the third wrapper, as it was when loaded.
  EXPECT_EQ(s.Dicts.WrapperAt(2)->Id, b);
}

// A set file that is no set, named in the settings: refused at the start, and left as
// it is at the end.
TEST_F(ProgramShell, TheEndDoesNotWriteTheSetOverAFileThatIsNoSet) {
  // The explicit length 6 keeps the embedded NULs in the string.
  const std::string binary(
      "\x7f"
      "ELF\0\0",
      6);
  testsupport::writeFile(prog / "binary.ini", binary);
  testsupport::writeFile(prog / "Lexaro.ini", "[DICT SET]\nDictSetFile=binary.ini\n");
  TProgramShell& s = lexaro();
  ASSERT_TRUE(s.StartUp(prog.string()).Ok);
  EXPECT_TRUE(s.LoadDictSet(settings->DictSetFile).NotASet);
  // End answers false because the automatic set save refuses the file, yet the settings file is
  // still written.
  EXPECT_FALSE(s.End());
  EXPECT_EQ(testsupport::readFile(prog / "binary.ini"), binary);
  EXPECT_TRUE(contains(ini(), "LastExit=Success")) << "the settings are written all the same";
}

TEST_F(ProgramShell, GlancerWritesItsOwnFiles) {
  TGlancerSettings g;
  // Set on the struct before StartUp as a run-time default, and expected back in Glancer.ini.
  g.KeyboardLayout = "00000409";
  TTableSettings<TGlancerSettings> p(glancerSettingsTable(), g);
  TProgramShell s(kGlancerShell, p);
  s.Records.Dir = temp.string();
  ASSERT_TRUE(s.StartUp(prog.string()).Ok);
  EXPECT_EQ(g.DictSetFile, "GlancerDicts.ini");
  const auto w = s.WriteRecord("k", "a\nb");
  EXPECT_EQ(testsupport::readFile(w.Path),
            recordpage::page("k", "a\nb", s.WorkDir(), recordpage::TLineEnds::crlf));
  // Changed after the start; it reaches the file because End stores the kSettingSaved rows.
  g.Top = 10;
  s.End();
  const std::string file = testsupport::readFile(prog / "Glancer.ini");
  EXPECT_TRUE(contains(file, "[VIEW]\r\nHideDelay=1200\r\nTop=10\r\n")) << file;
  EXPECT_TRUE(contains(file, "KeyboardLayout=00000409\r\n")) << file;
  EXPECT_TRUE(fs::exists(prog / "GlancerDicts.ini"));
  EXPECT_FALSE(fs::exists(w.Path));
}

}  // namespace
