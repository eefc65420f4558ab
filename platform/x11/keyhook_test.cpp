// The keyboard hook against a real X server: run under xvfb-run, keys pressed by
// xdotool and by the XTEST extension as a user's hands would.
#include "platform/x11/keyhook.h"

// clang-format off
// gtest before Xlib, whose macros (None, Bool, ...) clash with names inside it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// clang-format on

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;
using platform::x11::KeyboardHook;
using platform::x11::keyUpFlag;
using platform::x11::keyWasDownFlag;
using ::testing::ElementsAre;

// A stroke as the procedure saw it: virtual key, pressed or released, repeated.
struct Seen {
  int vk;
  bool up;
  bool repeat;
  bool operator==(const Seen&) const = default;
};
void PrintTo(const Seen& s, std::ostream* os) {
  *os << s.vk << (s.up ? " up" : " down") << (s.repeat && !s.up ? " repeat" : "");
}

std::mutex seenLock;
std::condition_variable seenChanged;
std::vector<Seen> seen;
std::thread::id procThread;

long record(int code, unsigned long vk, long flags) {
  std::lock_guard lock(seenLock);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(flags & 0xFFFF, 1);
  procThread = std::this_thread::get_id();
  bool up = (flags & keyUpFlag) != 0;
  seen.push_back({static_cast<int>(vk), up, !up && (flags & keyWasDownFlag) != 0});
  seenChanged.notify_all();
  return 1;  // ignored: the hook only watches
}

class KeyboardHookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server (run under xvfb-run -a)";
    // One connection for the whole program: the server resets whenever its last
    // client leaves, and refuses connections while it does.
    static Display* shared = XOpenDisplay(nullptr);
    dpy = shared;
    ASSERT_NE(dpy, nullptr);
    // A window of a client with the focus, where the keys go.
    window = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 200, 100, 0, 0, 0);
    XSelectInput(dpy, window, KeyPressMask | KeyReleaseMask);
    XMapRaised(dpy, window);
    XSync(dpy, False);
    XSetInputFocus(dpy, window, RevertToParent, CurrentTime);
    XSync(dpy, False);
    std::lock_guard lock(seenLock);
    seen.clear();
  }
  void TearDown() override {
    hook.reset();
    if (dpy) {
      system("setxkbmap -layout us >/dev/null 2>&1");
      XDestroyWindow(dpy, window);
      XSync(dpy, False);
    }
  }

  void startHook() {
    std::string error;
    hook = KeyboardHook::start(&record, nullptr, &error);
    ASSERT_TRUE(hook) << error;
  }

  // The strokes seen once count of them have arrived (or after a few seconds).
  std::vector<Seen> waitFor(size_t count) {
    std::unique_lock lock(seenLock);
    seenChanged.wait_for(lock, 5s, [&] { return seen.size() >= count; });
    return seen;
  }

  void fake(KeySym sym, bool down) {
    XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, sym), down, CurrentTime);
    XSync(dpy, False);
  }

  Display* dpy = nullptr;
  Window window = 0;
  std::unique_ptr<KeyboardHook> hook;
};

TEST_F(KeyboardHookTest, SeesCtrlCTwicePressedByXdotool) {
  startHook();
  EXPECT_NE(hook->id(), 0);
  ASSERT_EQ(system("xdotool key --delay 40 ctrl+c ctrl+c"), 0);
  // xdotool lets go of the keys in the order it pressed them.
  EXPECT_THAT(waitFor(8),
              ElementsAre(Seen{17, false, false}, Seen{67, false, false}, Seen{17, true, false},
                          Seen{67, true, false}, Seen{17, false, false}, Seen{67, false, false},
                          Seen{17, true, false}, Seen{67, true, false}));
  EXPECT_NE(procThread, std::this_thread::get_id());
}

