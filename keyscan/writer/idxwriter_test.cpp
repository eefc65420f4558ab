#include "keyscan/writer/idxwriter.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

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

// The grouped layout: the root, its children, then the subtree under each child with
// the metadata's first, every node ahead of the bodies, and the header lines saying
// that the records come by search index and where the nodes end.
TEST(IndexWriter, GroupedLayoutPutsTheTopAndTheMetadataFirst) {
  idxw::IndexWriter w(idxw::ChildOrder::bytes, idxw::Layout::grouped);
  w.addHeader("v", "1");
  ASSERT_TRUE(w.addRecord("ab", 1, 0, "x"));
  ASSERT_TRUE(w.addRecord("b", 1, 0, "y"));
  ASSERT_TRUE(w.addMetadata("N", "z"));
  const std::string out = w.build();

  const std::string header = ";v=1\n;RecordsBySearchIndex=1\n;NodesEnd=";
  ASSERT_EQ(out.substr(0, header.size()), header);
  const size_t root = header.size() + 11;
  ASSERT_EQ(out[root - 1], '\n');
  const uint32_t nodesEnd = std::stoul(out.substr(header.size(), 10));

  auto u32 = [&](size_t at) {
    return uint32_t(uint8_t(out[at])) | uint32_t(uint8_t(out[at + 1])) << 8 |
           uint32_t(uint8_t(out[at + 2])) << 16 | uint32_t(uint8_t(out[at + 3])) << 24;
  };
  auto nodeSize = [&](size_t at) {
    const size_t records = u32(at + 1);
    return 6 + 8 * records + 5 * size_t(uint8_t(out[at + 5 + 8 * records]));
  };
  // Root children in byte order: '_', 'a', 'b', their nodes right after the root.
  ASSERT_EQ(out[root + 5], 3);
  const char top[] = {'_', 'a', 'b'};
  size_t at = root + nodeSize(root);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(out[root + 6 + 5 * i], top[i]);
    EXPECT_EQ(u32(root + 7 + 5 * i), at) << top[i];
    at += nodeSize(at);
  }
  // Next the chain under '_' down to the metadata key, then "ab".
  const size_t metadataKey = std::string(idxw::kMetadataPrefix).size() + 1;  // "_..N"
  for (size_t depth = 2; depth <= metadataKey; ++depth) {
    EXPECT_EQ(out[at], depth == metadataKey ? 1 : 4) << depth;
    at += nodeSize(at);
  }
  EXPECT_EQ(out[at], 1);  // "ab"
  at += nodeSize(at);
  EXPECT_EQ(at, nodesEnd);
  EXPECT_EQ(out.substr(nodesEnd), bytes({1, 0, 0, 0, 'x', 1, 0, 0, 0, 'y', 1, 0, 0, 0, 'z'}));

  // A key whose records go down in search index: the header no longer says so.
  ASSERT_TRUE(w.addRecord("b", 0, 0, "w"));
  EXPECT_EQ(w.build().substr(0, 15), ";v=1\n;NodesEnd=");
}

}  // namespace

namespace {

// Every body different, a few kilobytes each, numbered so that a read from the wrong
// offset shows.
std::string bodyText(int i) {
  std::string s = "body " + std::to_string(i) + " ";
  s.append(3000 + size_t(i % 7) * 500, static_cast<char>('a' + i % 26));
  return s;
}

// Bodies kept in a temporary file past the first megabytes: more than one chunk of
// them, bodies found again while in the file and while in memory, and the same bytes
// as a writer that keeps them all in memory, from build and from writeFile alike.
TEST(IndexWriter, BodiesKeptInAFileGiveTheSameBytes) {
  std::string folder = (std::filesystem::temp_directory_path() / "idxwriter_test.XXXXXX").string();
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  auto fill = [](idxw::IndexWriter& w) {
    for (int i = 0; i < 6000; ++i) {  // about 24 MB
      ASSERT_TRUE(w.addRecord("k" + std::to_string(i % 1000), 1, 0, bodyText(i)));
    }
    // Again, from the start (in the file by now) and from the end (still in memory).
    EXPECT_EQ(w.addBody(bodyText(0)), 0u);
    EXPECT_EQ(w.addBody(bodyText(2999)), 2999u);
    EXPECT_EQ(w.addBody(bodyText(5999)), 5999u);
    // Same length as a stored body, other bytes.
    std::string near = bodyText(1);
    near.back() = '!';
    EXPECT_EQ(w.addBody(near), 6000u);
  };
  idxw::IndexWriter memory(idxw::ChildOrder::bytes, idxw::Layout::grouped);
  idxw::IndexWriter spilled(idxw::ChildOrder::bytes, idxw::Layout::grouped);
  ASSERT_TRUE(spilled.spillBodiesTo(folder));
  fill(memory);
  fill(spilled);
  const std::string expected = memory.build();
  EXPECT_EQ(spilled.build(), expected);

  const std::string path = folder + "/out.idx";
  std::string error;
  ASSERT_TRUE(spilled.writeFile(path, &error)) << error;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::string written;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) written.append(buf, n);
  std::fclose(f);
  EXPECT_TRUE(written == expected) << written.size() << " bytes, expected " << expected.size();
  // Nothing of the temporary file is left beside the output.
  std::remove(path.c_str());
  EXPECT_EQ(::rmdir(folder.c_str()), 0) << "folder not empty";
}

}  // namespace
