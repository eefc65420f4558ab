// The words of the full-text entries and, for each, the articles that hold it.
//
// Built for one pass over every word of every article: open addressing over a flat
// array of (hash, word number) slots, the words back to back in one string, so a
// lookup touches a slot and the word's bytes and little else.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace idxc {

class WordTable {
 public:
  explicit WordTable(size_t limit) : limit_(limit) { slots_.resize(1 << 16); }

  // Notes that the article body holds word. Bodies come in ascending order; a body
  // is noted once per word, and at most limit bodies per word.
  void add(std::string_view word, uint32_t body);

  size_t size() const { return starts_.size(); }
  std::string_view word(uint32_t id) const {
    return std::string_view(text_).substr(starts_[id], ends_[id] - starts_[id]);
  }
  const std::vector<uint32_t>& bodies(uint32_t id) const { return bodies_[id]; }

 private:
  struct Slot {
    uint32_t hash = 0;
    uint32_t id = 0;  // word number + 1; 0: empty
  };
  uint32_t intern(std::string_view word);
  void grow();

  size_t limit_;
  std::vector<Slot> slots_;
  std::string text_;
  std::vector<uint32_t> starts_, ends_;
  std::vector<uint32_t> last_;  // last body noted, + 1
  std::vector<std::vector<uint32_t>> bodies_;
};

}  // namespace idxc
