// Keyscan as a loaded module: handles and the current handle, the names openIndex
// tries and the error codes they leave, the error log written at unload, the
// parameter registry, and a reload that starts from a fresh library.
#include <dlfcn.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "keyscan_client.h"

namespace {

using kstest::keys;
using Strings = std::vector<std::string>;
using Codes = std::vector<int>;

std::string oneKeyIndex(const char* key) {
  idxw::IndexWriter w;
  w.addRecord(key, 1, 0, key);
  return w.build();
}

class KeyscanModule : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.enter();
    from = std::time(nullptr);
  }

  // Unloads Keyscan (which writes its log) and returns the codes in errors.log, newest
  // first, after checking the bytes of every line.
  Codes unloadAndReadLog() {
    EXPECT_EQ(ks->lib.unload(), 0);
    const int64_t to = std::time(nullptr);
    if (!std::filesystem::exists("errors.log")) return {};
    return kstest::logCodes(testsupport::readFile("errors.log"), from, to);
  }

  testsupport::TempDir dir;
  int64_t from = 0;
  std::unique_ptr<kstest::Keyscan> ks = std::make_unique<kstest::Keyscan>();
};

TEST_F(KeyscanModule, HandlesCountUpAndAreNeverReused) {
  testsupport::writeFile("a.idx", oneKeyIndex("alpha"));
  testsupport::writeFile("b.idx", oneKeyIndex("beta"));
  EXPECT_EQ(ks->openIndex("a.idx"), 1);
  EXPECT_EQ(ks->closeIndex(), 1);
  EXPECT_EQ(ks->closeIndex(), 0);  // the current handle still names the closed index
  EXPECT_EQ(ks->readByKey("alpha"), nullptr);
  EXPECT_EQ(ks->openIndex("b.idx"), 2);
  EXPECT_EQ(ks->openIndex("a.idx"), 3);
  EXPECT_EQ(ks->id_closeIndex(2), 1);
  EXPECT_EQ(ks->id_closeIndex(2), 0);
  EXPECT_EQ(ks->openIndex("b.idx"), 4);
  // Handle forms never look at the current handle (4).
  EXPECT_EQ(keys(ks->id_readByKey(3, "alpha")), (Strings{"alpha"}));
  EXPECT_EQ(ks->id_readByKey(3, "beta"), nullptr);
  EXPECT_EQ(keys(ks->readByKey("beta")), (Strings{"beta"}));
  EXPECT_EQ(ks->id_closeIndex(0), 0);
  EXPECT_EQ(ks->id_closeIndex(-3), 0);
  EXPECT_EQ(unloadAndReadLog(), Codes{});
}

TEST_F(KeyscanModule, FailedOpenMakesTheCurrentHandleZero) {
  testsupport::writeFile("a.idx", oneKeyIndex("alpha"));
  idxw::IndexWriter w;
  w.addRecord("full", 2, 0, "x");
  testsupport::writeFile("b.idx", w.build());
  ASSERT_EQ(ks->openIndex("b.idx"), 1);
  EXPECT_EQ(ks->openIndex("missing"), 0);
  // Nothing answers through the current handle until the next successful opening...
  EXPECT_EQ(ks->readByKey("full"), nullptr);
  EXPECT_EQ(ks->queryByPartialKey("f"), nullptr);
  EXPECT_EQ(ks->readByPartialKey("f"), nullptr);
  EXPECT_EQ(ks->queryByPartialKeyLimited("f", 5), nullptr);
  EXPECT_EQ(ks->readByPartialKeyLimited("f", 5), nullptr);
  EXPECT_EQ(ks->addSearchIndex(2), 0);
  EXPECT_EQ(ks->removeSearchIndex(1), 0);
  EXPECT_EQ(ks->isSearchIndex(1), 0);
  EXPECT_EQ(ks->closeIndex(), 0);
  // ...while the open index itself is unchanged and reachable by its handle.
  EXPECT_EQ(ks->id_isSearchIndex(1, 1), 1);
  EXPECT_EQ(ks->id_isSearchIndex(1, 2), 0);
  EXPECT_EQ(ks->id_addSearchIndex(1, 2), 1);
  EXPECT_EQ(keys(ks->id_readByKey(1, "full")), (Strings{"full"}));
  // A failed opening uses no handle.
  EXPECT_EQ(ks->openIndex("a.idx"), 2);
  EXPECT_EQ(keys(ks->readByKey("alpha")), (Strings{"alpha"}));
  // missing, missing.idx: two stream failures, then 28 and 32; newest first.
  EXPECT_EQ(unloadAndReadLog(), (Codes{32, 28, 6, 6}));
}

