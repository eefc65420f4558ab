#include "glancerdll/chord.h"

namespace glancerdll {

Chord ChordRecognizer::feed(int virtualKey, bool down, bool repeat, uint32_t timeMs) {
  if (virtualKey == held_) {
    heldDown_ = down;
    return Chord::none;
  }
  // Releases change nothing, and a key the keyboard repeats is still the same stroke.
  if (!down || repeat) return Chord::none;
  if (heldDown_ && (virtualKey == vkC || virtualKey == vkInsert)) {
    if (virtualKey == firstKey_ && timeMs - firstAt_ <= maxGapMs) {
      firstKey_ = 0;
      return virtualKey == vkC ? Chord::ctrlCC : Chord::ctrlInsIns;
    }
    firstKey_ = virtualKey;
    firstAt_ = timeMs;
    return Chord::none;
  }
  firstKey_ = 0;
  return Chord::none;
}

}  // namespace glancerdll
