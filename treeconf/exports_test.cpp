// The two families of exports: trees by handle, the current tree, and what calls
// without a tree do.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "treeconf/test_api.h"

namespace treeconf_test {
namespace {

// One call of every export but tconf_AddIni, as an integer (pointers: null or not).
using Call = std::function<intptr_t()>;

// Builds one named closure for each current-tree export except tconf_AddIni. The fixed arguments
// are section "S", item "k", text "v", number 5, data "v" with size 2 (the byte and its NUL), and
// index 0. The list order is the same as in handleCalls, so the two lists can be paired by
// position.
std::vector<std::pair<const char*, Call>> currentTreeCalls(const Api& a, const char* path) {
  // Pointer results become integers, so that one Call type fits all 45 exports. Callers then
  // compare only null against non-null, because two trees never hand out the same address.
  auto p = [](const void* ptr) { return reinterpret_cast<intptr_t>(ptr); };
  // [=, &a] copies path and p into each closure but holds a by reference. The returned calls are
  // therefore only usable while the Api and the buffer behind path are alive.
  return {
      {"LoadFromFile", [=, &a] { return a.tconf_LoadFromFile(path); }},
      {"SaveToFile", [=, &a] { return a.tconf_SaveToFile(path); }},
      {"Unload", [=, &a] { return a.tconf_Unload(); }},
      {"GetFileName", [=, &a] { return p(a.tconf_GetFileName()); }},
      {"SectionExists", [=, &a] { return a.tconf_SectionExists("S"); }},
      {"SectionExistsSub", [=, &a] { return a.tconf_SectionExistsSub("S", 0); }},
      {"ItemExists", [=, &a] { return a.tconf_ItemExists("S", "k"); }},
      {"ItemExistsSub", [=, &a] { return a.tconf_ItemExistsSub("S", "k", 0); }},
      {"ItemExistsSubItem", [=, &a] { return a.tconf_ItemExistsSubItem("S", "k", 0); }},
      {"SectionCount", [=, &a] { return a.tconf_SectionCount(); }},
      {"SectionCountSub", [=, &a] { return a.tconf_SectionCountSub("S"); }},
      {"ItemCount", [=, &a] { return a.tconf_ItemCount("S"); }},
      {"ItemCountSub", [=, &a] { return a.tconf_ItemCountSub("S", "k"); }},
      {"AddSection", [=, &a] { return a.tconf_AddSection("S"); }},
      {"AddData", [=, &a] { return a.tconf_AddData("S", "k", "v", 2); }},
      {"AddStr", [=, &a] { return a.tconf_AddStr("S", "k", "v"); }},
      {"AddInt", [=, &a] { return a.tconf_AddInt("S", "k", 5); }},
      {"DeleteSection", [=, &a] { return a.tconf_DeleteSection("S"); }},
      {"DeleteSectionSub", [=, &a] { return a.tconf_DeleteSectionSub("S", 0); }},
      {"DeleteItem", [=, &a] { return a.tconf_DeleteItem("S", "k"); }},
      {"DeleteItemSubSection", [=, &a] { return a.tconf_DeleteItemSubSection("S", "k", 0); }},
      {"DeleteItemSubItem", [=, &a] { return a.tconf_DeleteItemSubItem("S", "k", 0); }},
      {"GetInt", [=, &a] { return a.tconf_GetInt("S", "k"); }},
      {"GetIntSubSection", [=, &a] { return a.tconf_GetIntSubSection("S", "k", 0); }},
      {"GetIntSubItem", [=, &a] { return a.tconf_GetIntSubItem("S", "k", 0); }},
      {"GetStr", [=, &a] { return p(a.tconf_GetStr("S", "k")); }},
      {"GetStrSubSection", [=, &a] { return p(a.tconf_GetStrSubSection("S", "k", 0)); }},
      {"GetStrSubItem", [=, &a] { return p(a.tconf_GetStrSubItem("S", "k", 0)); }},
      {"GetNameAt", [=, &a] { return p(a.tconf_GetNameAt("S", 0)); }},
      {"GetStrAt", [=, &a] { return p(a.tconf_GetStrAt("S", 0)); }},
      {"GetDataSize", [=, &a] { return a.tconf_GetDataSize("S", "k"); }},
      {"GetDataSizeSubSection", [=, &a] { return a.tconf_GetDataSizeSubSection("S", "k", 0); }},
      {"GetDataSizeSubItem", [=, &a] { return a.tconf_GetDataSizeSubItem("S", "k", 0); }},
      {"GetData", [=, &a] { return p(a.tconf_GetData("S", "k")); }},
      {"GetDataSubSection", [=, &a] { return p(a.tconf_GetDataSubSection("S", "k", 0)); }},
      {"GetDataSubItem", [=, &a] { return p(a.tconf_GetDataSubItem("S", "k", 0)); }},
      {"SetStr", [=, &a] { return a.tconf_SetStr("S", "k", "v"); }},
      {"SetStrSubSection", [=, &a] { return a.tconf_SetStrSubSection("S", "k", "v", 0); }},
      {"SetStrSubItem", [=, &a] { return a.tconf_SetStrSubItem("S", "k", "v", 0); }},
      {"SetInt", [=, &a] { return a.tconf_SetInt("S", "k", 5); }},
      {"SetIntSubSection", [=, &a] { return a.tconf_SetIntSubSection("S", "k", 5, 0); }},
      {"SetIntSubItem", [=, &a] { return a.tconf_SetIntSubItem("S", "k", 5, 0); }},
      {"SetData", [=, &a] { return a.tconf_SetData("S", "k", "v", 2); }},
      {"SetDataSubSection", [=, &a] { return a.tconf_SetDataSubSection("S", "k", "v", 2, 0); }},
      {"SetDataSubItem", [=, &a] { return a.tconf_SetDataSubItem("S", "k", "v", 2, 0); }},
  };
}

// Mirrors currentTreeCalls entry for entry, with the handle h copied into every closure as the
// first argument. A different h yields the same names in the same order, which BothFamiliesAgree
// relies on.
std::vector<std::pair<const char*, Call>> handleCalls(const Api& a, int h, const char* path) {
  auto p = [](const void* ptr) { return reinterpret_cast<intptr_t>(ptr); };
  return {
      {"LoadFromFile", [=, &a] { return a.tconf_id_LoadFromFile(h, path); }},
      {"SaveToFile", [=, &a] { return a.tconf_id_SaveToFile(h, path); }},
      {"Unload", [=, &a] { return a.tconf_id_Unload(h); }},
      {"GetFileName", [=, &a] { return p(a.tconf_id_GetFileName(h)); }},
      {"SectionExists", [=, &a] { return a.tconf_id_SectionExists(h, "S"); }},
      {"SectionExistsSub", [=, &a] { return a.tconf_id_SectionExistsSub(h, "S", 0); }},
      {"ItemExists", [=, &a] { return a.tconf_id_ItemExists(h, "S", "k"); }},
      {"ItemExistsSub", [=, &a] { return a.tconf_id_ItemExistsSub(h, "S", "k", 0); }},
      {"ItemExistsSubItem", [=, &a] { return a.tconf_id_ItemExistsSubItem(h, "S", "k", 0); }},
      {"SectionCount", [=, &a] { return a.tconf_id_SectionCount(h); }},
      {"SectionCountSub", [=, &a] { return a.tconf_id_SectionCountSub(h, "S"); }},
      {"ItemCount", [=, &a] { return a.tconf_id_ItemCount(h, "S"); }},
      {"ItemCountSub", [=, &a] { return a.tconf_id_ItemCountSub(h, "S", "k"); }},
      {"AddSection", [=, &a] { return a.tconf_id_AddSection(h, "S"); }},
      {"AddData", [=, &a] { return a.tconf_id_AddData(h, "S", "k", "v", 2); }},
      {"AddStr", [=, &a] { return a.tconf_id_AddStr(h, "S", "k", "v"); }},
      {"AddInt", [=, &a] { return a.tconf_id_AddInt(h, "S", "k", 5); }},
      {"DeleteSection", [=, &a] { return a.tconf_id_DeleteSection(h, "S"); }},
      {"DeleteSectionSub", [=, &a] { return a.tconf_id_DeleteSectionSub(h, "S", 0); }},
      {"DeleteItem", [=, &a] { return a.tconf_id_DeleteItem(h, "S", "k"); }},
      {"DeleteItemSubSection", [=, &a] { return a.tconf_id_DeleteItemSubSection(h, "S", "k", 0); }},
      {"DeleteItemSubItem", [=, &a] { return a.tconf_id_DeleteItemSubItem(h, "S", "k", 0); }},
      {"GetInt", [=, &a] { return a.tconf_id_GetInt(h, "S", "k"); }},
      {"GetIntSubSection", [=, &a] { return a.tconf_id_GetIntSubSection(h, "S", "k", 0); }},
      {"GetIntSubItem", [=, &a] { return a.tconf_id_GetIntSubItem(h, "S", "k", 0); }},
      {"GetStr", [=, &a] { return p(a.tconf_id_GetStr(h, "S", "k")); }},
      {"GetStrSubSection", [=, &a] { return p(a.tconf_id_GetStrSubSection(h, "S", "k", 0)); }},
      {"GetStrSubItem", [=, &a] { return p(a.tconf_id_GetStrSubItem(h, "S", "k", 0)); }},
      {"GetNameAt", [=, &a] { return p(a.tconf_id_GetNameAt(h, "S", 0)); }},
      {"GetStrAt", [=, &a] { return p(a.tconf_id_GetStrAt(h, "S", 0)); }},
      {"GetDataSize", [=, &a] { return a.tconf_id_GetDataSize(h, "S", "k"); }},
      {"GetDataSizeSubSection",
       [=, &a] { return a.tconf_id_GetDataSizeSubSection(h, "S", "k", 0); }},
      {"GetDataSizeSubItem", [=, &a] { return a.tconf_id_GetDataSizeSubItem(h, "S", "k", 0); }},
      {"GetData", [=, &a] { return p(a.tconf_id_GetData(h, "S", "k")); }},
      {"GetDataSubSection", [=, &a] { return p(a.tconf_id_GetDataSubSection(h, "S", "k", 0)); }},
      {"GetDataSubItem", [=, &a] { return p(a.tconf_id_GetDataSubItem(h, "S", "k", 0)); }},
      {"SetStr", [=, &a] { return a.tconf_id_SetStr(h, "S", "k", "v"); }},
      {"SetStrSubSection", [=, &a] { return a.tconf_id_SetStrSubSection(h, "S", "k", "v", 0); }},
      {"SetStrSubItem", [=, &a] { return a.tconf_id_SetStrSubItem(h, "S", "k", "v", 0); }},
      {"SetInt", [=, &a] { return a.tconf_id_SetInt(h, "S", "k", 5); }},
      {"SetIntSubSection", [=, &a] { return a.tconf_id_SetIntSubSection(h, "S", "k", 5, 0); }},
      {"SetIntSubItem", [=, &a] { return a.tconf_id_SetIntSubItem(h, "S", "k", 5, 0); }},
      {"SetData", [=, &a] { return a.tconf_id_SetData(h, "S", "k", "v", 2); }},
      {"SetDataSubSection",
       [=, &a] { return a.tconf_id_SetDataSubSection(h, "S", "k", "v", 2, 0); }},
      {"SetDataSubItem", [=, &a] { return a.tconf_id_SetDataSubItem(h, "S", "k", "v", 2, 0); }},
  };
}

// A settings file every call can use: section S with item k.
std::string existingFile(const testsupport::TempDir& dir) {
  // The file holds one section S with one item k, written with CR LF line ends. This makes
  // LoadFromFile succeed and gives the Get, Exists and Count calls something to find after a load.
  std::string path = (dir / "some.ini").string();
  testsupport::writeFile(path, "[S]\r\nk=1\r\n");
  return path;
}

// No tconf_AddIni has run, so there is no current tree. Every export of that family must return 0
// or null, and none may create a tree as a side effect.
TEST(TreeconfExports, CurrentTreeCallsDoNothingBeforeAddIni) {
  Api api;
  ASSERT_TRUE(api.lib.loaded()) << api.lib.error();
  testsupport::TempDir dir;
  std::string path = existingFile(dir);
  // Snapshot of the file's bytes. LoadFromFile and SaveToFile both get this path, so any write
  // through a missing tree would show up as a difference at the later check.
  const std::string before = testsupport::readFile(path);
  for (const auto& [name, call] : currentTreeCalls(api, path.c_str())) {
    EXPECT_EQ(call(), 0) << name;
  }
  // Byte-for-byte equality proves that SaveToFile without a tree left the file alone.
  EXPECT_EQ(testsupport::readFile(path), before);
  // The first tree gets handle 1 and starts empty.
  EXPECT_EQ(api.tconf_AddIni(), 1);
  // Zero sections proves that none of the earlier Add or Set calls had been queued for the first
  // tree.
  EXPECT_EQ(api.tconf_SectionCount(), 0);
}

// Trees 1 and 2 exist. Every handle tried here must find nothing, even when LoadFromFile is given
// a readable file.
TEST(TreeconfExports, UnknownHandlesFindNothing) {
  Api api;
  ASSERT_TRUE(api.lib.loaded()) << api.lib.error();
  testsupport::TempDir dir;
  std::string path = existingFile(dir);
  ASSERT_EQ(api.tconf_AddIni(), 1);
  ASSERT_EQ(api.tconf_AddIni(), 2);
  // Each valid tree gets k = "kept" first. A call with a bad handle that reached tree 1 or 2 would
  // then change the counts or the value checked at the end.
  for (int h : {1, 2}) ASSERT_EQ(api.tconf_id_SetStr(h, "S", "k", "kept"), 1);
  // Covers zero, a negative value, the next handle not yet given out (3), a large positive value
  // and the smallest int.
  for (int h : {0, -1, 3, 16777215, INT32_MIN}) {
    for (const auto& [name, call] : handleCalls(api, h, path.c_str())) {
      EXPECT_EQ(call(), 0) << name << " with handle " << h;
    }
  }
  // GetInt of an unknown handle is 0, not the missing-item value.
  EXPECT_EQ(api.tconf_id_GetInt(3, "S", "nothing"), 0);
  // A known tree missing the item returns the library's missing-item value, not 0. That is why the
  // 0 on the line above shows the handle check came first.
  EXPECT_EQ(api.tconf_id_GetInt(1, "S", "nothing"), 16777215);
  for (int h : {1, 2}) {
    // One section means no AddSection through a bad handle added a second occurrence of S to a
    // real tree.
    EXPECT_EQ(api.tconf_id_SectionCount(h), 1);
    // One occurrence of k means none of AddStr, AddData or AddInt reached this tree. Each of those
    // would have appended another k.
    EXPECT_EQ(api.tconf_id_ItemCountSub(h, "S", "k"), 1);
    // The value survives every Set and Delete call made with the bad handles.
    EXPECT_STREQ(api.tconf_id_GetStr(h, "S", "k"), "kept");
  }
}

// Each tconf_AddIni makes its new tree the current one. Earlier trees can then only be reached
// through their handles.
TEST(TreeconfExports, CurrentTreeIsTheLastCreated) {
  Api api;
  ASSERT_TRUE(api.lib.loaded()) << api.lib.error();
  EXPECT_EQ(api.tconf_AddIni(), 1);
  EXPECT_EQ(api.tconf_SetStr("S", "k", "one"), 1);
  EXPECT_EQ(api.tconf_AddIni(), 2);
  // Tree 2 has just been created and starts empty, so the value written to tree 1 is not visible
  // through the current-tree family.
  EXPECT_EQ(api.tconf_GetStr("S", "k"), nullptr);
  EXPECT_EQ(api.tconf_SetStr("S", "k", "two"), 1);
  EXPECT_STREQ(api.tconf_GetStr("S", "k"), "two");
  // Switching the current tree does not touch tree 1's contents.
  EXPECT_STREQ(api.tconf_id_GetStr(1, "S", "k"), "one");
  EXPECT_STREQ(api.tconf_id_GetStr(2, "S", "k"), "two");
  // Handle 3 has not been given out yet, so it finds nothing.
  EXPECT_EQ(api.tconf_id_GetStr(3, "S", "k"), nullptr);
  // Creating tree 3 moves the current tree again. Its zero section count shows that tree 2's S did
  // not carry over.
  EXPECT_EQ(api.tconf_AddIni(), 3);
  EXPECT_EQ(api.tconf_SectionCount(), 0);
}

// Every export of the current-tree family does what its handle twin does: the same
// calls on two fresh trees give the same results and the same tree.
TEST(TreeconfExports, BothFamiliesAgree) {
  Api api;
  ASSERT_TRUE(api.lib.loaded()) << api.lib.error();
  testsupport::TempDir dir;
  std::string path = existingFile(dir);
  // This is handle 1, the tree used through the handle family. The next tconf_AddIni makes tree 2
  // current.
  int first = api.tconf_AddIni();
  ASSERT_EQ(api.tconf_AddIni(), 2);  // current from now on
  auto viaHandle = handleCalls(api, first, path.c_str());
  auto viaCurrent = currentTreeCalls(api, path.c_str());
  // 45 is every export except tconf_AddIni. The check catches an entry dropped from one list.
  ASSERT_EQ(viaHandle.size(), 45u);
  ASSERT_EQ(viaCurrent.size(), viaHandle.size());
  // Matches the exports that return pointers. GetDataSize* also starts with "GetData", so the Size
  // test below sends those to the exact comparison.
  auto pointerCall = [](const std::string& name) {
    return name == "GetFileName" || name.rfind("GetStr", 0) == 0 ||
           name.rfind("GetNameAt", 0) == 0 || name.rfind("GetData", 0) == 0;
  };
  // Twice over: first from the loaded file, then after SaveToFile and Unload changed it.
  for (int round = 0; round < 2; ++round) {
    // Each export runs on tree 1 and then on tree 2 before the next one runs. Both trees therefore
    // see the same sequence: load, save to the same path, unload, then the adds, deletes, gets and
    // sets.
    for (size_t k = 0; k < viaHandle.size(); ++k) {
      const std::string name = viaHandle[k].first;
      // Guards the pairing by position. A reordered entry would otherwise compare two unrelated
      // calls.
      ASSERT_EQ(name, viaCurrent[k].first);
      intptr_t a = viaHandle[k].second();
      intptr_t b = viaCurrent[k].second();
      // Pointer results differ between trees even when both trees agree, so only null against
      // non-null is compared. Sizes, counts, ints and status codes must match exactly.
      if (pointerCall(name) && name.find("Size") == std::string::npos) {
        EXPECT_EQ(a != 0, b != 0) << name << " round " << round;
      } else {
        EXPECT_EQ(a, b) << name << " round " << round;
      }
    }
  }
  // After both rounds, each tree is saved to its own file. Equal bytes show the two sequences
  // built the same tree.
  std::string one = (dir / "one.ini").string(), two = (dir / "two.ini").string();
  ASSERT_EQ(api.tconf_id_SaveToFile(first, one.c_str()), 1);
  ASSERT_EQ(api.tconf_SaveToFile(two.c_str()), 1);
  EXPECT_EQ(testsupport::readFile(one), testsupport::readFile(two));
  // Rules out the comparison passing only because both saves wrote empty files.
  EXPECT_NE(testsupport::readFile(one), "");
}

// The trees live as long as the library: unloaded and loaded again, it starts over.
TEST(TreeconfExports, UnloadingTheLibraryDropsEveryTree) {
  {
    // The inner scope ends this Api before the library is checked and loaded again.
    Api api;
    ASSERT_TRUE(api.lib.loaded()) << api.lib.error();
    ASSERT_EQ(api.tconf_AddIni(), 1);
    ASSERT_EQ(api.tconf_AddIni(), 2);
    ASSERT_EQ(api.tconf_id_SetStr(1, "S", "k", "v"), 1);
    // Expects the library to unload with result 0 while two trees and a value still exist.
    ASSERT_EQ(api.lib.unload(), 0);
  }
  std::string path = (testsupport::binDir() / "Treeconf.so").string();
  // RTLD_NOLOAD returns null only when the library is no longer resident. If it were still mapped,
  // the next Api would see the old trees and the later checks would mean nothing.
  EXPECT_EQ(dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << "still mapped after dlclose";
  Api again;
  ASSERT_TRUE(again.lib.loaded()) << again.lib.error();
  // In the freshly loaded library, handle 1 does not exist until the tconf_AddIni below, so the
  // count is 0.
  EXPECT_EQ(again.tconf_id_SectionCount(1), 0);
  // Handle numbering restarts at 1 after a reload.
  EXPECT_EQ(again.tconf_AddIni(), 1);
  // The new tree 1 does not have the k = "v" that the old tree 1 held.
  EXPECT_EQ(again.tconf_id_GetStr(1, "S", "k"), nullptr);
}

}  // namespace
}  // namespace treeconf_test