TEST_F(KeyscanModule, HandleAboveTheLastIssuedIsLoggedOthersAreNot) {
  testsupport::writeFile("a.idx", oneKeyIndex("alpha"));
  ASSERT_EQ(ks->openIndex("a.idx"), 1);
  ASSERT_EQ(ks->openIndex("a.idx"), 2);
  ASSERT_EQ(ks->id_closeIndex(1), 1);
  // Closed, zero and negative handles: nothing, no error.
  EXPECT_EQ(ks->id_readByKey(1, "alpha"), nullptr);
  EXPECT_EQ(ks->id_readByKey(0, "alpha"), nullptr);
  EXPECT_EQ(ks->id_readByKey(-1, "alpha"), nullptr);
  EXPECT_EQ(ks->id_addSearchIndex(1, 2), 0);
  EXPECT_EQ(ks->id_isSearchIndex(-5, 1), 0);
  // One above the last: 25 for each function that names it.
  EXPECT_EQ(ks->id_readByKey(3, "alpha"), nullptr);
  EXPECT_EQ(ks->id_queryByPartialKeyLimited(3, "a", 4), nullptr);
  EXPECT_EQ(ks->id_removeSearchIndex(99, 1), 0);
  EXPECT_EQ(ks->id_closeIndex(3), 0);
  EXPECT_EQ(unloadAndReadLog(), (Codes{25, 25, 25, 25}));
}

// The names openIndex tries and the codes each failure leaves (newest first).
struct OpenCase {
  const char* label;
  bool mapping;
  std::vector<std::pair<std::string, std::string>> files;  // name, content ("" = empty)
  const char* name;
  int handle;
  const char* key;  // found through the handle when opened
  Codes codes;
};

class OpenNames : public KeyscanModule, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenNames, CandidatesAndCodes) {
  const OpenCase& c = GetParam();
  std::filesystem::create_directory("sub");
  for (const auto& [name, content] : c.files) {
    testsupport::writeFile(name, content.empty() ? "" : oneKeyIndex(content.c_str()));
  }
  ks->useMapping(c.mapping);
  ASSERT_EQ(ks->openIndex(c.name), c.handle);
  if (c.handle && c.key) {
    EXPECT_EQ(keys(ks->readByKey(c.key)), Strings{c.key});
  }
  EXPECT_EQ(unloadAndReadLog(), c.codes);
}

