#include "platform/x11/keyhook.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/record.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <bitset>
#include <cerrno>
#include <chrono>
#include <thread>

namespace platform::x11 {

namespace {

std::atomic<int> lastHookId{0};

// The virtual-key code of a keysym, or 0 for a keysym that names no key of its own.
int virtualKeyOf(KeySym sym) {
  if (sym >= XK_a && sym <= XK_z) return 'A' + static_cast<int>(sym - XK_a);
  if (sym >= XK_A && sym <= XK_Z) return 'A' + static_cast<int>(sym - XK_A);
  if (sym >= XK_0 && sym <= XK_9) return '0' + static_cast<int>(sym - XK_0);
  if (sym >= XK_F1 && sym <= XK_F24) return 112 + static_cast<int>(sym - XK_F1);
  if (sym >= XK_KP_0 && sym <= XK_KP_9) return 96 + static_cast<int>(sym - XK_KP_0);
  switch (sym) {
    case XK_BackSpace:
      return 8;
    case XK_Tab:
    case XK_ISO_Left_Tab:
      return 9;
    case XK_Return:
    case XK_KP_Enter:
      return 13;
    case XK_Shift_L:
    case XK_Shift_R:
      return 16;
    case XK_Control_L:
    case XK_Control_R:
      return vkControl;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
      return 18;
    case XK_Pause:
      return 19;
    case XK_Caps_Lock:
      return 20;
    case XK_Escape:
      return 27;
    case XK_space:
      return 32;
    case XK_Prior:
      return 33;
    case XK_Next:
      return 34;
    case XK_End:
      return 35;
    case XK_Home:
      return 36;
    case XK_Left:
      return 37;
    case XK_Up:
      return 38;
    case XK_Right:
      return 39;
    case XK_Down:
      return 40;
    case XK_Print:
      return 44;
    case XK_Insert:
      return vkInsert;
    case XK_Delete:
      return 46;
    case XK_Super_L:
      return 91;
    case XK_Super_R:
      return 92;
    case XK_Menu:
      return 93;
    case XK_Num_Lock:
      return 144;
    case XK_Scroll_Lock:
      return 145;
    default:
      return 0;
  }
}

using KeyTable = std::array<unsigned char, 256>;

// Every keycode's virtual-key code: the first keysym, group by group and level by
// level, that has one.
KeyTable buildKeyTable(Display* dpy) {
  KeyTable table;
  table.fill(vkUnknown);
  int minCode = 0, maxCode = 0;
  XDisplayKeycodes(dpy, &minCode, &maxCode);
  if (XkbDescPtr xkb = XkbGetMap(dpy, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd)) {
    for (int kc = minCode; kc <= maxCode && kc < 256; ++kc) {
      int found = 0;
      for (int g = 0; g < XkbKeyNumGroups(xkb, kc) && !found; ++g) {
        for (int l = 0; l < XkbKeyGroupWidth(xkb, kc, g) && !found; ++l) {
          found = virtualKeyOf(XkbKeySymEntry(xkb, kc, l, g));
        }
      }
      if (found) table[kc] = static_cast<unsigned char>(found);
    }
    XkbFreeKeyboard(xkb, 0, True);
    return table;
  }
  // No XKB: the core mapping, whose columns hold the first groups.
  int perCode = 0;
  KeySym* syms =
      XGetKeyboardMapping(dpy, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perCode);
  if (!syms) return table;
  for (int kc = minCode; kc <= maxCode && kc < 256; ++kc) {
    for (int i = 0; i < perCode; ++i) {
      if (int vk = virtualKeyOf(syms[(kc - minCode) * perCode + i])) {
        table[kc] = static_cast<unsigned char>(vk);
        break;
      }
    }
  }
  XFree(syms);
  return table;
}

}  // namespace

struct KeyboardHook::State {
  KeyboardProc proc = nullptr;
  int id = 0;
  Display* control = nullptr;  // context calls and the key table
  Display* data = nullptr;     // the recorded events
  XRecordContext context = 0;
  bool enabled = false;
  bool live = false;  // the server has begun to record
  int wake[2] = {-1, -1};
  std::thread thread;
  KeyTable keys{};
  std::bitset<256> down;

