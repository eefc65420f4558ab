// The system-wide keyboard hook: a thread that watches the keys of every X client
// through the RECORD extension, without grabbing or delaying them, and calls a hook
// procedure for each key press and release.
//
// The procedure gets what a keyboard hook procedure gets on the desktop the programs
// were written for: hook code 0 (an action), the virtual-key code of the key, and
// flags in which bit 31 is set for a release and bit 30 when the key was already down
// (key auto-repeat); bits 0-15 hold the repeat count, always 1. A key's code follows
// from its keysyms in every layout group, so the key that is C in a Latin layout is C
// (67) in a Cyrillic one too. The procedure's result is ignored: the hook only watches,
// every key reaches its application whatever the procedure does.
//
// The procedure runs in the hook's own thread, one call at a time.
#pragma once

#include <memory>
#include <string>

namespace platform::x11 {

using KeyboardProc = long (*)(int code, unsigned long virtualKey, long flags);

constexpr long keyUpFlag = 1L << 31;
constexpr long keyWasDownFlag = 1L << 30;

// Virtual-key codes of the keys the chords are made of.
constexpr int vkControl = 17;
constexpr int vkInsert = 45;
constexpr int vkC = 67;
// Keys that have no code of their own.
constexpr int vkUnknown = 0xFF;

class KeyboardHook {
 public:
  // Opens two connections to display (null: $DISPLAY) and starts the thread. Null
  // when there is no such X server or it lacks RECORD; *error then says why.
  static std::unique_ptr<KeyboardHook> start(KeyboardProc proc, const char* display = nullptr,
                                             std::string* error = nullptr);
  // Stops the thread (waiting for a running call of the procedure) and disconnects.
  ~KeyboardHook();
  KeyboardHook(const KeyboardHook&) = delete;
  KeyboardHook& operator=(const KeyboardHook&) = delete;

  // A number that identifies this hook in the process, never 0.
  int id() const;

  struct State;

 private:
  explicit KeyboardHook(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace platform::x11
