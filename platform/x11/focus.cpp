#include "platform/x11/focus.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <mutex>

namespace platform::x11 {

namespace {

struct Connection {
  Display* dpy = nullptr;
  Window clock = 0;  // a window of ours whose property changes tell the time
  Atom clockAtom = 0, active = 0, supported = 0;
};

Connection& connection() {
  static Connection c = [] {
    Connection n;
    n.dpy = XOpenDisplay(nullptr);
    if (!n.dpy) return n;
    n.clock = XCreateSimpleWindow(n.dpy, DefaultRootWindow(n.dpy), -10, -10, 1, 1, 0, 0, 0);
    XSelectInput(n.dpy, n.clock, PropertyChangeMask);
    n.clockAtom = XInternAtom(n.dpy, "LEXARO_CLOCK", False);
    n.active = XInternAtom(n.dpy, "_NET_ACTIVE_WINDOW", False);
    n.supported = XInternAtom(n.dpy, "_NET_SUPPORTED", False);
    return n;
  }();
  return c;
}

Time serverTime(Connection& c) {
  XChangeProperty(c.dpy, c.clock, c.clockAtom, XA_INTEGER, 32, PropModeAppend, nullptr, 0);
  XFlush(c.dpy);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  for (;;) {
    while (XPending(c.dpy) > 0) {
      XEvent ev;
      XNextEvent(c.dpy, &ev);
      if (ev.type == PropertyNotify && ev.xproperty.window == c.clock) return ev.xproperty.time;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          end - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) return CurrentTime;
    pollfd p{ConnectionNumber(c.dpy), POLLIN, 0};
    ::poll(&p, 1, static_cast<int>(left));
  }
}

bool wmActivates(Connection& c) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(c.dpy, DefaultRootWindow(c.dpy), c.supported, 0, 4096, False, XA_ATOM,
                         &type, &format, &count, &after, &data) == Success &&
      data) {
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == c.active;
    XFree(data);
  }
  return found;
}

// A window that is not viewable refuses the focus with an error, which must not end the
// process as Xlib's own handler would.
bool refused = false;
int noteError(Display*, XErrorEvent*) {
  refused = true;
  return 0;
}

}  // namespace

bool focusWindow(unsigned long window) {
  static std::mutex lock;
  std::lock_guard guard(lock);
  Connection& c = connection();
  if (!c.dpy || !window) return false;
  const Time now = serverTime(c);
  if (wmActivates(c)) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window;
    ev.xclient.message_type = c.active;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = 1;  // asked by the application
    ev.xclient.data.l[1] = static_cast<long>(now);
    XSendEvent(c.dpy, DefaultRootWindow(c.dpy), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    XFlush(c.dpy);
    return true;
  }
  XSync(c.dpy, False);
  refused = false;
  XErrorHandler previous = XSetErrorHandler(noteError);
  XSetInputFocus(c.dpy, window, RevertToParent, now);
  XSync(c.dpy, False);
  XSetErrorHandler(previous);
  return !refused;
}

}  // namespace platform::x11
