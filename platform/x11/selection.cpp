#include "platform/x11/selection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <functional>

namespace platform::x11 {

namespace {

using Clock = std::chrono::steady_clock;

// Server times are milliseconds that wrap after 49 days: a is later than b.
bool later(Time a, Time b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)) > 0;
}

std::string latin1ToUtf8(const unsigned char* p, unsigned long n) {
  std::string out;
  out.reserve(n);
  for (unsigned long i = 0; i < n; ++i) {
    if (p[i] < 0x80) {
      out += static_cast<char>(p[i]);
    } else {
      out += static_cast<char>(0xC0 | (p[i] >> 6));
      out += static_cast<char>(0x80 | (p[i] & 0x3F));
    }
  }
  return out;
}

}  // namespace

struct SelectionWatch::State {
  Display* dpy = nullptr;
  Window win = 0;
  int fixesEvent = 0;
  Atom clipboard = 0, utf8 = 0, incr = 0, target = 0, clock = 0;
  // The last owner change of each selection seen, in server time.
  bool clipboardSeen = false, primarySeen = false;
  Time clipboardChanged = 0, primaryChanged = 0;

  ~State() {
    if (dpy) {
      if (win) XDestroyWindow(dpy, win);
      XCloseDisplay(dpy);
    }
  }

  void note(const XEvent& ev) {
    if (ev.type != fixesEvent + XFixesSelectionNotify) return;
    const auto& n = reinterpret_cast<const XFixesSelectionNotifyEvent&>(ev);
    if (n.selection == clipboard) {
      clipboardSeen = true;
      clipboardChanged = n.timestamp;
    } else if (n.selection == XA_PRIMARY) {
      primarySeen = true;
      primaryChanged = n.timestamp;
    }
  }

  // Takes events in (noting the owner changes) until one that match accepts, which
  // goes to *out, or timeoutMs has passed.
  bool waitFor(const std::function<bool(const XEvent&)>& match, int timeoutMs,
               XEvent* out = nullptr) {
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    XFlush(dpy);
    for (;;) {
      while (XPending(dpy) > 0) {
        XEvent ev;
        XNextEvent(dpy, &ev);
        note(ev);
        if (match(ev)) {
          if (out) *out = ev;
          return true;
        }
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
      if (left <= 0) return false;
      pollfd p{ConnectionNumber(dpy), POLLIN, 0};
      ::poll(&p, 1, static_cast<int>(left));
    }
  }

  // The server's time now: a property changed by nothing, whose notice carries it.
  Time now(int timeoutMs) {
    XChangeProperty(dpy, win, clock, XA_INTEGER, 32, PropModeAppend, nullptr, 0);
    XEvent ev;
    const bool got = waitFor(
        [this](const XEvent& e) {
          return e.type == PropertyNotify && e.xproperty.window == win && e.xproperty.atom == clock;
        },
        timeoutMs, &ev);
    return got ? ev.xproperty.time : CurrentTime;
  }

  // The property the owner filled, deleted once read; follows a transfer in parts.
  bool takeProperty(std::string* bytes, Atom* type, int timeoutMs) {
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, win, target, 0, LONG_MAX / 4, True, AnyPropertyType, type, &format,
                           &count, &after, &data) != Success) {
      return false;
    }
    const bool parts = *type == incr;
    if (!parts && data) bytes->assign(reinterpret_cast<char*>(data), count * (format / 8));
    if (data) XFree(data);
    if (!parts) return true;
    // The deletion above asked for the first part; each new value is the next, and an
    // empty one ends the transfer.
    for (;;) {
      const bool got = waitFor(
          [this](const XEvent& e) {
            return e.type == PropertyNotify && e.xproperty.window == win &&
                   e.xproperty.atom == target && e.xproperty.state == PropertyNewValue;
          },
          timeoutMs);
      if (!got) return false;
      data = nullptr;
      if (XGetWindowProperty(dpy, win, target, 0, LONG_MAX / 4, True, AnyPropertyType, type,
                             &format, &count, &after, &data) != Success) {
        return false;
      }
      const size_t n = count * (format / 8);
      if (data) {
        bytes->append(reinterpret_cast<char*>(data), n);
        XFree(data);
      }
      if (n == 0) return true;
    }
  }

  // Asks the owner of selection for the text as asTarget, with the server time now.
  bool convert(Atom selection, Atom asTarget, int timeoutMs, std::string* bytes, Atom* type) {
    const Time at = now(timeoutMs);
    XDeleteProperty(dpy, win, target);
    XConvertSelection(dpy, selection, asTarget, target, win, at);
    XEvent ev;
    const bool got = waitFor(
        [this, selection](const XEvent& e) {
          return e.type == SelectionNotify && e.xselection.requestor == win &&
                 e.xselection.selection == selection;
        },
        timeoutMs, &ev);
    if (!got || ev.xselection.property == None) return false;
    return takeProperty(bytes, type, timeoutMs);
  }

  Text read(Selection which, int timeoutMs) {
    Text t;
    t.From = which;
    const Atom selection = which == Selection::Clipboard ? clipboard : XA_PRIMARY;
    // No owner: no text, and no need to wait for an answer that cannot come.
    if (XGetSelectionOwner(dpy, selection) == None) return t;
    std::string bytes;
    Atom type = None;
    if (convert(selection, utf8, timeoutMs, &bytes, &type)) {
      t.Ok = true;
      t.Utf8 =
          type == XA_STRING
              ? latin1ToUtf8(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size())
              : bytes;
      return t;
    }
    bytes.clear();
    if (convert(selection, XA_STRING, timeoutMs, &bytes, &type)) {
      t.Ok = true;
      t.Utf8 = latin1ToUtf8(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    }
    return t;
  }
};

