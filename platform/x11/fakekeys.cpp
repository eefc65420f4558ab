#include "platform/x11/fakekeys.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace platform::x11 {

namespace {
Display* dpy(void* d) { return static_cast<Display*>(d); }
}  // namespace

std::unique_ptr<FakeKeyboard> FakeKeyboard::open(const char* display) {
  Display* d = XOpenDisplay(display);
  if (!d) return nullptr;
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(d, &event, &error, &major, &minor)) {
    XCloseDisplay(d);
    return nullptr;
  }
  return std::unique_ptr<FakeKeyboard>(new FakeKeyboard(d));
}

FakeKeyboard::~FakeKeyboard() { XCloseDisplay(dpy(display_)); }

bool FakeKeyboard::key(const char* keysymName, bool down) {
  KeySym sym = XStringToKeysym(keysymName);
  KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(dpy(display_), sym);
  if (!code) return false;
  XTestFakeKeyEvent(dpy(display_), code, down ? True : False, CurrentTime);
  XFlush(dpy(display_));
  return true;
}

void FakeKeyboard::sync() { XSync(dpy(display_), False); }

}  // namespace platform::x11