INSTANTIATE_TEST_SUITE_P(
    Keyscan, OpenNames,
    ::testing::Values(
        OpenCase{"asGivenStream", false, {{"words", "w"}, {"words.idx", "x"}}, "words", 1, "w", {}},
        OpenCase{"asGivenMapping", true, {{"words", "w"}, {"words.idx", "x"}}, "words", 1, "w", {}},
        OpenCase{"idxAppendedStream", false, {{"words.idx", "w"}}, "words", 1, "w", {6}},
        OpenCase{"idxAppendedMapping", true, {{"words.idx", "w"}}, "words", 1, "w", {7}},
        OpenCase{
            "extensionReplacedStream", false, {{"words.idx", "w"}}, "words.txt", 1, "w", {6, 6}},
        OpenCase{
            "extensionReplacedMapping", true, {{"words.idx", "w"}}, "words.txt", 1, "w", {7, 7}},
        OpenCase{"secondBeforeThird",
                 false,
                 {{"words.txt.idx", "t"}, {"words.idx", "w"}},
                 "words.txt",
                 1,
                 "t",
                 {6}},
        // The last '.' may stand in a folder name: sub.d/words -> sub.idx.
        OpenCase{"dotInFolder", false, {{"sub.idx", "s"}}, "sub.d/words", 1, "s", {6, 6}},
        OpenCase{"relativeFolder", true, {{"sub/w.idx", "w"}}, "sub/w", 1, "w", {7}},
        OpenCase{"missingNoDotStream", false, {}, "missing", 0, "", {32, 28, 6, 6}},
        OpenCase{"missingWithDotStream", false, {}, "missing.txt", 0, "", {32, 28, 6, 6, 6}},
        OpenCase{"missingMapping", true, {}, "missing.txt", 0, "", {32, 28, 7, 7, 7}},
        // An empty file cannot be mapped (8); empty.idx.idx does not exist (7).
        OpenCase{"emptyMapping", true, {{"empty.idx", ""}}, "empty.idx", 0, "", {32, 28, 8, 7, 8}},
        OpenCase{"emptyStream", false, {{"empty.idx", ""}}, "empty.idx", 1, nullptr, {}},
        OpenCase{"emptyName", false, {}, "", 0, "", {32, 28, 6, 6}}),
    [](const ::testing::TestParamInfo<OpenCase>& p) { return std::string(p.param.label); });

TEST_F(KeyscanModule, ReaderParameterNameIsCaseSensitive) {
  testsupport::writeFile("empty.idx", "");
  // Another parameter: the stream reader stays selected and opens the empty file.
  EXPECT_EQ(ks->setInt("keyscan.fileMappingReader", 1), -1);
  EXPECT_EQ(ks->openIndex("empty.idx"), 1);
  EXPECT_EQ(ks->readByKey("a"), nullptr);
  EXPECT_EQ(ks->setInt("Keyscan.fileMappingReader", 1), -1);
  EXPECT_EQ(ks->openIndex("empty.idx"), 0);
  // Read at every opening.
  EXPECT_EQ(ks->setInt("Keyscan.fileMappingReader", 0), -1);
  EXPECT_EQ(ks->openIndex("empty.idx"), 2);
  EXPECT_EQ(unloadAndReadLog(), (Codes{32, 28, 8, 7, 8}));
}

TEST_F(KeyscanModule, EmptyLogLeavesAnExistingFileAlone) {
  testsupport::writeFile("errors.log", "earlier run\n");
  testsupport::writeFile("a.idx", oneKeyIndex("alpha"));
  ASSERT_EQ(ks->openIndex("a.idx"), 1);
  EXPECT_EQ(keys(ks->readByKey("alpha")), (Strings{"alpha"}));
  EXPECT_EQ(ks->lib.unload(), 0);
  EXPECT_EQ(testsupport::readFile("errors.log"), "earlier run\n");
}

TEST_F(KeyscanModule, LogReplacesAnExistingFileWithItsLines) {
  testsupport::writeFile("errors.log",
                         "earlier run\nwith two lines that are longer than the new\n");
  EXPECT_EQ(ks->id_readByKey(1, "a"), nullptr);  // no handle issued yet
  const int64_t to = std::time(nullptr) + 1;
  ASSERT_EQ(ks->lib.unload(), 0);
  const std::string log = testsupport::readFile("errors.log");
  EXPECT_EQ(kstest::logCodes(log, from, to), (Codes{25}));
  const std::string expected =
      "Time: (" + log.substr(7, log.find(')') - 7) + ")\tCode: (25)\tMessage: error\n";
  EXPECT_EQ(log, expected);
}

