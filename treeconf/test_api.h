// Treeconf.so loaded by file name from the program's directory, every export bound by
// name, as the programs bind it.
#pragma once

#include <string>
#include <string_view>

#include "testsupport.h"
#include "treeconf/treeconf.h"

namespace treeconf_test {

#define TCONF_BIND(name) decltype(&::name) name = lib.fn<decltype(&::name)>(#name)

struct Api {
  testsupport::Library lib{testsupport::binDir() / "Treeconf.so"};

  TCONF_BIND(tconf_AddIni);
  TCONF_BIND(tconf_LoadFromFile);
  TCONF_BIND(tconf_id_LoadFromFile);
  TCONF_BIND(tconf_SaveToFile);
  TCONF_BIND(tconf_id_SaveToFile);
  TCONF_BIND(tconf_Unload);
  TCONF_BIND(tconf_id_Unload);
  TCONF_BIND(tconf_GetFileName);
  TCONF_BIND(tconf_id_GetFileName);
  TCONF_BIND(tconf_SectionExists);
  TCONF_BIND(tconf_id_SectionExists);
  TCONF_BIND(tconf_SectionExistsSub);
  TCONF_BIND(tconf_id_SectionExistsSub);
  TCONF_BIND(tconf_ItemExists);
  TCONF_BIND(tconf_id_ItemExists);
  TCONF_BIND(tconf_ItemExistsSub);
  TCONF_BIND(tconf_id_ItemExistsSub);
  TCONF_BIND(tconf_ItemExistsSubItem);
  TCONF_BIND(tconf_id_ItemExistsSubItem);
  TCONF_BIND(tconf_SectionCount);
  TCONF_BIND(tconf_id_SectionCount);
  TCONF_BIND(tconf_SectionCountSub);
  TCONF_BIND(tconf_id_SectionCountSub);
  TCONF_BIND(tconf_ItemCount);
  TCONF_BIND(tconf_id_ItemCount);
  TCONF_BIND(tconf_ItemCountSub);
  TCONF_BIND(tconf_id_ItemCountSub);
  TCONF_BIND(tconf_AddSection);
  TCONF_BIND(tconf_id_AddSection);
  TCONF_BIND(tconf_AddData);
  TCONF_BIND(tconf_id_AddData);
  TCONF_BIND(tconf_AddStr);
  TCONF_BIND(tconf_id_AddStr);
  TCONF_BIND(tconf_AddInt);
  TCONF_BIND(tconf_id_AddInt);
  TCONF_BIND(tconf_DeleteSection);
  TCONF_BIND(tconf_id_DeleteSection);
  TCONF_BIND(tconf_DeleteSectionSub);
  TCONF_BIND(tconf_id_DeleteSectionSub);
  TCONF_BIND(tconf_DeleteItem);
  TCONF_BIND(tconf_id_DeleteItem);
  TCONF_BIND(tconf_DeleteItemSubSection);
  TCONF_BIND(tconf_id_DeleteItemSubSection);
  TCONF_BIND(tconf_DeleteItemSubItem);
  TCONF_BIND(tconf_id_DeleteItemSubItem);
  TCONF_BIND(tconf_GetInt);
  TCONF_BIND(tconf_id_GetInt);
  TCONF_BIND(tconf_GetIntSubSection);
  TCONF_BIND(tconf_id_GetIntSubSection);
  TCONF_BIND(tconf_GetIntSubItem);
  TCONF_BIND(tconf_id_GetIntSubItem);
  TCONF_BIND(tconf_GetStr);
  TCONF_BIND(tconf_id_GetStr);
  TCONF_BIND(tconf_GetStrSubSection);
  TCONF_BIND(tconf_id_GetStrSubSection);
  TCONF_BIND(tconf_GetStrSubItem);
  TCONF_BIND(tconf_id_GetStrSubItem);
  TCONF_BIND(tconf_GetNameAt);
  TCONF_BIND(tconf_id_GetNameAt);
  TCONF_BIND(tconf_GetStrAt);
  TCONF_BIND(tconf_id_GetStrAt);
  TCONF_BIND(tconf_GetDataSize);
  TCONF_BIND(tconf_id_GetDataSize);
  TCONF_BIND(tconf_GetDataSizeSubSection);
  TCONF_BIND(tconf_id_GetDataSizeSubSection);
  TCONF_BIND(tconf_GetDataSizeSubItem);
  TCONF_BIND(tconf_id_GetDataSizeSubItem);
  TCONF_BIND(tconf_GetData);
  TCONF_BIND(tconf_id_GetData);
  TCONF_BIND(tconf_GetDataSubSection);
  TCONF_BIND(tconf_id_GetDataSubSection);
  TCONF_BIND(tconf_GetDataSubItem);
  TCONF_BIND(tconf_id_GetDataSubItem);
  TCONF_BIND(tconf_SetStr);
  TCONF_BIND(tconf_id_SetStr);
  TCONF_BIND(tconf_SetStrSubSection);
  TCONF_BIND(tconf_id_SetStrSubSection);
  TCONF_BIND(tconf_SetStrSubItem);
  TCONF_BIND(tconf_id_SetStrSubItem);
  TCONF_BIND(tconf_SetInt);
  TCONF_BIND(tconf_id_SetInt);
  TCONF_BIND(tconf_SetIntSubSection);
  TCONF_BIND(tconf_id_SetIntSubSection);
  TCONF_BIND(tconf_SetIntSubItem);
  TCONF_BIND(tconf_id_SetIntSubItem);
  TCONF_BIND(tconf_SetData);
  TCONF_BIND(tconf_id_SetData);
  TCONF_BIND(tconf_SetDataSubSection);
  TCONF_BIND(tconf_id_SetDataSubSection);
  TCONF_BIND(tconf_SetDataSubItem);
  TCONF_BIND(tconf_id_SetDataSubItem);
};

#undef TCONF_BIND

// A test with the library loaded, one tree created (handle h) and a scratch folder.
class TreeconfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(api.lib.loaded()) << api.lib.error();
    h = api.tconf_AddIni();
    ASSERT_EQ(h, 1);
  }

  // The exact bytes saving tree h writes.
  std::string saved() {
    std::string path = (dir / "saved.ini").string();
    EXPECT_EQ(api.tconf_id_SaveToFile(h, path.c_str()), 1);
    return testsupport::readFile(path);
  }

  // Loads bytes as a file into tree h.
  void load(std::string_view bytes) {
    std::string path = (dir / "input.ini").string();
    testsupport::writeFile(path, bytes);
    ASSERT_EQ(api.tconf_id_LoadFromFile(h, path.c_str()), 1);
  }

  // The value of an item as bytes (size included), or "<none>" without a value.
  std::string value(const char* s, const char* i, int itemOcc = 0) {
    const char* p = static_cast<const char*>(api.tconf_id_GetDataSubItem(h, s, i, itemOcc));
    if (p == nullptr) return "<none>";
    return std::string(p, static_cast<size_t>(api.tconf_id_GetDataSizeSubItem(h, s, i, itemOcc)));
  }

  Api api;
  testsupport::TempDir dir;
  int h = 0;
};

}  // namespace treeconf_test
