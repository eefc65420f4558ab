// The operations on one tree, through the handle exports: queries, the three addressing
// forms, writes, integer conversions and deletions.
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "treeconf/test_api.h"

namespace treeconf_test {
namespace {

using namespace std::string_literals;

// Equals kMissingInt (0xFFFFFF), which is what a missing item reads as from GetInt; it also serves
// here as an occurrence number or index far past any that exist.
constexpr int kMissing = 16777215;

TEST_F(TreeconfTest, SetStrCreatesSectionAndItem) {
  EXPECT_EQ(api.tconf_id_SetStr(h, "SYSTEM", "WorkDir", "C:\\Lexaro"), 1);
  EXPECT_EQ(api.tconf_id_SectionCount(h), 1);
  EXPECT_EQ(api.tconf_id_ItemCount(h, "SYSTEM"), 1);
  EXPECT_STREQ(api.tconf_id_GetStr(h, "SYSTEM", "WorkDir"), "C:\\Lexaro");
  // Nine characters of text plus the stored NUL.
  EXPECT_EQ(api.tconf_id_GetDataSize(h, "SYSTEM", "WorkDir"), 10);
  // The data and string forms return the same pointer into the tree.
  EXPECT_EQ(api.tconf_id_GetData(h, "SYSTEM", "WorkDir"),
            static_cast<const void*>(api.tconf_id_GetStr(h, "SYSTEM", "WorkDir")));
  // Replacing keeps one item.
  EXPECT_EQ(api.tconf_id_SetStr(h, "SYSTEM", "WorkDir", ""), 1);
  EXPECT_EQ(api.tconf_id_ItemCount(h, "SYSTEM"), 1);
  ASSERT_NE(api.tconf_id_GetStr(h, "SYSTEM", "WorkDir"), nullptr);
  EXPECT_STREQ(api.tconf_id_GetStr(h, "SYSTEM", "WorkDir"), "");
  // An empty string is a value made of one NUL byte, not an absent value, so GetStr returns
  // non-null.
  EXPECT_EQ(api.tconf_id_GetDataSize(h, "SYSTEM", "WorkDir"), 1);
}

TEST_F(TreeconfTest, TextToInteger) {
  struct Case {
    std::string stored;  // bytes stored by SetData, NUL included where wanted
    int expected;
  };
  // Parsing takes one optional sign and then digits up to the first non-digit, so a leading space
  // gives 0 and "16777215" reads the same as a missing item.
  const Case cases[] = {
      {"-12\0"s, -12},
      {"12abc\0"s, 12},
      {" 12\0"s, 0},
      {"+7\0"s, 7},
      {"\0"s, 0},
      {"abc\0"s, 0},
      {"-\0"s, 0},
      {"007\0"s, 7},
      {"0x10\0"s, 0},
      {"2147483647\0"s, INT_MAX},
      {"-2147483648\0"s, INT_MIN},
      {"2147483648\0"s, INT_MIN},  // accumulated in 32 bits, no overflow check
      {"4294967297\0"s, 1},
      {"16777215\0"s, kMissing},
      {"42"s, 42},  // a data value without NUL ends at its size
      {"5\0"
       "9"s,
       5},
  };
  for (const Case& c : cases) {
    // Exactly stored.size() bytes are stored, so the value includes a NUL only where the literal
    // does.
    ASSERT_EQ(api.tconf_id_SetData(h, "S", "v", c.stored.data(), static_cast<int>(c.stored.size())),
              1);
    EXPECT_EQ(api.tconf_id_GetInt(h, "S", "v"), c.expected) << c.stored;
  }
}

TEST_F(TreeconfTest, IntegerToText) {
  // Each integer is stored as decimal text with a trailing NUL and read back unchanged, INT_MIN
  // included.
  const std::pair<int, std::string> cases[] = {{0, "0"},
                                               {-305, "-305"},
                                               {7, "7"},
                                               {INT_MAX, "2147483647"},
                                               {INT_MIN, "-2147483648"},
                                               {kMissing, "16777215"}};
  for (const auto& [v, text] : cases) {
    ASSERT_EQ(api.tconf_id_SetInt(h, "S", "set", v), 1);
    EXPECT_EQ(value("S", "set"), text + '\0') << v;
    EXPECT_EQ(api.tconf_id_GetInt(h, "S", "set"), v);
    // AddInt appends another occurrence of "add" each round, so occurrence k holds case k.
    ASSERT_EQ(api.tconf_id_AddInt(h, "S", "add", v), 1);
  }
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(value("S", "add", k), cases[k].second + '\0');
  }
  // Return values are not checked here; S exists, so both forms write occurrence 0 of a new item.
  api.tconf_id_SetIntSubSection(h, "S", "sub", -305, 0);
  api.tconf_id_SetIntSubItem(h, "S", "item", -305, 0);
  EXPECT_EQ(value("S", "sub"), "-305\0"s);
  EXPECT_EQ(value("S", "item"), "-305\0"s);
}

// A tree with sections D (three occurrences) and E, and items in each.
class AddressTest : public TreeconfTest {
 protected:
  void SetUp() override {
    TreeconfTest::SetUp();
    // Occurrence 0 of D holds f three times, g, and a bare "none" with no value; occurrence 1
    // holds two f and occurrence 2 only g, and with E between them the section list is D then E.
    load(
        "[D]\r\nf=d0f0\r\ng=d0g\r\nf=d0f1\r\nf=d0f2\r\nnone\r\n"
        "[E]\r\nf=e\r\n"
        "[D]\r\nf=d1f0\r\nf=d1f1\r\n"
        "[D]\r\ng=d2g\r\n");
  }
};

TEST_F(AddressTest, EveryGetFormAgrees) {
  enum Form { Plain, SubSection, SubItem };
  struct Case {
    const char* s;
    const char* i;
    Form form;
    int n;
    const char* expected;  // null: missing; "" below: present without value
  };
  const char* kNoValue = "";
  // SubSection picks the section occurrence and item occurrence 0, while SubItem picks the item
  // occurrence inside section occurrence 0; negative numbers mean 0, numbers past the end find
  // nothing, and names match case-sensitively.
  const Case cases[] = {
      {"D", "f", Plain, 0, "d0f0"},
      {"D", "g", Plain, 0, "d0g"},
      {"E", "f", Plain, 0, "e"},
      {"D", "none", Plain, 0, kNoValue},
      {"D", "f", SubSection, 1, "d1f0"},
      {"D", "g", SubSection, 2, "d2g"},
      {"D", "f", SubSection, 2, nullptr},
      {"D", "f", SubSection, 3, nullptr},
      {"D", "f", SubSection, -1, "d0f0"},
      {"D", "f", SubSection, kMissing, nullptr},
      {"E", "f", SubSection, 1, nullptr},
      {"D", "f", SubItem, 0, "d0f0"},
      {"D", "f", SubItem, 2, "d0f2"},
      {"D", "f", SubItem, 3, nullptr},
      {"D", "f", SubItem, -5, "d0f0"},
      {"D", "f", SubItem, kMissing, nullptr},
      {"D", "g", SubItem, 1, nullptr},
      {"d", "f", Plain, 0, nullptr},
      {"D", "F", Plain, 0, nullptr},
      {"X", "f", Plain, 0, nullptr},
      {"X", "f", SubSection, 0, nullptr},
      {"X", "f", SubItem, 0, nullptr},
      {nullptr, "f", Plain, 0, nullptr},
      {"D", nullptr, Plain, 0, nullptr},
      {nullptr, nullptr, SubSection, 0, nullptr},
      {"D", nullptr, SubItem, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.s ? c.s : "(null)") + "/" + (c.i ? c.i : "(null)") + " form " +
                 std::to_string(c.form) + " n " + std::to_string(c.n));
    const char* str;
    const void* data;
    int size, integer, exists;
    switch (c.form) {
      case Plain:
        str = api.tconf_id_GetStr(h, c.s, c.i);
        data = api.tconf_id_GetData(h, c.s, c.i);
        size = api.tconf_id_GetDataSize(h, c.s, c.i);
        integer = api.tconf_id_GetInt(h, c.s, c.i);
        exists = api.tconf_id_ItemExists(h, c.s, c.i);
        break;
      case SubSection:
        str = api.tconf_id_GetStrSubSection(h, c.s, c.i, c.n);
        data = api.tconf_id_GetDataSubSection(h, c.s, c.i, c.n);
        size = api.tconf_id_GetDataSizeSubSection(h, c.s, c.i, c.n);
        integer = api.tconf_id_GetIntSubSection(h, c.s, c.i, c.n);
        exists = api.tconf_id_ItemExistsSub(h, c.s, c.i, c.n);
        break;
      default:
        str = api.tconf_id_GetStrSubItem(h, c.s, c.i, c.n);
        data = api.tconf_id_GetDataSubItem(h, c.s, c.i, c.n);
        size = api.tconf_id_GetDataSizeSubItem(h, c.s, c.i, c.n);
        integer = api.tconf_id_GetIntSubItem(h, c.s, c.i, c.n);
        exists = api.tconf_id_ItemExistsSubItem(h, c.s, c.i, c.n);
        break;
    }
    // Whatever the case, the string and data forms agree.
    EXPECT_EQ(static_cast<const void*>(str), data);
    if (c.expected == nullptr) {
      EXPECT_EQ(str, nullptr);
      EXPECT_EQ(size, 0);
      EXPECT_EQ(integer, kMissing);
      EXPECT_EQ(exists, 0);
    } else if (c.expected == kNoValue) {
      // A present item without a value gives null and size 0 like a missing one, but GetInt gives
      // 0 and the item exists.
      EXPECT_EQ(str, nullptr);
      EXPECT_EQ(size, 0);
      EXPECT_EQ(integer, 0);
      EXPECT_EQ(exists, 1);
    } else {
      EXPECT_STREQ(str, c.expected);
      // Size is the text length plus its NUL.
      EXPECT_EQ(size, static_cast<int>(std::string(c.expected).size()) + 1);
      // Text values starting with a letter read as integer 0.
      EXPECT_EQ(integer, 0);
      EXPECT_EQ(exists, 1);
    }
  }
}

