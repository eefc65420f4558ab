/*
 * Implements KeySet as a linear-probing hash table whose size is a power of two. insert probes
 * from hash & mask until it meets an equal key or a slot stamped with an older generation.
 */
#include "reader/keyset.h"

#include <cstring>

namespace reader {
namespace {

// Eight bytes at a time; keys are short and this runs for every key of a merge.
uint32_t hashKey(const char* key, size_t length) {
  uint64_t h = 0x9E3779B97F4A7C15ull ^ length;
  size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    uint64_t w;
    std::memcpy(&w, key + i, 8);
    h = (h ^ w) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  }
  uint64_t tail = 0;
  std::memcpy(&tail, key + i, length - i);
  h = (h ^ tail) * 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 29;
  return static_cast<uint32_t>(h);
}

}  // namespace

void KeySet::reset() {
  used_ = 0;
  // Slots are compared only to generation_, so on wrapping to 0 every slot is zeroed and counting
  // restarts at 1.
  if (++generation_ == 0) {
    // Wrapped: stale slots could look used again.
    for (Slot& s : slots_) s.generation = 0;
    generation_ = 1;
  }
}

bool KeySet::insert(const char* key) {
  // Growing first keeps at most half the slots used, so the probe always ends. With 256 slots,
  // inserting a key when 128 are held grows the table to 512.
  if ((used_ + 1) * 2 > slots_.size()) grow();
  const size_t length = std::strlen(key);
  const uint32_t h = hashKey(key, length);
  const size_t mask = slots_.size() - 1;
  for (size_t i = h & mask;; i = (i + 1) & mask) {
    Slot& s = slots_[i];
    if (s.generation != generation_) {
      // Only the pointer is stored, so the key must stay alive until reset.
      s = Slot{generation_, h, length, key};
      ++used_;
      return true;
    }
    if (s.hash == h && s.length == length && std::memcmp(s.key, key, length) == 0) return false;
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
