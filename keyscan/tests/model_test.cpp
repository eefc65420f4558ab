// Lookups checked against a model: random keys go into a std::map and into the
// writer; with children in byte order, the file order of a prefix query is the map's
// order. Many prefixes, in an order that exercises the path cache, every limit form,
// and a change of the active search indexes halfway. Each reader, each node layout of
// the writer; some keys with long record lists and some long texts, which the mapping
// reader reads apart from the mapping the first times and through it later.
#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "keyscan_client.h"

namespace {

using kstest::Entry;
using kstest::take;

struct Model {
  std::map<std::string, std::vector<Entry>> keys;  // records in file order
  std::set<uint16_t> active = {0, 1};

  std::vector<Entry> read(const std::string& prefix, size_t limit) const {
    std::vector<Entry> out;
    for (auto it = keys.lower_bound(prefix); it != keys.end(); ++it) {
      if (it->first.compare(0, prefix.size(), prefix) != 0) break;
      for (const auto& e : it->second) {
        if (limit && out.size() == limit) return out;
        if (active.count(static_cast<uint16_t>(e.searchIndex))) out.push_back(e);
      }
    }
    return out;
  }

  std::vector<Entry> query(const std::string& prefix, size_t limit) const {
    std::vector<Entry> out;
    for (auto it = keys.lower_bound(prefix); it != keys.end(); ++it) {
      if (it->first.compare(0, prefix.size(), prefix) != 0) break;
      if (limit && out.size() == limit) break;
      for (const auto& e : it->second) {
        if (active.count(static_cast<uint16_t>(e.searchIndex))) {
          out.push_back(kstest::keyOnly(it->first));
          break;
        }
      }
    }
    return out;
  }
};

class ModelCheck : public ::testing::TestWithParam<std::tuple<bool, idxw::Layout>> {};

TEST_P(ModelCheck, LookupsAgreeWithAMap) {
  std::mt19937 rng(20261216);
  const std::string alphabet = "abcde\x7F\x80\xE0\xFF";
  auto randomKey = [&](int maxLength) {
    std::string k(1 + rng() % maxLength, ' ');
    for (auto& c : k) c = alphabet[rng() % alphabet.size()];
    return k;
  };

  const bool mapping = std::get<0>(GetParam());
  // Grouped files get their records in ascending search index, each key's, which the
  // writer notes in the header and the reader uses to stop early.
  const bool sorted = std::get<1>(GetParam()) == idxw::Layout::grouped;
  std::map<std::string, uint16_t> lastIndex;
  Model model;
  idxw::IndexWriter w(idxw::ChildOrder::bytes, std::get<1>(GetParam()));
  for (int i = 0; i < 3000; ++i) {
    const std::string key = randomKey(8);
    const int records = i % 50 == 0 ? 40 : 1 + static_cast<int>(rng() % 3);
    for (int r = 0; r < records; ++r) {
      uint16_t si = static_cast<uint16_t>(rng() % 3);
      if (sorted) {
        auto [last, fresh] = lastIndex.try_emplace(key, si);
        si = last->second = std::max(si, last->second);
      }
      const uint16_t source = static_cast<uint16_t>(rng() % 5);
      std::string text = key + "#" + std::to_string(i) + "." + std::to_string(r);
      if (i % 20 == 0) text.resize(700 + 300 * (r % 4), static_cast<char>('a' + r % 26));
      ASSERT_TRUE(w.addRecord(key, si, source, text));
      model.keys[key].push_back(kstest::rec(si, source, key, text));
    }
  }

  testsupport::TempDir dir;
  dir.enter();  // the log written at unload stays out of the build tree
  kstest::Keyscan ks;
  ks.useMapping(mapping);
  const std::string bytes = w.build();
  ASSERT_EQ(bytes.rfind(";RecordsBySearchIndex=1\n", 0) == 0, sorted);
  const std::string path = kstest::writeIndex(dir, "model.idx", bytes);
  const int h = ks.openIndex(path.c_str());
  ASSERT_EQ(h, 1);

  // Prefixes: typing out some keys byte by byte, then random short strings (many
  // absent), then the keys themselves.
  std::vector<std::string> prefixes;
  auto it = model.keys.begin();
  for (int i = 0; i < 60 && it != model.keys.end(); ++i, std::advance(it, 37)) {
    for (size_t n = 1; n <= it->first.size(); ++n) prefixes.push_back(it->first.substr(0, n));
    if (std::distance(it, model.keys.end()) < 38) break;
  }
  for (int i = 0; i < 300; ++i) prefixes.push_back(randomKey(4));

  auto check = [&](const std::string& p) {
    SCOPED_TRACE("prefix \"" + p + "\"");
    const char* q = p.c_str();
    ASSERT_EQ(take(ks.queryByPartialKey(q)), model.query(p, 0));
    ASSERT_EQ(take(ks.readByPartialKey(q)), model.read(p, 0));
    for (int limit : {1, 2, 7, 50, 0}) {
      ASSERT_EQ(take(ks.queryByPartialKeyLimited(q, limit)), model.query(p, limit)) << limit;
      ASSERT_EQ(take(ks.id_readByPartialKeyLimited(h, q, limit)), model.read(p, limit)) << limit;
    }
    std::vector<Entry> exact;
    if (auto k = model.keys.find(p); k != model.keys.end()) {
      for (const auto& e : k->second) {
        if (model.active.count(static_cast<uint16_t>(e.searchIndex))) exact.push_back(e);
      }
    }
    ASSERT_EQ(take(ks.readByKey(q)), exact);
  };

  // The stream reader seeks through the file stream for every field: check a sample.
  const size_t stride = mapping ? 1 : 7;
  for (size_t i = 0; i < prefixes.size(); i += stride) check(prefixes[i]);
  // Full-text mode: 2 on, 1 off; the same prefixes again, newest first.
  ASSERT_EQ(ks.addSearchIndex(2), 1);
  ASSERT_EQ(ks.removeSearchIndex(1), 1);
  model.active = {0, 2};
  for (size_t i = prefixes.size(); i-- > 0;) {
    if (i % stride == 0) check(prefixes[i]);
  }
  size_t n = 0;
  for (const auto& [key, records] : model.keys) {
    if (n++ % stride == 0) check(key);
  }
}

INSTANTIATE_TEST_SUITE_P(Keyscan, ModelCheck,
                         ::testing::Combine(::testing::Values(false, true),
                                            ::testing::Values(idxw::Layout::preorder,
                                                              idxw::Layout::grouped)),
                         [](const auto& p) {
                           return std::string(std::get<0>(p.param) ? "mapping" : "stream") +
                                  (std::get<1>(p.param) == idxw::Layout::grouped ? "Grouped"
                                                                                 : "Preorder");
                         });

}  // namespace
