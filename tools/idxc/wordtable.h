// The words of the full-text entries and, for each, the articles that hold it.
//
// Built for one pass over every word of every article: open addressing over a flat
// array of (hash, word number) slots, the words back to back in one string, so a
// lookup touches a slot and the word's bytes and little else. A million words mostly
// held by one or two articles each are usual, so the articles of all words share one
// array, each word's chained through it, rather than a vector (and an allocation) each.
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
  bool hasBodies(uint32_t id) const { return first_[id] != kNone; }
  // Calls f(body) for every body noted for word id, in the order noted.
  template <typename F>
  void forEachBody(uint32_t id, F&& f) const {
    for (uint32_t e = first_[id]; e != kNone; e = notes_[e].next) f(notes_[e].body);
  }

 private:
  static constexpr uint32_t kNone = UINT32_MAX;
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
  struct Note {
    uint32_t body;
    uint32_t next;  // the word's next note, or kNone
  };
  std::vector<Note> notes_;
  // Per word: its first and last note (kNone while it has none) and their count.
  std::vector<uint32_t> first_, last_, count_;
};

}  // namespace idxc