TEST_F(KeyscanModule, ReloadStartsFromAFreshLibrary) {
  testsupport::writeFile("a.idx", oneKeyIndex("alpha"));
  const auto path = testsupport::binDir() / "Keyscan.so";
  ASSERT_EQ(ks->openIndex("a.idx"), 1);
  ASSERT_EQ(ks->openIndex("a.idx"), 2);
  ks->setInt("Keyscan.fileMappingReader", 1);
  EXPECT_EQ(ks->id_readByKey(7, "alpha"), nullptr);  // error 25
  EXPECT_EQ(unloadAndReadLog(), (Codes{25}));
  // Really gone: not even a no-load open finds it.
  void* still = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  EXPECT_EQ(still, nullptr);
  if (still) dlclose(still);

  std::filesystem::remove("errors.log");
  ks = std::make_unique<kstest::Keyscan>();
  EXPECT_EQ(ks->isParam("Keyscan.fileMappingReader"), false);
  EXPECT_EQ(ks->openIndex("a.idx"), 1);
  EXPECT_EQ(keys(ks->readByKey("alpha")), (Strings{"alpha"}));
  // Nothing recorded in this run: the earlier entry is gone with the old library.
  EXPECT_EQ(unloadAndReadLog(), Codes{});
  EXPECT_FALSE(std::filesystem::exists("errors.log"));
}

TEST_F(KeyscanModule, ParameterRegistry) {
  // Absent.
  EXPECT_EQ(ks->isParam("nothing"), false);
  EXPECT_EQ(ks->getInt("nothing"), 0);
  EXPECT_EQ(ks->getStr("nothing"), nullptr);
  EXPECT_EQ(ks->getParam("nothing"), nullptr);

  // Integers are their four bytes in memory order; strings include their 0.
  EXPECT_EQ(ks->setInt("n", -7), -1);
  EXPECT_EQ(ks->isParam("n"), true);
  EXPECT_EQ(ks->getInt("n"), -7);
  EXPECT_EQ(ks->setStr("s", "12"), -1);
  EXPECT_EQ(ks->getInt("s"), 0x3231);
  EXPECT_STREQ(ks->getStr("s"), "12");
  EXPECT_EQ(ks->setStr("s", "longer text"), -1);
  EXPECT_STREQ(ks->getStr("s"), "longer text");
  EXPECT_EQ(std::memcmp(ks->getParam("s"), "longer text", 12), 0);

  // Any bytes; a second set replaces the first.
  const char raw[] = {'\x01', '\0', '\xFF', 'z', '\x02'};
  EXPECT_EQ(ks->setParam("raw", raw, 5), -1);
  EXPECT_EQ(std::memcmp(ks->getParam("raw"), raw, 5), 0);
  EXPECT_EQ(ks->getInt("raw"), 0x7AFF0001);
  EXPECT_EQ(ks->setParam("raw", "ab", 1), -1);
  EXPECT_EQ(ks->getInt("raw"), 'a');

  // A value handed out stays where it is while other names come and go.
  const char* held = ks->getStr("s");
  for (int i = 0; i < 200; ++i) ks->setInt(("filler" + std::to_string(i)).c_str(), i);
  EXPECT_EQ(ks->getStr("s"), held);
  EXPECT_STREQ(held, "longer text");

  // Names compare byte for byte.
  EXPECT_EQ(ks->isParam("N"), false);
  EXPECT_EQ(ks->getInt("S"), 0);

  // The one handler: its result is the new flag; a name differing in case has none.
  EXPECT_EQ(ks->setInt("Keyscan.caseSensitiveSearch", 1), 1);
  EXPECT_EQ(ks->setInt("Keyscan.caseSensitiveSearch", 0), 0);
  EXPECT_EQ(ks->getInt("Keyscan.caseSensitiveSearch"), 0);
  EXPECT_EQ(ks->setInt("keyscan.casesensitivesearch", 1), -1);
  EXPECT_EQ(ks->setStr("TError.logFile", "Keyscan.log"), -1);
  EXPECT_STREQ(ks->getStr("TError.logFile"), "Keyscan.log");

  // The log still goes to errors.log.
  EXPECT_EQ(ks->id_readByKey(1, "a"), nullptr);
  EXPECT_EQ(unloadAndReadLog(), (Codes{25}));
  EXPECT_FALSE(std::filesystem::exists("Keyscan.log"));
}

}  // namespace