TEST_F(AddressTest, CountsAndExistence) {
  // Two distinct section names, although D occurs three times.
  EXPECT_EQ(api.tconf_id_SectionCount(h), 2);
  EXPECT_EQ(api.tconf_id_SectionCountSub(h, "D"), 3);
  EXPECT_EQ(api.tconf_id_SectionCountSub(h, "E"), 1);
  EXPECT_EQ(api.tconf_id_SectionCountSub(h, "X"), 0);
  EXPECT_EQ(api.tconf_id_SectionCountSub(h, nullptr), 0);
  EXPECT_EQ(api.tconf_id_ItemCount(h, "D"), 3);  // f, g, none of the first D
  EXPECT_EQ(api.tconf_id_ItemCount(h, "X"), 0);
  EXPECT_EQ(api.tconf_id_ItemCount(h, nullptr), 0);
  // Counts occurrences only in the first D, so the two f of the second D are left out.
  EXPECT_EQ(api.tconf_id_ItemCountSub(h, "D", "f"), 3);
  EXPECT_EQ(api.tconf_id_ItemCountSub(h, "D", "none"), 1);
  EXPECT_EQ(api.tconf_id_ItemCountSub(h, "D", "x"), 0);
  EXPECT_EQ(api.tconf_id_ItemCountSub(h, "X", "f"), 0);
  EXPECT_EQ(api.tconf_id_ItemCountSub(h, "D", nullptr), 0);

  // Pairs of occurrence number and expected result: -1 addresses occurrence 0, and both 3 and
  // kMissing are past the three occurrences.
  const std::pair<int, int> sectionOccurrences[] = {{0, 1}, {2, 1}, {3, 0}, {-1, 1}, {kMissing, 0}};
  for (auto [n, expected] : sectionOccurrences) {
    EXPECT_EQ(api.tconf_id_SectionExistsSub(h, "D", n), expected) << n;
  }
  EXPECT_EQ(api.tconf_id_SectionExists(h, "E"), 1);
  EXPECT_EQ(api.tconf_id_SectionExists(h, "e"), 0);
  EXPECT_EQ(api.tconf_id_SectionExists(h, nullptr), 0);
  EXPECT_EQ(api.tconf_id_SectionExistsSub(h, "X", 0), 0);
}