  ~State() {
    if (context) {
      if (enabled) XRecordDisableContext(control, context);
      XRecordFreeContext(control, context);
      XSync(control, False);
    }
    if (data) XCloseDisplay(data);
    if (control) XCloseDisplay(control);
    for (int fd : wake) {
      if (fd >= 0) ::close(fd);
    }
  }

  void onEvent(XRecordInterceptData* rec) {
    if (rec->category == XRecordStartOfData) live = true;
    if (rec->category != XRecordFromServer || rec->data_len < 1 || !rec->data) return;
    const unsigned char type = rec->data[0] & 0x7F;
    const unsigned char keycode = rec->data[1];
    if (type == MappingNotify) {
      keys = buildKeyTable(control);
      return;
    }
    if (type != KeyPress && type != KeyRelease) return;
    long flags = 1;
    if (type == KeyRelease) {
      flags |= keyUpFlag | keyWasDownFlag;
      down.reset(keycode);
    } else {
      // The server repeats a held key as presses without releases.
      if (down.test(keycode)) flags |= keyWasDownFlag;
      down.set(keycode);
    }
    proc(0, keys[keycode], flags);
  }

  static void callback(XPointer closure, XRecordInterceptData* rec) {
    static_cast<State*>(static_cast<void*>(closure))->onEvent(rec);
    XRecordFreeData(rec);
  }

  // Waits until the server reports that recording has begun, so that no key pressed
  // after start() returns is missed.
  bool waitUntilLive() {
    const int xfd = ConnectionNumber(data);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
      XRecordProcessReplies(data);
      if (live) return true;
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{xfd, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) return false;
    }
  }

  void run() {
    const int xfd = ConnectionNumber(data);
    for (;;) {
      XRecordProcessReplies(data);
      pollfd p[2] = {{xfd, POLLIN, 0}, {wake[0], POLLIN, 0}};
      int n = ::poll(p, 2, -1);
      if (n < 0 && errno != EINTR) return;
      if (p[1].revents) return;
      if (p[0].revents & (POLLERR | POLLHUP)) return;
    }
  }
};

std::unique_ptr<KeyboardHook> KeyboardHook::start(KeyboardProc proc, const char* display,
                                                  std::string* error) {
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return nullptr;
  };
  if (!proc) return fail("no hook procedure");
  auto s = std::make_unique<State>();
  s->proc = proc;
  s->control = XOpenDisplay(display);
  s->data = s->control ? XOpenDisplay(display) : nullptr;
  if (!s->data) return fail("cannot connect to the X server");
  int major = 0, minor = 0;
  if (!XRecordQueryVersion(s->control, &major, &minor)) {
    return fail("the X server has no RECORD extension");
  }
  s->keys = buildKeyTable(s->control);

  XRecordRange* range = XRecordAllocRange();
  if (!range) return fail("out of memory");
  range->device_events.first = KeyPress;
  range->device_events.last = KeyRelease;
  range->delivered_events.first = MappingNotify;
  range->delivered_events.last = MappingNotify;
  XRecordClientSpec clients = XRecordAllClients;
  s->context = XRecordCreateContext(s->control, 0, &clients, 1, &range, 1);
  XFree(range);
  if (!s->context) return fail("cannot create a RECORD context");
  // The context must exist on the server before the other connection enables it.
  XSync(s->control, False);
  if (!XRecordEnableContextAsync(s->data, s->context, &State::callback,
                                 static_cast<XPointer>(static_cast<void*>(s.get())))) {
    return fail("cannot enable the RECORD context");
  }
  s->enabled = true;
  if (!s->waitUntilLive()) return fail("the X server did not begin to record");
  if (pipe2(s->wake, O_CLOEXEC | O_NONBLOCK) != 0) return fail("cannot make a pipe");
  s->id = ++lastHookId;
  State* raw = s.get();
  s->thread = std::thread([raw] { raw->run(); });
  return std::unique_ptr<KeyboardHook>(new KeyboardHook(std::move(s)));
}

KeyboardHook::KeyboardHook(std::unique_ptr<State> state) : state_(std::move(state)) {}

KeyboardHook::~KeyboardHook() {
  const char byte = 1;
  if (::write(state_->wake[1], &byte, 1) < 0) {
    // The pipe is empty and ours, so the write cannot fail; nothing else would stop
    // the thread.
  }
  if (state_->thread.joinable()) state_->thread.join();
}

int KeyboardHook::id() const { return state_->id; }

}  // namespace platform::x11
