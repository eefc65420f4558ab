// Keys pressed as a user's hands would, through the X server's XTEST extension: for
// tests and benchmarks of what watches the keyboard.
#pragma once

#include <memory>

namespace platform::x11 {

class FakeKeyboard {
 public:
  // Null when display (null: $DISPLAY) cannot be reached or lacks XTEST.
  static std::unique_ptr<FakeKeyboard> open(const char* display = nullptr);
  ~FakeKeyboard();
  FakeKeyboard(const FakeKeyboard&) = delete;
  FakeKeyboard& operator=(const FakeKeyboard&) = delete;

  // Presses or releases the key of a keysym name ("Control_L", "c", "Insert") and
  // sends it at once. False when the layout has no key for it.
  bool key(const char* keysymName, bool down);
  // Returns once the server has handled everything sent so far.
  void sync();

 private:
  explicit FakeKeyboard(void* display) : display_(display) {}
  void* display_;
};

}  // namespace platform::x11