TEST_F(AddressTest, ItemListByIndex) {
  const std::pair<int, const char*> names[] = {{0, "f"}, {1, "g"}, {2, "none"}};
  // Indexes follow the order in which names first appeared in the first D.
  for (auto [i, name] : names) EXPECT_STREQ(api.tconf_id_GetNameAt(h, "D", i), name);
  // The value of an entry is that of the first occurrence of its name.
  EXPECT_STREQ(api.tconf_id_GetStrAt(h, "D", 0), "d0f0");
  EXPECT_STREQ(api.tconf_id_GetStrAt(h, "D", 1), "d0g");
  EXPECT_EQ(api.tconf_id_GetStrAt(h, "D", 2), nullptr);  // no value
  // Unlike occurrence numbers, a negative index is not treated as 0.
  for (int i : {-1, 3, kMissing, INT_MIN}) {
    EXPECT_EQ(api.tconf_id_GetNameAt(h, "D", i), nullptr) << i;
    EXPECT_EQ(api.tconf_id_GetStrAt(h, "D", i), nullptr) << i;
  }
  EXPECT_EQ(api.tconf_id_GetNameAt(h, "X", 0), nullptr);
  EXPECT_EQ(api.tconf_id_GetNameAt(h, nullptr, 0), nullptr);
  EXPECT_EQ(api.tconf_id_GetStrAt(h, nullptr, 0), nullptr);
}