TEST_F(KeyboardHookTest, CodesOfInsertShiftAndOtherKeys) {
  startHook();
  ASSERT_EQ(system("xdotool key --delay 20 Insert shift+a Delete F5 Cyrillic_a"), 0);
  auto strokes = waitFor(12);
  std::vector<std::pair<int, bool>> keys;
  for (const Seen& s : strokes) keys.emplace_back(s.vk, s.up);
  // xdotool binds keysyms the layout lacks to a spare keycode for a moment; such a
  // key has no code of its own.
  EXPECT_THAT(keys,
              ElementsAre(std::pair{45, false}, std::pair{45, true}, std::pair{16, false},
                          std::pair{65, false}, std::pair{16, true}, std::pair{65, true},
                          std::pair{46, false}, std::pair{46, true}, std::pair{116, false},
                          std::pair{116, true}, std::pair{0xFF, false}, std::pair{0xFF, true}));
}

TEST_F(KeyboardHookTest, TheCKeyIsCInACyrillicLayout) {
  if (system("setxkbmap -layout ru,us >/dev/null 2>&1") != 0) GTEST_SKIP() << "no setxkbmap";
  XSync(dpy, False);
  // The physical key is found through the Latin group; pressed by its keycode.
  KeyCode es = XKeysymToKeycode(dpy, XK_Cyrillic_es);
  ASSERT_NE(es, 0);
  startHook();
  XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, XK_Control_L), True, CurrentTime);
  XTestFakeKeyEvent(dpy, es, True, CurrentTime);
  XTestFakeKeyEvent(dpy, es, False, CurrentTime);
  XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, XK_Control_L), False, CurrentTime);
  XSync(dpy, False);
  EXPECT_THAT(waitFor(4), ElementsAre(Seen{17, false, false}, Seen{67, false, false},
                                      Seen{67, true, false}, Seen{17, true, false}));
}

TEST_F(KeyboardHookTest, AutoRepeatIsMarkedAsAKeyAlreadyDown) {
  XkbSetAutoRepeatRate(dpy, XkbUseCoreKbd, 100, 20);
  XAutoRepeatOn(dpy);
  XSync(dpy, False);
  startHook();
  fake(XK_Control_L, true);
  fake(XK_c, true);
  std::this_thread::sleep_for(400ms);
  fake(XK_c, false);
  fake(XK_Control_L, false);
  auto strokes = waitFor(6);
  std::this_thread::sleep_for(100ms);
  strokes = waitFor(0);
  ASSERT_GE(strokes.size(), 6u) << "the server did not repeat the key";
  EXPECT_EQ(strokes.front(), (Seen{17, false, false}));
  EXPECT_EQ(strokes[1], (Seen{67, false, false}));
  // Every later press of C (and of Ctrl, which repeats as well) is a repeat.
  int repeats = 0;
  for (size_t i = 2; i < strokes.size(); ++i) {
    if (!strokes[i].up) {
      EXPECT_TRUE(strokes[i].repeat) << i;
      repeats += strokes[i].vk == 67;
    }
  }
  EXPECT_GE(repeats, 2);
  EXPECT_EQ(strokes.back(), (Seen{17, true, false}));
}

TEST_F(KeyboardHookTest, AQuickReleaseAndPressIsANewStroke) {
  startHook();
  for (int i = 0; i < 3; ++i) {
    XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, XK_c), True, CurrentTime);
    XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, XK_c), False, CurrentTime);
  }
  XSync(dpy, False);
  EXPECT_THAT(waitFor(6),
              ElementsAre(Seen{67, false, false}, Seen{67, true, false}, Seen{67, false, false},
                          Seen{67, true, false}, Seen{67, false, false}, Seen{67, true, false}));
}

TEST_F(KeyboardHookTest, StopsWhileKeysAreComingAndStartsAgain) {
  startHook();
  std::thread typist([] { system("xdotool key --delay 5 a b c d e f g h i j k l m n o p"); });
  std::this_thread::sleep_for(30ms);
  auto start = std::chrono::steady_clock::now();
  hook.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  typist.join();
  size_t before = waitFor(0).size();
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(waitFor(0).size(), before) << "no call after the hook has stopped";

  startHook();
  ASSERT_EQ(system("xdotool key Insert"), 0);
  auto strokes = waitFor(before + 2);
  ASSERT_EQ(strokes.size(), before + 2);
  EXPECT_EQ(strokes[before], (Seen{45, false, false}));
}

TEST(KeyboardHookStart, ReportsAMissingServer) {
  std::string error;
  EXPECT_FALSE(KeyboardHook::start(&record, ":4711", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(KeyboardHook::start(nullptr, nullptr, &error));
}

}  // namespace
