#include "reader/keyset.h"

#include <cstring>

namespace reader {
namespace {

uint32_t hashKey(const char* key) {
  uint32_t h = 2166136261u;  // FNV-1a
  for (auto* p = reinterpret_cast<const unsigned char*>(key); *p; ++p) h = (h ^ *p) * 16777619u;
  return h;
}

}  // namespace

void KeySet::reset() {
  used_ = 0;
  if (++generation_ == 0) {
    // Wrapped: stale slots could look used again.
    for (Slot& s : slots_) s.generation = 0;
    generation_ = 1;
  }
}

bool KeySet::insert(const char* key) {
  if ((used_ + 1) * 2 > slots_.size()) grow();
  const uint32_t h = hashKey(key);
  const size_t mask = slots_.size() - 1;
  for (size_t i = h & mask;; i = (i + 1) & mask) {
    Slot& s = slots_[i];
    if (s.generation != generation_) {
      s = Slot{generation_, h, key};
      ++used_;
      return true;
    }
    if (s.hash == h && std::strcmp(s.key, key) == 0) return false;
  }
}

void KeySet::grow() {
  std::vector<Slot> old;
  old.swap(slots_);
  slots_.assign(old.empty() ? 256 : old.size() * 2, Slot{});
  const size_t mask = slots_.size() - 1;
  for (const Slot& s : old) {
    if (s.generation != generation_) continue;
    size_t i = s.hash & mask;
    while (slots_[i].generation == generation_) i = (i + 1) & mask;
    slots_[i] = s;
  }
}

}  // namespace reader