TEST_F(TreeconfTest, AddSectionNumbersOccurrences) {
  // AddSection returns the number of the occurrence it creates: 0 for a new name, then 1 and 2 for
  // repeats.
  EXPECT_EQ(api.tconf_id_AddSection(h, "DICTIONARY"), 0);
  EXPECT_EQ(api.tconf_id_AddSection(h, "OTHER"), 0);
  EXPECT_EQ(api.tconf_id_AddSection(h, "DICTIONARY"), 1);
  EXPECT_EQ(api.tconf_id_AddSection(h, "DICTIONARY"), 2);
  EXPECT_EQ(api.tconf_id_SectionCountSub(h, "DICTIONARY"), 3);
  EXPECT_EQ(api.tconf_id_SectionCount(h), 2);
  EXPECT_EQ(api.tconf_id_ItemCount(h, "DICTIONARY"), 0);
  // All occurrences of a name are written together, so the three DICTIONARY sections come before
  // OTHER, although OTHER was added second.
  EXPECT_EQ(saved(), "[DICTIONARY]\r\n\r\n[DICTIONARY]\r\n\r\n[DICTIONARY]\r\n\r\n[OTHER]\r\n\r\n");
}

TEST_F(TreeconfTest, AddAppendsOccurrencesToTheFirstSection) {
  // Add forms never create a section, so with no S all three return 0 and the tree stays empty.
  EXPECT_EQ(api.tconf_id_AddStr(h, "S", "a", "x"), 0);  // no section S yet
  EXPECT_EQ(api.tconf_id_AddData(h, "S", "a", "x", 1), 0);
  EXPECT_EQ(api.tconf_id_AddInt(h, "S", "a", 1), 0);
  EXPECT_EQ(api.tconf_id_SectionCount(h), 0);

  api.tconf_id_AddSection(h, "S");
  api.tconf_id_AddSection(h, "S");
  // Items go to the first S, and the second S stays empty.
  EXPECT_EQ(api.tconf_id_AddStr(h, "S", "a", "one"), 1);
  EXPECT_EQ(api.tconf_id_AddStr(h, "S", "b", "two"), 1);
  // The two bytes "3" and NUL make occurrence 1, which reads as integer 3.
  EXPECT_EQ(api.tconf_id_AddData(h, "S", "a", "3\0"s.data(), 2), 1);
  // Null bytes, size 0, negative size and null text each still add an occurrence, one with no
  // value.
  EXPECT_EQ(api.tconf_id_AddData(h, "S", "a", nullptr, 5), 1);
  EXPECT_EQ(api.tconf_id_AddData(h, "S", "a", "x", 0), 1);
  EXPECT_EQ(api.tconf_id_AddData(h, "S", "a", "x", -1), 1);
  EXPECT_EQ(api.tconf_id_AddStr(h, "S", "a", nullptr), 1);
  EXPECT_EQ(api.tconf_id_ItemCountSub(h, "S", "a"), 6);
  EXPECT_EQ(api.tconf_id_GetIntSubItem(h, "S", "a", 1), 3);
  for (int n = 2; n < 6; ++n) EXPECT_EQ(value("S", "a", n), "<none>") << n;
  EXPECT_EQ(api.tconf_id_ItemCount(h, "S"), 2);
  EXPECT_EQ(api.tconf_id_GetDataSizeSubSection(h, "S", "a", 1), 0);  // second S stays empty
  // The occurrences of a sit together before b, and items without a value are written as a bare
  // name.
  EXPECT_EQ(saved(), "[S]\r\na=one\r\na=3\r\na\r\na\r\na\r\na\r\nb=two\r\n\r\n[S]\r\n\r\n");
}

