// The exported functions of GlancerDll (contract in vellum/glancerdll.h).
#include "vellum/glancerdll.h"

#include <chrono>
#include <memory>
#include <mutex>

#include "glancerdll/chord.h"
#include "platform/events.h"
#include "vellum/export.h"

namespace {

using glancerdll::Chord;

std::mutex lock;
glancerdll::ChordRecognizer recognizer;
std::unique_ptr<platform::NamedEvent> events[2];
int hookHandle = 0;

uint32_t nowMs() {
  auto t = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(t).count());
}

// Opened at the first chord and kept; an event that cannot be opened is tried again
// at the next one.
void signal(Chord chord) {
  const int i = chord == Chord::ctrlCC ? 0 : 1;
  if (!events[i])
    events[i] = platform::NamedEvent::open(i == 0 ? "MFGlancerCtrlCC" : "MFGlancerCtrlInsIns");
  if (events[i]) events[i]->set();
}

}  // namespace

VELLUM_EXPORT long kbdProc(int code, unsigned long virtualKey, long flags) {
  try {
    if (code != 0 || virtualKey > 0xFF) return 0;
    std::lock_guard guard(lock);
    bool up = (flags & GLANCER_KEY_UP_FLAG) != 0;
    bool repeat = !up && (flags & GLANCER_KEY_WAS_DOWN_FLAG) != 0;
    Chord chord = recognizer.feed(static_cast<int>(virtualKey), !up, repeat, nowMs());
    if (chord != Chord::none) signal(chord);
  } catch (...) {
  }
  return 0;
}

VELLUM_EXPORT int setHook(int hook, int heldKey, int /*unused*/) {
  try {
    std::lock_guard guard(lock);
    hookHandle = hook;
    // A held key that is itself a stroke key would make both chords impossible.
    if (heldKey > 0 && heldKey <= 0xFF && heldKey != glancerdll::vkC &&
        heldKey != glancerdll::vkInsert) {
      recognizer.setHeldKey(heldKey);
    }
  } catch (...) {
  }
  return 1;
}
