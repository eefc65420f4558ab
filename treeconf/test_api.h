// Treeconf.so loaded by file name from the program's directory, every export bound by
// name, as the programs bind it.
#pragma once

#include <string>
#include <string_view>

#include "testsupport.h"
#include "vellum/treeconf.h"

namespace treeconf_test {

// Each bind line gives a member named after its export, so tests call, for example,
// api.tconf_id_SetStr the same way the programs do. lib is the first member, and members are built
// in declaration order, so the library is opened before the members declared after it.
struct Api {
  testsupport::Library lib{testsupport::binDir() / "Treeconf.so"};

  TESTSUPPORT_BIND(tconf_AddIni);
  TESTSUPPORT_BIND(tconf_LoadFromFile);
  TESTSUPPORT_BIND(tconf_id_LoadFromFile);
  TESTSUPPORT_BIND(tconf_SaveToFile);
  TESTSUPPORT_BIND(tconf_id_SaveToFile);
  TESTSUPPORT_BIND(tconf_Unload);
  TESTSUPPORT_BIND(tconf_id_Unload);
  TESTSUPPORT_BIND(tconf_GetFileName);
  TESTSUPPORT_BIND(tconf_id_GetFileName);
  TESTSUPPORT_BIND(tconf_SectionExists);
  TESTSUPPORT_BIND(tconf_id_SectionExists);
  TESTSUPPORT_BIND(tconf_SectionExistsSub);
  TESTSUPPORT_BIND(tconf_id_SectionExistsSub);
  TESTSUPPORT_BIND(tconf_ItemExists);
  TESTSUPPORT_BIND(tconf_id_ItemExists);
  TESTSUPPORT_BIND(tconf_ItemExistsSub);
  TESTSUPPORT_BIND(tconf_id_ItemExistsSub);
  TESTSUPPORT_BIND(tconf_ItemExistsSubItem);
  TESTSUPPORT_BIND(tconf_id_ItemExistsSubItem);
  TESTSUPPORT_BIND(tconf_SectionCount);
  TESTSUPPORT_BIND(tconf_id_SectionCount);
  TESTSUPPORT_BIND(tconf_SectionCountSub);
  TESTSUPPORT_BIND(tconf_id_SectionCountSub);
  TESTSUPPORT_BIND(tconf_ItemCount);
  TESTSUPPORT_BIND(tconf_id_ItemCount);
  TESTSUPPORT_BIND(tconf_ItemCountSub);
  TESTSUPPORT_BIND(tconf_id_ItemCountSub);
  TESTSUPPORT_BIND(tconf_AddSection);
  TESTSUPPORT_BIND(tconf_id_AddSection);
  TESTSUPPORT_BIND(tconf_AddData);
  TESTSUPPORT_BIND(tconf_id_AddData);
  TESTSUPPORT_BIND(tconf_AddStr);
  TESTSUPPORT_BIND(tconf_id_AddStr);
  TESTSUPPORT_BIND(tconf_AddInt);
  TESTSUPPORT_BIND(tconf_id_AddInt);
  TESTSUPPORT_BIND(tconf_DeleteSection);
  TESTSUPPORT_BIND(tconf_id_DeleteSection);
  TESTSUPPORT_BIND(tconf_DeleteSectionSub);
  TESTSUPPORT_BIND(tconf_id_DeleteSectionSub);
  TESTSUPPORT_BIND(tconf_DeleteItem);
  TESTSUPPORT_BIND(tconf_id_DeleteItem);
  TESTSUPPORT_BIND(tconf_DeleteItemSubSection);
  TESTSUPPORT_BIND(tconf_id_DeleteItemSubSection);
  TESTSUPPORT_BIND(tconf_DeleteItemSubItem);
  TESTSUPPORT_BIND(tconf_id_DeleteItemSubItem);
  TESTSUPPORT_BIND(tconf_GetInt);
  TESTSUPPORT_BIND(tconf_id_GetInt);
  TESTSUPPORT_BIND(tconf_GetIntSubSection);
  TESTSUPPORT_BIND(tconf_id_GetIntSubSection);
  TESTSUPPORT_BIND(tconf_GetIntSubItem);
  TESTSUPPORT_BIND(tconf_id_GetIntSubItem);
  TESTSUPPORT_BIND(tconf_GetStr);
  TESTSUPPORT_BIND(tconf_id_GetStr);
  TESTSUPPORT_BIND(tconf_GetStrSubSection);
  TESTSUPPORT_BIND(tconf_id_GetStrSubSection);
  TESTSUPPORT_BIND(tconf_GetStrSubItem);
  TESTSUPPORT_BIND(tconf_id_GetStrSubItem);
  TESTSUPPORT_BIND(tconf_GetNameAt);
  TESTSUPPORT_BIND(tconf_id_GetNameAt);
  TESTSUPPORT_BIND(tconf_GetStrAt);
  TESTSUPPORT_BIND(tconf_id_GetStrAt);
  TESTSUPPORT_BIND(tconf_GetDataSize);
  TESTSUPPORT_BIND(tconf_id_GetDataSize);
  TESTSUPPORT_BIND(tconf_GetDataSizeSubSection);
  TESTSUPPORT_BIND(tconf_id_GetDataSizeSubSection);
  TESTSUPPORT_BIND(tconf_GetDataSizeSubItem);
  TESTSUPPORT_BIND(tconf_id_GetDataSizeSubItem);
  TESTSUPPORT_BIND(tconf_GetData);
  TESTSUPPORT_BIND(tconf_id_GetData);
  TESTSUPPORT_BIND(tconf_GetDataSubSection);
  TESTSUPPORT_BIND(tconf_id_GetDataSubSection);
  TESTSUPPORT_BIND(tconf_GetDataSubItem);
  TESTSUPPORT_BIND(tconf_id_GetDataSubItem);
  TESTSUPPORT_BIND(tconf_SetStr);
  TESTSUPPORT_BIND(tconf_id_SetStr);
  TESTSUPPORT_BIND(tconf_SetStrSubSection);
  TESTSUPPORT_BIND(tconf_id_SetStrSubSection);
  TESTSUPPORT_BIND(tconf_SetStrSubItem);
  TESTSUPPORT_BIND(tconf_id_SetStrSubItem);
  TESTSUPPORT_BIND(tconf_SetInt);
  TESTSUPPORT_BIND(tconf_id_SetInt);
  TESTSUPPORT_BIND(tconf_SetIntSubSection);
  TESTSUPPORT_BIND(tconf_id_SetIntSubSection);
  TESTSUPPORT_BIND(tconf_SetIntSubItem);
  TESTSUPPORT_BIND(tconf_id_SetIntSubItem);
  TESTSUPPORT_BIND(tconf_SetData);
  TESTSUPPORT_BIND(tconf_id_SetData);
  TESTSUPPORT_BIND(tconf_SetDataSubSection);
  TESTSUPPORT_BIND(tconf_id_SetDataSubSection);
  TESTSUPPORT_BIND(tconf_SetDataSubItem);
  TESTSUPPORT_BIND(tconf_id_SetDataSubItem);
};

// A test with the library loaded, one tree created (handle h) and a scratch folder.
class TreeconfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // ASSERT ends the test while the library is not loaded, and shows the loader's error, before
    // any bound member is called.
    ASSERT_TRUE(api.lib.loaded()) << api.lib.error();
    h = api.tconf_AddIni();
    // Handle 1 means this test's library instance starts with an empty registry, because handles
    // are issued 1, 2, 3 and never reused. A tree left over in a still-loaded instance would make
    // this fail.
    ASSERT_EQ(h, 1);
  }

  // The exact bytes saving tree h writes.
  std::string saved() {
    // The same path every time, so each save overwrites the last one and the bytes read back
    // belong to this save.
    std::string path = (dir / "saved.ini").string();
    // EXPECT is used because ASSERT cannot be used in a function that returns a value. A failed
    // save is reported, and the test continues with whatever readFile returns.
    EXPECT_EQ(api.tconf_id_SaveToFile(h, path.c_str()), 1);
    return testsupport::readFile(path);
  }

  // Loads bytes as a file into tree h.
  void load(std::string_view bytes) {
    // A different file from saved.ini, so load(saved()) writes its own copy and never the file
    // being read.
    std::string path = (dir / "input.ini").string();
    testsupport::writeFile(path, bytes);
    // This ASSERT returns only from load; the calling test keeps running after a failed load.
    ASSERT_EQ(api.tconf_id_LoadFromFile(h, path.c_str()), 1);
  }

  // The value of an item as bytes (size included), or "<none>" without a value.
  std::string value(const char* s, const char* i, int itemOcc = 0) {
    // Reads through the SubItem form so that a later occurrence can be chosen. The size comes from
    // the matching size call, so a text value's trailing NUL and any embedded NUL appear in the
    // result.
    const char* p = static_cast<const char*>(api.tconf_id_GetDataSubItem(h, s, i, itemOcc));
    if (p == nullptr) return "<none>";
    return std::string(p, static_cast<size_t>(api.tconf_id_GetDataSizeSubItem(h, s, i, itemOcc)));
  }

  // Declared before dir, so it is destroyed after the scratch folder, since members are destroyed
  // in reverse order.
  Api api;
  testsupport::TempDir dir;
  // Set in SetUp; it stays 0 until then.
  int h = 0;
};

}  // namespace treeconf_test
