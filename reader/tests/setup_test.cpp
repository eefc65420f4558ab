// Loading Reader, its exports and parameters, init with good and bad index
// libraries, a second init, and deinit.
#include <dlfcn.h>
#include <elf.h>

#include <cstring>
#include <set>
#include <sstream>

#include "reader_api.h"

namespace readertest {
namespace {

using testsupport::TempDir;

// Members are destroyed in reverse order, so api, and with it Reader.so, goes before TempDir
// restores the old directory and removes the folder; anything written on unload lands in the
// temporary folder.
class ReaderSetup : public ::testing::Test {
 protected:
  void SetUp() override { dir.enter(); }
  TempDir dir;  // the index library writes its error log into the current directory
  ReaderApi api;
};

// For example, fake("FakeKeyscan") gives FAKE_KEYSCAN_DIR followed by /FakeKeyscan.so.
std::string fake(const std::string& name) {
  return std::string(FAKE_KEYSCAN_DIR) + "/" + name + ".so";
}

// The names a shared object defines in its dynamic symbol table, read from the file.
std::set<std::string> definedDynamicSymbols(const std::filesystem::path& path) {
  const std::string file = testsupport::readFile(path);
  std::set<std::string> names;
  Elf64_Ehdr eh;
  // A file shorter than an ELF header yields no names instead of being read past its end.
  if (file.size() < sizeof eh) return names;
  std::memcpy(&eh, file.data(), sizeof eh);
  // Reads section header i; a header outside the file comes back all zero, whose type is SHT_NULL,
  // so it is skipped.
  auto section = [&](size_t i) {
    Elf64_Shdr sh{};
    const size_t off = eh.e_shoff + i * sizeof sh;
    if (off <= file.size() && sizeof sh <= file.size() - off)
      std::memcpy(&sh, file.data() + off, sizeof sh);
    return sh;
  };
  for (size_t i = 0; i < eh.e_shnum; ++i) {
    const Elf64_Shdr sym = section(i);
    // Only the dynamic symbol table counts, and its sh_link gives the section that holds the
    // symbol names.
    if (sym.sh_type != SHT_DYNSYM) continue;
    const Elf64_Shdr str = section(sym.sh_link);
    // Steps through fixed-size Elf64_Sym entries; the bound stops before any partial entry at the
    // end of the section.
    for (size_t off = sym.sh_offset; off + sizeof(Elf64_Sym) <= sym.sh_offset + sym.sh_size;
         off += sizeof(Elf64_Sym)) {
      Elf64_Sym s;
      std::memcpy(&s, file.data() + off, sizeof s);
      // Undefined symbols are imports rather than definitions, and a name offset of 0 means the
      // symbol has no name, so both are left out.
      if (s.st_shndx == SHN_UNDEF || s.st_name == 0) continue;
      // st_name is a byte offset into the string section, where each name is 0-terminated.
      names.insert(file.data() + str.sh_offset + s.st_name);
    }
  }
  return names;
}

// Comparing whole sets fails both when an export is missing and when any extra symbol is defined.
TEST_F(ReaderSetup, ExportsExactlyTheInterface) {
  const std::set<std::string> expected = {"init",
                                          "deinit",
                                          "openDict",
                                          "closeDict",
                                          "isActiveDict",
                                          "activateDict",
                                          "deactivateDict",
                                          "getDictPriority",
                                          "setDictPriority",
                                          "increaseDictPriority",
                                          "decreaseDictPriority",
                                          "query",
                                          "queryLimited",
                                          "freeRecordSet",
                                          "read",
                                          "freeResult",
                                          "getDictInfo",
                                          "getDictOptions",
                                          "getDictStatistics",
                                          "getIndexCount",
                                          "getIndexInfo",
                                          "getSourceCount",
                                          "getSourceInfo",
                                          "addSearchIndex",
                                          "addSearchIndexAll",
                                          "removeSearchIndex",
                                          "removeSearchIndexAll",
                                          "isParam",
                                          "getInt",
                                          "getStr",
                                          "getParam",
                                          "setInt",
                                          "setStr",
                                          "setParam"};
  // A duplicate name in the initializer would shrink the set below 34 and could hide a missing
  // export.
  ASSERT_EQ(expected.size(), 34u);
  EXPECT_EQ(definedDynamicSymbols(testsupport::binDir() / "Reader.so"), expected);
  // A client looking these up finds nothing.
  for (const char* name : {"addMetadataSearchIndex", "addPrimarySearchIndex",
                           "removeMetadataSearchIndex", "removePrimarySearchIndex"})
    EXPECT_EQ(api.lib.symbol(name), nullptr) << name;
}

// Reader keeps its own parameter store: an unknown name reads as false, 0 or null, and each setter
// returns -1 yet still stores the value, which later reads return.
TEST_F(ReaderSetup, ParameterRegistryHasNoHandlers) {
  EXPECT_FALSE(api.isParam("Reader.x"));
  EXPECT_EQ(api.getInt("Reader.x"), 0);
  EXPECT_EQ(api.getStr("Reader.x"), nullptr);
  EXPECT_EQ(api.getParam("Reader.x"), nullptr);
  EXPECT_EQ(api.setInt("Reader.x", 42), -1);
  EXPECT_TRUE(api.isParam("Reader.x"));
  EXPECT_EQ(api.getInt("Reader.x"), 42);
  EXPECT_EQ(api.setStr("Reader.s", "12"), -1);
  // The expected value takes the two characters as the low bytes: 49 + 50 * 256 = 12849.
  EXPECT_EQ(api.getInt("Reader.s"), '1' | ('2' << 8));
  EXPECT_STREQ(api.getStr("Reader.s"), "12");
  const char bytes[3] = {'a', 0, 'b'};
  // setParam takes an explicit length, so the embedded 0 and the b after it are stored as well.
  EXPECT_EQ(api.setParam("Reader.p", bytes, 3), -1);
  EXPECT_EQ(std::memcmp(api.getParam("Reader.p"), bytes, 3), 0);
  // Case-sensitive names; the index library's parameters are not Reader's.
  EXPECT_FALSE(api.isParam("reader.x"));
  // A name of the index library's form still returns -1, as any name set in Reader's store does.
  EXPECT_EQ(api.setInt("Keyscan.caseSensitiveSearch", 1), -1);
}

// Before init there is no index library, so each call reports 0 or null, and deinit reports 0
// because nothing was loaded.
TEST_F(ReaderSetup, WithoutInitNothingOpensAndNothingIsFound) {
  writeDict(dir / "a.idx", {{"dom"}});
  EXPECT_EQ(api.openDict((dir / "a.idx").c_str()), 0);
  EXPECT_EQ(api.query("d"), nullptr);
  EXPECT_EQ(api.queryLimited("d", 5), nullptr);
  EXPECT_EQ(api.read("dom"), nullptr);
  EXPECT_EQ(api.closeDict(1), 0);
  EXPECT_EQ(api.addSearchIndexAll(2), 0);
  EXPECT_EQ(api.deinit(), 0);
}

TEST_F(ReaderSetup, InitWithTheIndexLibrarySetsItsThreeParametersInOrder) {
  // FakeKeyscan records each parameter call it receives in a text log, which its fakeCalls export
  // returns.
  ASSERT_EQ(api.init(fake("FakeKeyscan").c_str()), 1);
  // RTLD_NOLOAD returns a handle only when the library is already in the process, so loaded()
  // shows that Reader still holds it.
  testsupport::Library same(fake("FakeKeyscan"), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_TRUE(same.loaded()) << "Reader should hold the library";
  auto calls = same.fn<const char* (*)()>("fakeCalls");
  EXPECT_STREQ(calls(),
               "setInt Keyscan.fileMappingReader 1\n"
               "setStr TError.logFile Keyscan.log\n"
               "setInt Keyscan.caseSensitiveSearch 0\n");
}

TEST_F(ReaderSetup, InitFailsForAMissingLibraryAndKeepsNoBinding) {
  EXPECT_EQ(api.init((dir / "NoSuchKeyscan.so").c_str()), 0);
  EXPECT_EQ(api.init(nullptr), 0);
  EXPECT_EQ(api.init(""), 0);
  EXPECT_EQ(api.deinit(), 0) << "a failed init leaves no binding to unload";
}

TEST_F(ReaderSetup, InitFailsWhenAnyRequiredFunctionIsMissing) {
  // REQUIRED_KEYSCAN is a comma-separated list of names, and for each name a fake library exists
  // that is built without that one export.
  std::stringstream names(REQUIRED_KEYSCAN);
  std::string name;
  int cases = 0;
  while (std::getline(names, name, ',')) {
    SCOPED_TRACE(name);
    const std::string path = fake("FakeKeyscan_no_" + name);
    {
      // The probe lives in its own scope so that its dlclose runs before the NOLOAD check below;
      // otherwise the test's own handle would keep the library loaded.
      testsupport::Library probe(path);
      ASSERT_TRUE(probe.loaded()) << probe.error();
      EXPECT_EQ(probe.symbol(name.c_str()), nullptr);
    }
    EXPECT_EQ(api.init(path.c_str()), 0);
    writeDict(dir / "a.idx", {{"dom"}});
    EXPECT_EQ(api.openDict((dir / "a.idx").c_str()), 0);
    EXPECT_EQ(api.deinit(), 0);
    // Nothing keeps the rejected library loaded.
    testsupport::Library after(path, RTLD_NOW | RTLD_NOLOAD);
    EXPECT_FALSE(after.loaded());
    ++cases;
  }
  // The count catches an empty or shortened name list, which would otherwise pass with no cases at
  // all.
  EXPECT_EQ(cases, 16);
}

TEST_F(ReaderSetup, InitAcceptsALibraryLackingOnlyFunctionsReaderNeverCalls) {
  EXPECT_EQ(api.init(fake("FakeKeyscanOptional").c_str()), 1);
  writeDict(dir / "a.idx", {{"dom"}});
  EXPECT_EQ(api.openDict((dir / "a.idx").c_str()), 1);
  EXPECT_EQ(api.deinit(), 1);
}

TEST_F(ReaderSetup, InitFindsTheLibraryByItsProgramName) {
  // "Keyscan.dll" maps to Keyscan.so, found on the loader's search path.
  EXPECT_EQ(api.init("Keyscan.dll"), 1);
  EXPECT_EQ(api.deinit(), 1);
}

TEST_F(ReaderSetup, DeinitClosesEverythingAndReaderStartsOver) {
  writeDict(dir / "a.idx", {{"dom"}}, {{"INFO.DictionaryName", "A"}});
  ASSERT_EQ(api.init(keyscanPath().c_str()), 1);
  ASSERT_EQ(api.openDict((dir / "a.idx").c_str()), 1);
  // The same file can be opened twice, and each open gets the next id.
  ASSERT_EQ(api.openDict((dir / "a.idx").c_str()), 2);
  EXPECT_EQ(api.deinit(), 1);
  // The second deinit finds nothing loaded and returns 0.
  EXPECT_EQ(api.deinit(), 0);
  EXPECT_EQ(api.getDictInfo(1), nullptr);
  EXPECT_EQ(api.getDictPriority(2), -1);
  EXPECT_EQ(api.query("d"), nullptr);
  // After deinit, Reader is back in its state before init, so an open fails again.
  EXPECT_EQ(api.openDict((dir / "a.idx").c_str()), 0);

  // A new instance of the index library issues handles from 1 again. The list
  // started empty, but the open without a library above left a closed entry.
  ASSERT_EQ(api.init(keyscanPath().c_str()), 1);
  const int id = api.openDict((dir / "a.idx").c_str());
  EXPECT_EQ(id, 1);
  EXPECT_EQ(api.getDictPriority(id), 1);
}

// Reader.so is unloaded directly, with no deinit, and that alone must close the open index and
// unload the index library.
TEST_F(ReaderSetup, UnloadingReaderClosesItsIndexesAndUnloadsTheIndexLibrary) {
  writeDict(dir / "a.idx", {{"dom"}});
  testsupport::writeFile(dir / "broken.idx", "");
  ASSERT_EQ(api.init(keyscanPath().c_str()), 1);
  ASSERT_EQ(api.openDict((dir / "a.idx").c_str()), 1);
  // An empty file fails to open, which gives the index library an error to write into errors.log.
  ASSERT_EQ(api.openDict((dir / "broken.idx").c_str()), 0);
  // dlclose returns 0 on success, and Reader's own cleanup runs during this call.
  ASSERT_EQ(api.lib.unload(), 0);
  testsupport::Library keyscan(keyscanPath(), RTLD_NOW | RTLD_NOLOAD);
  EXPECT_FALSE(keyscan.loaded());
  // The index library wrote the errors of the failed opening when it was unloaded.
  EXPECT_NE(testsupport::readFile(dir / "errors.log").find("Code: (32)"), std::string::npos);
}

TEST_F(ReaderSetup, SecondInitClosesTheOldDictionariesSoNoOldIdReachesANewIndex) {
  writeDict(dir / "old.idx", {{"dom", 1, 0, "old"}}, {{"INFO.DictionaryName", "Old"}});
  writeDict(dir / "new.idx", {{"dom", 1, 0, "new"}}, {{"INFO.DictionaryName", "New"}});
  ASSERT_EQ(api.init(keyscanPath().c_str()), 1);
  ASSERT_EQ(api.openDict((dir / "old.idx").c_str()), 1);
  ASSERT_EQ(api.openDict((dir / "old.idx").c_str()), 2);
  // This table is kept across the second init to show that it is not freed together with the old
  // dictionaries.
  const NameValueTable* oldInfo = api.getDictInfo(1);
  ASSERT_NE(oldInfo, nullptr);

  // init on a Reader that is already initialised closes every open dictionary before it loads the
  // library again.
  ASSERT_EQ(api.init(keyscanPath().c_str()), 1);
  for (int oldId : {1, 2}) {
    SCOPED_TRACE(oldId);
    EXPECT_EQ(api.getDictInfo(oldId), nullptr);
    // An unknown id gets -1 from isActiveDict and getDictPriority but 0 from closeDict.
    EXPECT_EQ(api.isActiveDict(oldId), -1);
    EXPECT_EQ(api.getDictPriority(oldId), -1);
    EXPECT_EQ(api.closeDict(oldId), 0);
  }
  EXPECT_EQ(api.query("d"), nullptr);
  // The old info table stays readable until deinit.
  EXPECT_STREQ(oldInfo->values[0], "Old");

  // The new instance issues 1 again; that id now names only the new dictionary,
  // which comes after the two closed entries.
  ASSERT_EQ(api.openDict((dir / "new.idx").c_str()), 1);
  EXPECT_EQ(api.getDictPriority(1), 2);
  EXPECT_STREQ(api.getDictInfo(1)->values[0], "New");
  // Only the new dictionary is open, so a single set whose text is "new" shows that id 1 does not
  // reach the old index.
  ReadResult* result = api.read("dom");
  auto sets = walkResult(result, "dom");
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0].dictionary, 1);
  EXPECT_EQ(sets[0].groups[0][0].text, "new");
  // freeResult returns 1 when it frees a result.
  EXPECT_EQ(api.freeResult(result), 1);

  // A failed second init leaves no usable library and no open dictionary either.
  EXPECT_EQ(api.init((dir / "missing.so").c_str()), 0);
  EXPECT_EQ(api.getDictInfo(1), nullptr);
  EXPECT_EQ(api.read("dom"), nullptr);
  EXPECT_EQ(api.deinit(), 0);
}

}  // namespace
}  // namespace readertest
