// The programs' library bindings against the built libraries, loaded by file name
// from the program's directory as the programs load them.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "bindings/glossadll.h"
#include "bindings/readerdll.h"
#include "bindings/treeconfdll.h"
#include "testsupport.h"

namespace {

// Non-zero slot addresses of a binding, in slot order.
std::vector<const void*> readerSlots(const Vellum::TReaderDll& r) {
  // Each entry is a slot cast to const void*, with null entries kept, so countNull gives the
  // number of unbound slots. That is 27 Reader slots plus 7 parameter slots, 34 in all; setHandler
  // is listed in absentReaderSlots instead.
  return {reinterpret_cast<const void*>(r.init),
          reinterpret_cast<const void*>(r.deinit),
          reinterpret_cast<const void*>(r.openDict),
          reinterpret_cast<const void*>(r.closeDict),
          reinterpret_cast<const void*>(r.isActiveDict),
          reinterpret_cast<const void*>(r.activateDict),
          reinterpret_cast<const void*>(r.deactivateDict),
          reinterpret_cast<const void*>(r.getDictPriority),
          reinterpret_cast<const void*>(r.setDictPriority),
          reinterpret_cast<const void*>(r.increaseDictPriority),
          reinterpret_cast<const void*>(r.decreaseDictPriority),
          reinterpret_cast<const void*>(r.addSearchIndex),
          reinterpret_cast<const void*>(r.addSearchIndexAll),
          reinterpret_cast<const void*>(r.removeSearchIndex),
          reinterpret_cast<const void*>(r.removeSearchIndexAll),
          reinterpret_cast<const void*>(r.query),
          reinterpret_cast<const void*>(r.queryLimited),
          reinterpret_cast<const void*>(r.freeRecordSet),
          reinterpret_cast<const void*>(r.read),
          reinterpret_cast<const void*>(r.freeResult),
          reinterpret_cast<const void*>(r.getDictInfo),
          reinterpret_cast<const void*>(r.getDictOptions),
          reinterpret_cast<const void*>(r.getDictStatistics),
          reinterpret_cast<const void*>(r.getIndexCount),
          reinterpret_cast<const void*>(r.getIndexInfo),
          reinterpret_cast<const void*>(r.getSourceCount),
          reinterpret_cast<const void*>(r.getSourceInfo),
          reinterpret_cast<const void*>(r.isParam),
          reinterpret_cast<const void*>(r.getInt),
          reinterpret_cast<const void*>(r.getStr),
          reinterpret_cast<const void*>(r.setInt),
          reinterpret_cast<const void*>(r.setStr),
          reinterpret_cast<const void*>(r.getParam),
          reinterpret_cast<const void*>(r.setParam)};
}

// The five slots that the shipped Reader leaves null, setHandler from TDll among them.
std::vector<const void*> absentReaderSlots(const Vellum::TReaderDll& r) {
  return {reinterpret_cast<const void*>(r.addMetadataSearchIndex),
          reinterpret_cast<const void*>(r.addPrimarySearchIndex),
          reinterpret_cast<const void*>(r.removeMetadataSearchIndex),
          reinterpret_cast<const void*>(r.removePrimarySearchIndex),
          reinterpret_cast<const void*>(r.setHandler)};
}

// The 16 Glossa functions the tests check; freeLangData is not among them, so its binding is never
// checked here.
std::vector<const void*> glossaSlots(const Vellum::TGlossaDll& g) {
  return {reinterpret_cast<const void*>(g.isEmptyStr),
          reinterpret_cast<const void*>(g.isBlank),
          reinterpret_cast<const void*>(g.isEmpty),
          reinterpret_cast<const void*>(g.getLangData),
          reinterpret_cast<const void*>(g.isAlpha),
          reinterpret_cast<const void*>(g.isUpper),
          reinterpret_cast<const void*>(g.isLower),
          reinterpret_cast<const void*>(g.toUpper),
          reinterpret_cast<const void*>(g.invertCase),
          reinterpret_cast<const void*>(g.toLowerStr),
          reinterpret_cast<const void*>(g.toUpperStr),
          reinterpret_cast<const void*>(g.toLower),
          reinterpret_cast<const void*>(g.compareSymbols),
          reinterpret_cast<const void*>(g.indexOf),
          reinterpret_cast<const void*>(g.normalizeKey),
          reinterpret_cast<const void*>(g.normalizeStr)};
}

// All 22 Treeconf slots; the wrapper tests expect each one null or each one bound.
std::vector<const void*> treeconfSlots(const TTreeconfDll& t) {
  return {reinterpret_cast<const void*>(t.tconf_AddIni),
          reinterpret_cast<const void*>(t.tconf_id_GetFileName),
          reinterpret_cast<const void*>(t.tconf_id_LoadFromFile),
          reinterpret_cast<const void*>(t.tconf_id_SaveToFile),
          reinterpret_cast<const void*>(t.tconf_id_Unload),
          reinterpret_cast<const void*>(t.tconf_id_AddSection),
          reinterpret_cast<const void*>(t.tconf_id_DeleteSection),
          reinterpret_cast<const void*>(t.tconf_id_DeleteSectionSub),
          reinterpret_cast<const void*>(t.tconf_id_ItemCount),
          reinterpret_cast<const void*>(t.tconf_id_SectionCount),
          reinterpret_cast<const void*>(t.tconf_id_SectionCountSub),
          reinterpret_cast<const void*>(t.tconf_id_SectionExists),
          reinterpret_cast<const void*>(t.tconf_id_GetInt),
          reinterpret_cast<const void*>(t.tconf_id_GetNameAt),
          reinterpret_cast<const void*>(t.tconf_id_GetStrAt),
          reinterpret_cast<const void*>(t.tconf_id_GetStr),
          reinterpret_cast<const void*>(t.tconf_id_SetInt),
          reinterpret_cast<const void*>(t.tconf_id_SetStr),
          reinterpret_cast<const void*>(t.tconf_id_GetIntSubSection),
          reinterpret_cast<const void*>(t.tconf_id_GetStrSubSection),
          reinterpret_cast<const void*>(t.tconf_id_SetIntSubSection),
          reinterpret_cast<const void*>(t.tconf_id_SetStrSubSection)};
}

// The eight parameter slots from TDll, taken through the base class so every binding can be
// checked the same way.
std::vector<const void*> paramSlots(const Vellum::TDll& d) {
  return {reinterpret_cast<const void*>(d.isParam),  reinterpret_cast<const void*>(d.getInt),
          reinterpret_cast<const void*>(d.getStr),   reinterpret_cast<const void*>(d.setInt),
          reinterpret_cast<const void*>(d.setStr),   reinterpret_cast<const void*>(d.getParam),
          reinterpret_cast<const void*>(d.setParam), reinterpret_cast<const void*>(d.setHandler)};
}

// Zero means every listed slot is bound; the list's length means none is.
int countNull(const std::vector<const void*>& slots) {
  return static_cast<int>(std::count(slots.begin(), slots.end(), nullptr));
}

// RTLD_NOLOAD maps nothing new; it returns a handle only when the file is already mapped. That
// handle raises the reference count, so dlclose undoes it. The name here is the file on disk, such
// as "Reader.so".
bool isMapped(const char* file) {
  void* h = dlopen((testsupport::binDir() / file).c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (h) dlclose(h);
  return h != nullptr;
}

// After a failed load, each binding must hold no module, no Loaded flag and no bound slot.
TEST(Bindings, AMissingLibraryLeavesEverythingEmpty) {
  Vellum::TReaderDll reader;
  TTreeconfDll conf;
  Vellum::TGlossaDll glossa;
  EXPECT_EQ(reader.Close(), 1);  // never loaded
  EXPECT_EQ(reader.Load("NoSuchLibrary.dll"), 0);
  EXPECT_EQ(conf.Load("NoSuchLibrary.dll"), 0);
  EXPECT_EQ(glossa.Load("NoSuchLibrary.dll"), 0);
  // Module is null after the failed load, so BindParamFunctions returns 0 and binds nothing.
  EXPECT_EQ(reader.BindParamFunctions(), 0);
  // Loaded, Module and the parameter slots live in TDll, so one loop checks all three bindings
  // through base pointers.
  for (const Vellum::TDll* d :
       std::initializer_list<const Vellum::TDll*>{&reader, &conf, &glossa}) {
    EXPECT_EQ(d->Loaded, 0);
    EXPECT_EQ(d->Module, nullptr);
    EXPECT_EQ(countNull(paramSlots(*d)), 8);
  }
  EXPECT_EQ(countNull(readerSlots(reader)), 34);
  EXPECT_EQ(countNull(treeconfSlots(conf)), 22);
  EXPECT_EQ(countNull(glossaSlots(glossa)), 16);
}

TEST(Bindings, ReaderBindsItsTableAndLacksFiveNames) {
  Vellum::TReaderDll reader;
  ASSERT_EQ(reader.Load("Reader.dll"), 1);
  EXPECT_EQ(reader.Loaded, 1);
  // FileName is a copy of the name as passed, not the path that was resolved.
  EXPECT_STREQ(reader.FileName, "Reader.dll");
  EXPECT_EQ(countNull(readerSlots(reader)), 0);
  EXPECT_EQ(countNull(absentReaderSlots(reader)), 5);
  // Only shows that the bound getInt can be called; an unknown name must give the same answer both
  // times.
  EXPECT_EQ(reader.getInt("Keyscan.noSuchParameter"), reader.getInt("Keyscan.noSuchParameter"));
}

TEST(Bindings, GlossaBindsItsSixteenNames) {
  Vellum::TGlossaDll glossa;
  EXPECT_EQ(glossa.Loaded, 0);
  ASSERT_EQ(glossa.Load("Glossa.dll"), 1);
  EXPECT_EQ(countNull(glossaSlots(glossa)), 0);
  // isEmptyStr gives 1 for an empty string, and indexOf gives a zero-based index: 'c' in "abc" is
  // 2.
  EXPECT_EQ(glossa.isEmptyStr(""), 1);
  EXPECT_EQ(glossa.indexOf("abc", 'c'), 2);
}

// TDll::Load calls Close first, so loading a second file frees the first library.
TEST(Bindings, ASecondLoadFreesTheFirstLibrary) {
  Vellum::TReaderDll reader;
  ASSERT_EQ(reader.Load("Reader.dll"), 1);
  ASSERT_TRUE(isMapped("Reader.so"));
  ASSERT_EQ(reader.Load("Glossa.dll"), 1);
  // Reader.so is unmapped only because no other reference to it remains in this test.
  EXPECT_FALSE(isMapped("Reader.so"));
  EXPECT_STREQ(reader.FileName, "Glossa.dll");
  // Glossa has none of Reader's names; what its dependencies export does not count
  // (the C library has a "read").
  EXPECT_EQ(countNull(readerSlots(reader)), 34);
  // A successful Load rebinds every slot, so no address from Reader is left behind.
  EXPECT_EQ(reader.read, nullptr);
  EXPECT_EQ(reader.Close(), 1);
  EXPECT_EQ(reader.Loaded, 0);
  // Close frees the name and resets it to null as well as clearing Loaded.
  EXPECT_EQ(reader.FileName, nullptr);
}

// A wrapper never calls a function that is not there: Treeconf's wrappers over a
// library without Treeconf's names, and over slots left behind by a failed reload,
// fail as Treeconf does for a handle that names no tree.
TEST(Bindings, TreeconfWrappersWithoutFunctionsFail) {
  TTreeconfDll conf;
  // The same checks run twice: once with nothing loaded and once with a library that has no
  // Treeconf names.
  auto expectAllFail = [&] {
    EXPECT_EQ(conf.AddIni(), 0);
    EXPECT_EQ(conf.LoadFromFile("x.ini"), 0);
    EXPECT_EQ(conf.SaveToFile("x.ini"), 0);
    EXPECT_EQ(conf.Unload(), 0);
    EXPECT_EQ(conf.AddSection("S"), 0);
    EXPECT_EQ(conf.DeleteSection("S"), 0);
    EXPECT_EQ(conf.SectionCountSub("S"), 0);
    EXPECT_EQ(conf.GetInt("S", "I"), 0);
    EXPECT_EQ(conf.GetStr("S", "I"), nullptr);
    EXPECT_EQ(conf.SetInt("S", "I", 1), 0);
    EXPECT_EQ(conf.SetStr("S", "I", "v"), 0);
    EXPECT_EQ(conf.GetIntSubSection("S", "I", 0), 0);
    EXPECT_EQ(conf.GetStrSubSection("S", "I", 0), nullptr);
    EXPECT_EQ(conf.SetIntSubSection("S", "I", 1, 0), 0);
    EXPECT_EQ(conf.SetStrSubSection("S", "I", "v", 0), 0);
  };
  expectAllFail();  // never loaded
  // Glossa loads, so Loaded is 1, but none of the 22 slots binds; the wrappers fail on the
  // null-slot check alone.
  ASSERT_EQ(conf.Load("Glossa.dll"), 1);
  EXPECT_EQ(countNull(treeconfSlots(conf)), 22);
  expectAllFail();

  TTreeconfDll real;
  ASSERT_EQ(real.Load("Treeconf.dll"), 1);
  EXPECT_EQ(countNull(treeconfSlots(real)), 0);
  // A real tree handle, so the failures below come from the unloaded library and not from a bad
  // handle.
  real.Handle = real.AddIni();
  ASSERT_NE(real.Handle, 0);
  // The failed reload frees the library; its slots stay but must not be called.
  EXPECT_EQ(real.Load("NoSuchLibrary.dll"), 0);
  // The slot still holds its old address; only the Loaded check in Call keeps it from being called
  // into the freed library.
  EXPECT_NE(real.tconf_id_GetStr, nullptr);
  EXPECT_EQ(real.GetStr("S", "I"), nullptr);
  EXPECT_EQ(real.SetStr("S", "I", "v"), 0);
  EXPECT_EQ(real.GetInt("S", "I"), 0);
}

TEST(Bindings, TreeconfHandleSwitchesBetweenTrees) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir / "Settings.ini", "[SYSTEM]\r\nName=settings\r\nCount=7\r\n\r\n");
  testsupport::writeFile(dir / "Dicts.ini", "[SYSTEM]\r\nName=dictionary set\r\n\r\n");

