#include "keyscan/writer/idxwriter.h"

#include <gtest/gtest.h>

namespace {

std::string bytes(std::initializer_list<int> v) {
  std::string s;
  for (int b : v) s += static_cast<char>(b);
  return s;
}

TEST(IndexWriter, WritesTheOneKeyExampleByteForByte) {
  idxw::IndexWriter w;
  ASSERT_TRUE(w.addRecord("a", 1, 0, "x"));
  const std::string expected =
      bytes({0x04, 0, 0, 0, 0,  0x01, 'a', 0x0B, 0, 0,    0,              // root
             0x01, 1, 0, 0, 0,  1,    0,   0,    0, 0x19, 0, 0, 0, 0x00,  // node "a"
             1,    0, 0, 0, 'x'});                                        // body
  EXPECT_EQ(w.build(), expected);
}

TEST(IndexWriter, HeaderSharedBodiesFlagsAndChildOrder) {
  idxw::IndexWriter w(idxw::ChildOrder::insertion);
  w.addHeader("v", "1");
  auto body = w.addBody("same");
  ASSERT_TRUE(w.addRecord("b", 1, 2, body));
  ASSERT_TRUE(w.addRecord("a", 1, 0, "same"));  // identical text: stored once
  ASSERT_TRUE(w.setFlags("bc", 0));
  EXPECT_FALSE(w.addRecord("", 1, 0, body));
  EXPECT_FALSE(w.addRecord(std::string(256, 'k'), 1, 0, body));
  EXPECT_FALSE(w.addRecord(std::string_view("a\0b", 3), 1, 0, body));
  EXPECT_EQ(w.bodyCount(), 1u);
  EXPECT_EQ(w.keyCount(), 2u);

  const std::string out = w.build();
  ASSERT_EQ(out.substr(0, 4), ";v=1");
  // root: flags 4, no records, children 'b' then 'a' (insertion order)
  EXPECT_EQ(out[5], 0x04);
  EXPECT_EQ(out[10], 2);
  EXPECT_EQ(out[11], 'b');
  EXPECT_EQ(out[16], 'a');
  // node "b" follows the root; its child "bc" carries the overridden flags 0
  const size_t b = 5 + 6 + 10;
  EXPECT_EQ(out[b], 0x01);
  EXPECT_EQ(out[b + 13], 1);
  EXPECT_EQ(out[b + 14], 'c');
  const size_t bc = b + 14 + 5;
  EXPECT_EQ(out[bc], 0x00);
  // one body at the end
  EXPECT_EQ(out.substr(out.size() - 8), bytes({4, 0, 0, 0, 's', 'a', 'm', 'e'}));
}

TEST(IndexWriter, SameInputSameBytesAndByteOrder) {
  auto make = [] {
    idxw::IndexWriter w;
    for (const char* k : {"zeta", "alpha", "\xE9t\xE9", "al"}) w.addRecord(k, 1, 0, k);
    w.addMetadata("INFO.DictionaryName", "Test");
    return w.build();
  };
  const std::string a = make();
  EXPECT_EQ(a, make());
  // root children sorted by unsigned byte: '_' < 'a' < 'z' < 0xE9
  EXPECT_EQ(a[5], 4);
  EXPECT_EQ(a[6], '_');
  EXPECT_EQ(a[11], 'a');
  EXPECT_EQ(a[16], 'z');
  EXPECT_EQ(static_cast<uint8_t>(a[21]), 0xE9);
}

}  // namespace
