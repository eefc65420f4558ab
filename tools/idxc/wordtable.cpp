#include "tools/idxc/wordtable.h"

#include <stdexcept>

namespace idxc {
namespace {

uint32_t hashOf(std::string_view s) {
  // FNV-1a, folded: cheap for the short strings words are.
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return static_cast<uint32_t>(h ^ (h >> 32));
}

}  // namespace

uint32_t WordTable::intern(std::string_view word) {
  const uint32_t h = hashOf(word);
  const size_t mask = slots_.size() - 1;
  for (size_t i = h & mask;; i = (i + 1) & mask) {
    Slot& s = slots_[i];
    if (s.id == 0) {
      if (text_.size() + word.size() > UINT32_MAX) throw std::length_error("too many words");
      const uint32_t id = static_cast<uint32_t>(words_.size());
      Word w;
      w.start = static_cast<uint32_t>(text_.size());
      text_.append(word);
      w.end = static_cast<uint32_t>(text_.size());
      words_.push_back(w);
      s.hash = h;
      s.id = id + 1;
      if (words_.size() * 2 > slots_.size()) grow();
      return id;
    }
    if (s.hash == h && this->word(s.id - 1) == word) return s.id - 1;
  }
}

void WordTable::grow() {
  std::vector<Slot> old(slots_.size() * 2);
  old.swap(slots_);
  const size_t mask = slots_.size() - 1;
  for (const Slot& s : old) {
    if (s.id == 0) continue;
    size_t i = s.hash & mask;
    while (slots_[i].id != 0) i = (i + 1) & mask;
    slots_[i] = s;
  }
}

void WordTable::add(std::string_view word, uint32_t body) {
  Word& w = words_[intern(word)];
  // Once a word has limit bodies, nothing more is noted for it; until then its last
  // note is the last body that held it.
  if (w.count >= limit_) return;
  if (w.last != kNone && notes_[w.last].body == body) return;
  if (notes_.size() >= kNone) throw std::length_error("too many words");
  const uint32_t e = static_cast<uint32_t>(notes_.size());
  notes_.push_back(Note{body, kNone});
  if (w.last == kNone) {
    w.first = e;
  } else {
    notes_[w.last].next = e;
  }
  w.last = e;
  w.count++;
}

}  // namespace idxc