  TTreeconfDll conf;
  ASSERT_EQ(conf.Load("Treeconf.dll"), 1);
  // Each AddIni gives a new non-zero handle; the test needs the two handles to differ.
  int settings = conf.AddIni();
  int set = conf.AddIni();
  ASSERT_NE(settings, 0);
  ASSERT_NE(set, settings);

  // Handle selects the tree that every wrapper call after it works on.
  conf.Handle = settings;
  ASSERT_EQ(conf.LoadFromFile((dir / "Settings.ini").c_str()), 1);
  conf.Handle = set;
  ASSERT_EQ(conf.LoadFromFile((dir / "Dicts.ini").c_str()), 1);

  conf.Handle = settings;
  EXPECT_STREQ(conf.GetStr("SYSTEM", "Name"), "settings");
  EXPECT_EQ(conf.GetInt("SYSTEM", "Count"), 7);
  conf.Handle = set;
  EXPECT_STREQ(conf.GetStr("SYSTEM", "Name"), "dictionary set");
  // The set tree has no Count item; the test pins the value GetInt returns for it.
  EXPECT_EQ(conf.GetInt("SYSTEM", "Count"), 16777215);

  // Writes reach only the selected tree.
  EXPECT_EQ(conf.AddSection("DICTIONARY"), 0);
  // Index 0 picks the first DICTIONARY subsection of the selected tree; a non-zero result means
  // the write was made.
  EXPECT_NE(conf.SetStrSubSection("DICTIONARY", "DictFile", "a.idx", 0), 0);
  EXPECT_EQ(conf.SectionCountSub("DICTIONARY"), 1);
  conf.Handle = settings;
  // The settings tree was not selected during the write, so it has no DICTIONARY subsection.
  EXPECT_EQ(conf.SectionCountSub("DICTIONARY"), 0);
  EXPECT_EQ(conf.GetStrSubSection("DICTIONARY", "DictFile", 0), nullptr);
  conf.Handle = set;
  EXPECT_STREQ(conf.GetStrSubSection("DICTIONARY", "DictFile", 0), "a.idx");
}

}  // namespace
