// The chord recogniser: key events with their times in, a recognised chord out.
// The rules are those of vellum/glancerdll.h.
#pragma once

#include <cstdint>

namespace glancerdll {

enum class Chord { none, ctrlCC, ctrlInsIns };

constexpr int vkControl = 17;
constexpr int vkInsert = 45;
constexpr int vkC = 67;

class ChordRecognizer {
 public:
  // The longest time from the first stroke to the second.
  static constexpr uint32_t maxGapMs = 500;

  explicit ChordRecognizer(int heldKey = vkControl) : held_(heldKey) {}
  void setHeldKey(int virtualKey) { held_ = virtualKey; }

  // One key event. timeMs is any millisecond clock; it may wrap around 2^32.
  Chord feed(int virtualKey, bool down, bool repeat, uint32_t timeMs);

 private:
  int held_;
  bool heldDown_ = false;
  int firstKey_ = 0;  // the key of a first stroke waiting for its second, else 0
  uint32_t firstAt_ = 0;
};

}  // namespace glancerdll