TEST_F(TreeconfTest, SetSubSectionUsesExistingOccurrencesOnly) {
  // No section at all: one is created whatever the number.
  EXPECT_EQ(api.tconf_id_SetStrSubSection(h, "DICTIONARY", "DictFile", "a.idx", 5), 1);
  EXPECT_EQ(api.tconf_id_SectionCountSub(h, "DICTIONARY"), 1);
  EXPECT_STREQ(api.tconf_id_GetStr(h, "DICTIONARY", "DictFile"), "a.idx");
  // Occurrence 1 does not exist: nothing changes.
  EXPECT_EQ(api.tconf_id_SetStrSubSection(h, "DICTIONARY", "DictFile", "b.idx", 1), 0);
  EXPECT_EQ(api.tconf_id_SetIntSubSection(h, "DICTIONARY", "Other", 1, 1), 0);
  // An occurrence number out of range refuses the edit, even for a new item name.
  EXPECT_EQ(api.tconf_id_SetDataSubSection(h, "DICTIONARY", "Other", "x", 1, kMissing), 0);
  EXPECT_EQ(api.tconf_id_SectionCountSub(h, "DICTIONARY"), 1);
  EXPECT_EQ(api.tconf_id_ItemCount(h, "DICTIONARY"), 1);
  EXPECT_STREQ(api.tconf_id_GetStr(h, "DICTIONARY", "DictFile"), "a.idx");

  api.tconf_id_AddSection(h, "DICTIONARY");
  EXPECT_EQ(api.tconf_id_SetStrSubSection(h, "DICTIONARY", "DictFile", "b.idx", 1), 1);
  EXPECT_EQ(api.tconf_id_SetIntSubSection(h, "DICTIONARY", "Active", 1, 1), 1);
  // An n of -1 addresses occurrence 0; the 6 bytes are "c.idx" and its NUL.
  EXPECT_EQ(api.tconf_id_SetDataSubSection(h, "DICTIONARY", "DictFile", "c.idx", 6, -1), 1);
  EXPECT_STREQ(api.tconf_id_GetStrSubSection(h, "DICTIONARY", "DictFile", 0), "c.idx");
  EXPECT_STREQ(api.tconf_id_GetStrSubSection(h, "DICTIONARY", "DictFile", 1), "b.idx");
  EXPECT_EQ(api.tconf_id_GetIntSubSection(h, "DICTIONARY", "Active", 1), 1);
  // Active was set only in occurrence 1.
  EXPECT_EQ(api.tconf_id_ItemExistsSub(h, "DICTIONARY", "Active", 0), 0);
}

TEST_F(TreeconfTest, SetSubItemReplacesOrAppends) {
  // With no S, both the section and item k are created, and k becomes occurrence 0 although n is
  // 4.
  EXPECT_EQ(api.tconf_id_SetStrSubItem(h, "S", "k", "first", 4), 1);  // creates S and k
  EXPECT_EQ(api.tconf_id_ItemCountSub(h, "S", "k"), 1);
  EXPECT_EQ(api.tconf_id_SetStrSubItem(h, "S", "k", "second", 7), 1);  // appended as 1
  EXPECT_EQ(api.tconf_id_SetIntSubItem(h, "S", "k", 3, kMissing), 1);  // appended as 2
  // Occurrence 1 now exists, so it is replaced in place.
  EXPECT_EQ(api.tconf_id_SetStrSubItem(h, "S", "k", "replaced", 1), 1);
  EXPECT_EQ(api.tconf_id_SetDataSubItem(h, "S", "k", "neg", 4, -1), 1);  // occurrence 0
  EXPECT_EQ(api.tconf_id_ItemCountSub(h, "S", "k"), 3);
  EXPECT_EQ(value("S", "k", 0), "neg\0"s);
  EXPECT_EQ(value("S", "k", 1), "replaced\0"s);
  EXPECT_EQ(value("S", "k", 2), "3\0"s);
  // In a second section S nothing happens.
  api.tconf_id_AddSection(h, "S");
  // SubItem forms use only section occurrence 0, so adding a second S leaves the count of k at 3.
  EXPECT_EQ(api.tconf_id_ItemCountSub(h, "S", "k"), 3);
  // Here n is the section occurrence, and the new S has no k.
  EXPECT_EQ(api.tconf_id_ItemExistsSub(h, "S", "k", 1), 0);
}

TEST_F(TreeconfTest, SetCreatesAtTheEndAndReplacesInPlace) {
  load("[A]\r\nx=1\r\ny=2\r\n[B]\r\n");
  // Replacing x keeps it before y, and the new item z goes after y.
  EXPECT_EQ(api.tconf_id_SetStr(h, "A", "x", "one"), 1);
  EXPECT_EQ(api.tconf_id_SetStr(h, "A", "z", "3"), 1);
  // The missing section C is created at the end of the section list.
  EXPECT_EQ(api.tconf_id_SetInt(h, "C", "w", 4), 1);
  EXPECT_EQ(api.tconf_id_SetData(h, "B", "@b", "\n", 1), 1);
  EXPECT_EQ(saved(),
            "[A]\r\nx=one\r\ny=2\r\nz=3\r\n\r\n[B]\r\n@b=1 \r\n\r\n\r\n[C]\r\nw=4\r\n\r\n");
}

