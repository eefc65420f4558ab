/*
 * Implements the test-side view of Reader. Members are initialised before the constructor body
 * runs, so every bound export is looked up before the load check, and a failed load also reports
 * each missing export. The walkers go down ReadResult to RecordSet to ItemList to IndexRecord,
 * check each link and field with non-fatal expectations, and copy the contents into plain vectors
 * and strings so tests can compare them after the structures are freed. writeDict builds an index
 * file through idxw::IndexWriter and returns at the first step that fails.
 */
#include "reader_api.h"

#include <cstring>

namespace readertest {

ReaderApi::ReaderApi(const std::filesystem::path& path) : lib(path) {
  EXPECT_TRUE(lib.loaded()) << lib.error();
}

std::string keyscanPath() { return (testsupport::binDir() / "Keyscan.so").string(); }

std::vector<void*> walkList(const ItemList& list) {
  std::vector<void*> items;
  const ItemListNode* previous = nullptr;
  int32_t position = 0;
  // position counts nodes from 0, so each node's stored position must equal its index, and its
  // previous pointer must be the node visited just before it.
  for (const ItemListNode* node = list.first; node; node = node->next, ++position) {
    EXPECT_EQ(node->position, position);
    EXPECT_EQ(node->previous, previous);
    // Stops a cyclic or overlong chain instead of following it forever: with count 2, the node at
    // position 2 is still taken and the one at 3 ends the walk, so the size check below then
    // fails.
    if (position > int32_t(list.count)) {
      ADD_FAILURE() << "list runs past its count";
      break;
    }
    items.push_back(node->item);
    previous = node;
  }
  EXPECT_EQ(items.size(), list.count);
  EXPECT_EQ(list.last, previous);
  // An empty list must have both a null first and a count of 0; either one on its own fails.
  EXPECT_EQ(list.first == nullptr, list.count == 0);
  return items;
}

std::vector<std::string> walkQuerySet(const RecordSet* set) {
  std::vector<std::string> keys;
  if (!set) return keys;
  // Query records carry only a key, so every other field of the set and of each record must be
  // zero or null.
  EXPECT_EQ(set->dictionary, 0);
  EXPECT_EQ(set->cursor, 0);
  EXPECT_GT(set->records.count, 0u) << "an empty set must come back as null";
  for (void* item : walkList(set->records)) {
    auto* r = static_cast<const IndexRecord*>(item);
    EXPECT_NE(r->key, nullptr);
    EXPECT_EQ(r->next, nullptr);
    EXPECT_EQ(r->text, nullptr);
    EXPECT_EQ(r->length, 0);
    EXPECT_EQ(r->searchIndex, 0);
    EXPECT_EQ(r->source, 0);
    EXPECT_EQ(r->reserved, nullptr);
    keys.emplace_back(r->key ? r->key : "");
  }
  return keys;
}

std::vector<ReadSet> walkResult(const ReadResult* result, const std::string& key) {
  std::vector<ReadSet> sets;
  if (!result) return sets;
  EXPECT_EQ(result->cursor, 0);
  EXPECT_GT(result->sets.count, 0u) << "an empty result must come back as null";
  // Each set's records list holds one chain head per source, and the rest of that chain is reached
  // through next.
  for (void* item : walkList(result->sets)) {
    auto* set = static_cast<const RecordSet*>(item);
    EXPECT_NE(set->dictionary, 0);
    EXPECT_EQ(set->cursor, 0);
    EXPECT_GT(set->records.count, 0u);
    ReadSet out{set->dictionary, {}};
    for (void* first : walkList(set->records)) {
      std::vector<ReadRecord> group;
      for (auto* r = static_cast<const IndexRecord*>(first); r; r = r->next) {
        EXPECT_STREQ(r->key, key.c_str());
        EXPECT_NE(r->text, nullptr);
        EXPECT_EQ(r->reserved, nullptr);
        // With a null text the expectation above has already failed, and skipping avoids reading
        // text[length].
        if (!r->text) continue;
        // The text must be 0-terminated right after length bytes, and the copy takes exactly
        // length bytes.
        EXPECT_EQ(r->text[r->length], 0);
        group.push_back({r->searchIndex, r->source, std::string(r->text, size_t(r->length))});
        EXPECT_EQ(group.back().source, group.front().source) << "group mixes sources";
      }
      out.groups.push_back(std::move(group));
    }
    // Every pair of groups in a set must differ in source, so each source forms exactly one chain.
    for (size_t a = 0; a < out.groups.size(); ++a)
      for (size_t b = a + 1; b < out.groups.size(); ++b)
        EXPECT_NE(out.groups[a][0].source, out.groups[b][0].source) << "source split in two";
    sets.push_back(std::move(out));
  }
  return sets;
}

std::vector<std::pair<std::string, std::string>> tableEntries(const NameValueTable* table) {
  std::vector<std::pair<std::string, std::string>> out;
  if (!table) return out;
  EXPECT_GE(table->count, 0);
  for (int32_t i = 0; i < table->count; ++i) {
    EXPECT_NE(table->names[i], nullptr);
    const char* v = table->values[i];
    if (v) {
      // An empty string never appears as a value; an absent value is a null pointer, which reads
      // as <null>.
      EXPECT_NE(*v, 0) << "an empty value must be null";
    }
    out.emplace_back(table->names[i], v ? v : "<null>");
  }
  return out;
}

void writeDict(const std::filesystem::path& path, const std::vector<Rec>& records,
               const std::vector<std::pair<std::string, std::string>>& metadata,
               idxw::ChildOrder order) {
  idxw::IndexWriter w(order);
  for (const auto& [name, value] : metadata) ASSERT_TRUE(w.addMetadata(name, value));
  for (const Rec& r : records)
    ASSERT_TRUE(w.addRecord(r.key, uint16_t(r.searchIndex), uint16_t(r.source), r.text));
  std::string error;
  // writeFile reports its failure through error, which becomes the assertion message.
  ASSERT_TRUE(w.writeFile(path.string(), &error)) << error;
}

}  // namespace readertest
