// The words of the full-text entries and, for each, the articles that hold it.
//
// Built for one pass over every word of every article: open addressing over a flat
// array of (hash, word number) slots, the words back to back in one string, and what
// is known of a word in one place, so a lookup touches a slot, the word's entry and
// its bytes and little else. A million words mostly held by one or two articles each
// are usual, so the articles of all words share one array, each word's chained
// through it, rather than a vector (and an allocation) each.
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

  size_t size() const { return words_.size(); }
  std::string_view word(uint32_t id) const {
    const Word& w = words_[id];
    return std::string_view(text_).substr(w.start, w.end - w.start);
  }
  bool hasBodies(uint32_t id) const { return words_[id].count > 0; }
  // Calls f(body) for every body noted for word id, in the order noted.
  template <typename F>
  void forEachBody(uint32_t id, F&& f) const {
    for (uint32_t e = words_[id].first; e != kNone; e = notes_[e].next) f(notes_[e].body);
  }

 private:
  static constexpr uint32_t kNone = UINT32_MAX;
  struct Slot {
    uint32_t hash = 0;
    uint32_t id = 0;  // word number + 1; 0: empty
  };
  struct Word {
    uint32_t start, end;                   // of its bytes in text_
    uint32_t first = kNone, last = kNone;  // its first and last note
    uint32_t count = 0;                    // of its notes
  };
  struct Note {
    uint32_t body;
    uint32_t next;  // the word's next note, or kNone
  };
  uint32_t intern(std::string_view word);
  void grow();

  size_t limit_;
  std::vector<Slot> slots_;
  std::string text_;
  std::vector<Word> words_;
  std::vector<Note> notes_;
};

}  // namespace idxc