TEST_F(TreeconfTest, SetWithoutBytesLeavesNoValue) {
  // Every way of passing no bytes: null data, a size of 0 or less, or null text.
  const std::function<int()> clears[] = {
      [&] { return api.tconf_id_SetData(h, "S", "k", nullptr, 0); },
      [&] { return api.tconf_id_SetData(h, "S", "k", nullptr, 8); },
      [&] { return api.tconf_id_SetData(h, "S", "k", "abc", 0); },
      [&] { return api.tconf_id_SetData(h, "S", "k", "abc", -3); },
      [&] { return api.tconf_id_SetStr(h, "S", "k", nullptr); },
      [&] { return api.tconf_id_SetStrSubSection(h, "S", "k", nullptr, 0); },
      [&] { return api.tconf_id_SetStrSubItem(h, "S", "k", nullptr, 0); },
      [&] { return api.tconf_id_SetDataSubSection(h, "S", "k", nullptr, 4, 0); },
      [&] { return api.tconf_id_SetDataSubItem(h, "S", "k", nullptr, 4, 0); },
  };
  int index = 0;
  for (const auto& clear : clears) {
    // Each round first restores a value, so every clear starts from the same state.
    ASSERT_EQ(api.tconf_id_SetStr(h, "S", "k", "old"), 1);
    EXPECT_EQ(clear(), 1) << index;
    EXPECT_EQ(value("S", "k"), "<none>") << index;
    // Clearing keeps the item and removes only its value.
    EXPECT_EQ(api.tconf_id_ItemCountSub(h, "S", "k"), 1) << index;
    ++index;
  }
}

TEST_F(TreeconfTest, NullNamesChangeNothing) {
  load("[S]\r\nk=v\r\n");
  const std::string before = saved();
  const std::function<int()> edits[] = {
      [&] { return api.tconf_id_AddSection(h, nullptr); },
      [&] { return api.tconf_id_AddStr(h, nullptr, "k", "x"); },
      [&] { return api.tconf_id_AddStr(h, "S", nullptr, "x"); },
      [&] { return api.tconf_id_AddInt(h, "S", nullptr, 1); },
      [&] { return api.tconf_id_AddData(h, "S", nullptr, "x", 1); },
      [&] { return api.tconf_id_SetStr(h, nullptr, "k", "x"); },
      [&] { return api.tconf_id_SetStr(h, "S", nullptr, "x"); },
      [&] { return api.tconf_id_SetInt(h, nullptr, nullptr, 1); },
      [&] { return api.tconf_id_SetData(h, "S", nullptr, "x", 1); },
      [&] { return api.tconf_id_SetStrSubSection(h, nullptr, "k", "x", 0); },
      [&] { return api.tconf_id_SetIntSubSection(h, "S", nullptr, 1, 0); },
      [&] { return api.tconf_id_SetDataSubSection(h, "S", nullptr, "x", 1, 0); },
      [&] { return api.tconf_id_SetStrSubItem(h, nullptr, "k", "x", 0); },
      [&] { return api.tconf_id_SetIntSubItem(h, "S", nullptr, 1, 0); },
      [&] { return api.tconf_id_SetDataSubItem(h, nullptr, "k", "x", 1, 0); },
      [&] { return api.tconf_id_DeleteSection(h, nullptr); },
      [&] { return api.tconf_id_DeleteSectionSub(h, nullptr, 0); },
      [&] { return api.tconf_id_DeleteItem(h, "S", nullptr); },
      [&] { return api.tconf_id_DeleteItemSubSection(h, nullptr, "k", 0); },
      [&] { return api.tconf_id_DeleteItemSubItem(h, "S", nullptr, 0); },
  };
  int index = 0;
  // Every edit with a null section or item name returns 0.
  for (const auto& edit : edits) EXPECT_EQ(edit(), 0) << index++;
  // The written bytes are unchanged, so no edit created or removed anything.
  EXPECT_EQ(saved(), before);
}