std::unique_ptr<SelectionWatch> SelectionWatch::open(const char* display, std::string* error) {
  auto s = std::make_unique<State>();
  s->dpy = XOpenDisplay(display);
  if (!s->dpy) {
    if (error) *error = "cannot open the X display";
    return nullptr;
  }
  int errorBase = 0;
  if (!XFixesQueryExtension(s->dpy, &s->fixesEvent, &errorBase)) {
    if (error) *error = "the X server lacks the XFIXES extension";
    return nullptr;
  }
  s->win = XCreateSimpleWindow(s->dpy, DefaultRootWindow(s->dpy), -10, -10, 1, 1, 0, 0, 0);
  XSelectInput(s->dpy, s->win, PropertyChangeMask);
  s->clipboard = XInternAtom(s->dpy, "CLIPBOARD", False);
  s->utf8 = XInternAtom(s->dpy, "UTF8_STRING", False);
  s->incr = XInternAtom(s->dpy, "INCR", False);
  s->target = XInternAtom(s->dpy, "LEXARO_SELECTION", False);
  s->clock = XInternAtom(s->dpy, "LEXARO_CLOCK", False);
  for (Atom a : {s->clipboard, static_cast<Atom>(XA_PRIMARY)}) {
    XFixesSelectSelectionInput(s->dpy, s->win, a, XFixesSetSelectionOwnerNotifyMask);
  }
  XSync(s->dpy, False);
  return std::unique_ptr<SelectionWatch>(new SelectionWatch(std::move(s)));
}

SelectionWatch::SelectionWatch(std::unique_ptr<State> state) : state_(std::move(state)) {}

SelectionWatch::~SelectionWatch() = default;

SelectionWatch::Text SelectionWatch::readForChord(int waitMs, bool primaryUsable,
                                                  int copiedWithinMs) {
  State& s = *state_;
  const Time at = s.now(AnswerTimeoutMs);
  bool copied = s.clipboardSeen && at != CurrentTime &&
                !later(at, s.clipboardChanged + static_cast<Time>(copiedWithinMs));
  if (!copied && waitMs > 0) {
    copied = s.waitFor(
        [&s](const XEvent& e) {
          return e.type == s.fixesEvent + XFixesSelectionNotify &&
                 reinterpret_cast<const XFixesSelectionNotifyEvent&>(e).selection == s.clipboard;
        },
        waitMs);
  }
  const bool primaryNewer =
      s.primarySeen && (!s.clipboardSeen || later(s.primaryChanged, s.clipboardChanged));
  const Selection from =
      !copied && primaryUsable && primaryNewer ? Selection::Primary : Selection::Clipboard;
  return s.read(from, AnswerTimeoutMs);
}

SelectionWatch::Text SelectionWatch::read(Selection which) {
  return state_->read(which, AnswerTimeoutMs);
}

}  // namespace platform::x11