TEST_F(TreeconfTest, ValueSetFromTheTreeItself) {
  api.tconf_id_SetStr(h, "S", "k", "a value long enough not to fit in any small buffer");
  // own points into the tree's current value buffer.
  const char* own = api.tconf_id_GetStr(h, "S", "k");
  // Setting a value from its own buffer keeps the text, because the new bytes are copied before
  // the old ones are freed.
  EXPECT_EQ(api.tconf_id_SetStr(h, "S", "k", own), 1);
  EXPECT_STREQ(api.tconf_id_GetStr(h, "S", "k"),
               "a value long enough not to fit in any small buffer");
  // Both the item name and the value come from the tree; occurrence 0 is replaced, so the count
  // stays 1.
  EXPECT_EQ(api.tconf_id_SetStrSubItem(h, "S", api.tconf_id_GetNameAt(h, "S", 0),
                                       api.tconf_id_GetStr(h, "S", "k"), 0),
            1);
  EXPECT_EQ(api.tconf_id_ItemCountSub(h, "S", "k"), 1);
}

TEST_F(TreeconfTest, PointersSurviveOtherEdits) {
  api.tconf_id_SetStr(h, "S", "k", "kept");
  const char* name = api.tconf_id_GetNameAt(h, "S", 0);
  const char* text = api.tconf_id_GetStr(h, "S", "k");
  // Two hundred rounds add sections, occurrences of S and items, growing every list so that the
  // vectors reallocate.
  for (int i = 0; i < 200; ++i) {
    std::string n = std::to_string(i);
    api.tconf_id_AddSection(h, n.c_str());
    api.tconf_id_AddSection(h, "S");
    api.tconf_id_AddStr(h, "S", n.c_str(), "x");
    // Later values of k go after occurrence 0, so GetStr still addresses the first one.
    api.tconf_id_AddStr(h, "S", "k", "later");
  }
  api.tconf_id_DeleteSection(h, "0");
  api.tconf_id_DeleteItem(h, "S", "1");
  // Nodes live on the heap apart from the vectors, so after all the growth and the deletions the
  // pointers still address the same name and value.
  EXPECT_EQ(api.tconf_id_GetStr(h, "S", "k"), text);
  EXPECT_STREQ(text, "kept");
  EXPECT_EQ(api.tconf_id_GetNameAt(h, "S", 0), name);
  EXPECT_STREQ(name, "k");
}

// Deletions, and the order of names they leave, shown by the bytes written.
TEST_F(TreeconfTest, DeleteSectionOccurrences) {
  // The section list is [A with three occurrences, B].
  load("[A]\r\na=0\r\n[B]\r\n[A]\r\na=1\r\n[A]\r\na=2\r\n");
  EXPECT_EQ(api.tconf_id_DeleteSectionSub(h, "A", 1), 1);
  EXPECT_EQ(api.tconf_id_SectionCountSub(h, "A"), 2);
  // The former occurrence 2 is now number 1.
  EXPECT_STREQ(api.tconf_id_GetStrSubSection(h, "A", "a", 1), "2");
  EXPECT_EQ(api.tconf_id_DeleteSectionSub(h, "A", 2), 0);
  // Deletion does not treat a negative number as 0.
  EXPECT_EQ(api.tconf_id_DeleteSectionSub(h, "A", -1), 0);
  EXPECT_EQ(api.tconf_id_DeleteSectionSub(h, "A", kMissing), 0);
  EXPECT_EQ(api.tconf_id_DeleteSectionSub(h, "X", 0), 0);
  EXPECT_EQ(saved(), "[A]\r\na=0\r\n\r\n[A]\r\na=2\r\n\r\n[B]\r\n\r\n");
  // Removing the first occurrence moves the name to the end.
  EXPECT_EQ(api.tconf_id_DeleteSectionSub(h, "A", 0), 1);
  // B now comes first because the A entry was appended again at the end.
  EXPECT_EQ(saved(), "[B]\r\n\r\n[A]\r\na=2\r\n\r\n");
  EXPECT_STREQ(api.tconf_id_GetStr(h, "A", "a"), "2");
  // Removing the last occurrence removes the name from the list.
  EXPECT_EQ(api.tconf_id_DeleteSectionSub(h, "A", 0), 1);
  EXPECT_EQ(api.tconf_id_SectionExists(h, "A"), 0);
  EXPECT_EQ(api.tconf_id_SectionCount(h), 1);
}

TEST_F(TreeconfTest, DeleteSectionRemovesEveryOccurrence) {
  load("[A]\r\n[B]\r\nb=1\r\n[A]\r\n[A]\r\n[C]\r\n");
  EXPECT_EQ(api.tconf_id_DeleteSection(h, "A"), 1);
  EXPECT_EQ(api.tconf_id_SectionExists(h, "A"), 0);
  EXPECT_EQ(api.tconf_id_SectionCountSub(h, "A"), 0);
  // A second delete finds no A and returns 0.
  EXPECT_EQ(api.tconf_id_DeleteSection(h, "A"), 0);
  EXPECT_EQ(saved(), "[B]\r\nb=1\r\n\r\n[C]\r\n\r\n");
  // A new A starts over at occurrence 0, at the end.
  EXPECT_EQ(api.tconf_id_AddSection(h, "A"), 0);
  EXPECT_EQ(saved(), "[B]\r\nb=1\r\n\r\n[C]\r\n\r\n[A]\r\n\r\n");
}

TEST_F(TreeconfTest, DeleteItems) {
  // The first S holds x three times, then y and z; the second S holds x and w, and T lies between.
  load("[S]\r\nx=0\r\ny=y\r\nx=1\r\nx=2\r\nz=z\r\n[T]\r\n[S]\r\nx=s1\r\nw=s1\r\n");
  // Occurrence 1 of x goes and occurrence 2 becomes 1, so deleting 2 next returns 0.
  EXPECT_EQ(api.tconf_id_DeleteItemSubItem(h, "S", "x", 1), 1);
  EXPECT_EQ(api.tconf_id_DeleteItemSubItem(h, "S", "x", 2), 0);
  EXPECT_EQ(api.tconf_id_DeleteItemSubItem(h, "S", "x", -1), 0);
  EXPECT_EQ(api.tconf_id_DeleteItemSubItem(h, "S", "q", 0), 0);
  EXPECT_EQ(api.tconf_id_DeleteItemSubItem(h, "X", "x", 0), 0);
  EXPECT_EQ(api.tconf_id_DeleteItemSubItem(h, "S", "x", kMissing), 0);
  EXPECT_EQ(api.tconf_id_DeleteItemSubSection(h, "S", "x", kMissing), 0);
  EXPECT_EQ(api.tconf_id_DeleteItemSubSection(h, "X", "x", 0), 0);
  EXPECT_EQ(value("S", "x", 1), "2\0"s);
  // The first occurrence goes: the rest moves to the end of the item order.
  EXPECT_EQ(api.tconf_id_DeleteItemSubItem(h, "S", "x", 0), 1);
  // The items of the first S are now y, z, x.
  EXPECT_STREQ(api.tconf_id_GetNameAt(h, "S", 2), "x");
  EXPECT_EQ(saved(), "[S]\r\ny=y\r\nz=z\r\nx=2\r\n\r\n[S]\r\nx=s1\r\nw=s1\r\n\r\n[T]\r\n\r\n");

  // In a later occurrence of the section; a negative number means the first one.
  EXPECT_EQ(api.tconf_id_DeleteItemSubSection(h, "S", "x", 1), 1);
  EXPECT_EQ(api.tconf_id_DeleteItemSubSection(h, "S", "x", 1), 0);
  // There is no third S.
  EXPECT_EQ(api.tconf_id_DeleteItemSubSection(h, "S", "w", 2), 0);
  // -1 addresses the first S, where y goes.
  EXPECT_EQ(api.tconf_id_DeleteItemSubSection(h, "S", "y", -1), 1);
  EXPECT_EQ(api.tconf_id_DeleteItemSubSection(h, "S", "y", 0), 0);
  EXPECT_EQ(saved(), "[S]\r\nz=z\r\nx=2\r\n\r\n[S]\r\nw=s1\r\n\r\n[T]\r\n\r\n");

  EXPECT_EQ(api.tconf_id_DeleteItem(h, "S", "z"), 1);
  EXPECT_EQ(api.tconf_id_DeleteItem(h, "S", "z"), 0);
  EXPECT_EQ(api.tconf_id_DeleteItem(h, "S", "w"), 0);  // only in the second S
  EXPECT_EQ(api.tconf_id_DeleteItem(h, "X", "x"), 0);
  // Only x remains in the first S.
  EXPECT_EQ(api.tconf_id_ItemCount(h, "S"), 1);
}

TEST_F(TreeconfTest, DeleteItemRemovesEveryOccurrence) {
  load("[S]\r\nx=0\r\nx=1\r\ny=y\r\nx=2\r\n");
  // All three x go at once, and a new x is appended after y.
  EXPECT_EQ(api.tconf_id_DeleteItem(h, "S", "x"), 1);
  EXPECT_EQ(api.tconf_id_ItemCountSub(h, "S", "x"), 0);
  EXPECT_EQ(api.tconf_id_GetInt(h, "S", "x"), kMissing);
  EXPECT_EQ(api.tconf_id_AddStr(h, "S", "x", "new"), 1);
  EXPECT_EQ(saved(), "[S]\r\ny=y\r\nx=new\r\n\r\n");
}

}  // namespace
}  // namespace treeconf_test
