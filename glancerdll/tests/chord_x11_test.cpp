// Chords pressed by xdotool in another X client, seen by the keyboard hook, recognised
// by GlancerDll.so and signalled as the named events. Runs under xvfb-run.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/events.h"
#include "platform/x11/keyhook.h"
#include "testsupport.h"
#include "vellum/glancerdll.h"

namespace {

using platform::NamedEvent;
using platform::waitAny;

// Each test loads GlancerDll.so, installs the X keyboard hook with its kbdProc and opens both
// named events, all inside a fresh temporary runtime directory.
class ChordX11Test : public ::testing::Test {
 protected:
  // The other client, alive for the whole suite.
  static void SetUpTestSuite() { client = new testsupport::KeyTarget(); }
  static void TearDownTestSuite() { delete client; }

  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server (run under xvfb-run -a)";
    // The directory is made owner-only and set as XDG_RUNTIME_DIR before any event is opened, so
    // each test starts with its own directory.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
    ASSERT_TRUE(lib.loaded()) << lib.error();
    auto kbdProc = lib.fn<GlancerKbdProc>("kbdProc");
    auto setHook = lib.fn<GlancerSetHook>("setHook");
    ASSERT_TRUE(kbdProc && setHook);
    std::string error;
    hook = platform::x11::KeyboardHook::start(kbdProc, nullptr, &error);
    ASSERT_TRUE(hook) << error;
    // The held key is 17, Ctrl. setHook ignores the third argument.
    setHook(hook->id(), 17, 81);
    cc = NamedEvent::open("MFGlancerCtrlCC");
    insIns = NamedEvent::open("MFGlancerCtrlInsIns");
    ASSERT_TRUE(cc && insIns);
  }
  void TearDown() override {
    // The hook is stopped before the environment variable is removed.
    hook.reset();
    unsetenv("XDG_RUNTIME_DIR");
  }

  static void xdotool(const std::string& args) {
    // system runs the command through the shell, and any non-zero exit fails the test.
    ASSERT_EQ(system(("xdotool " + args).c_str()), 0) << args;
  }
  // Which event the keys set: 0 Ctrl+C+C, 1 Ctrl+Ins+Ins, -1 none within the time.
  int signalled(int timeoutMs) { return waitAny(*cc, *insIns, timeoutMs); }

  static inline testsupport::KeyTarget* client = nullptr;
  testsupport::TempDir dir;
  testsupport::Library lib{testsupport::binDir() / "GlancerDll.so"};
  std::unique_ptr<platform::x11::KeyboardHook> hook;
  std::unique_ptr<NamedEvent> cc, insIns;
};

TEST_F(ChordX11Test, CtrlCTwice) {
  // The 80 ms between chords is well within the 500 ms limit.
  xdotool("key --delay 80 ctrl+c ctrl+c");
  EXPECT_EQ(signalled(3000), 0);
  EXPECT_FALSE(insIns->isSet());
}

TEST_F(ChordX11Test, CtrlHeldWhileCIsPressedTwice) {
  // Ctrl stays down across both c presses, so the held key is down at each stroke.
  xdotool("keydown ctrl key --delay 80 c c keyup ctrl");
  EXPECT_EQ(signalled(3000), 0);
}

TEST_F(ChordX11Test, CtrlInsertTwice) {
  xdotool("key --delay 80 ctrl+Insert ctrl+Insert");
  EXPECT_EQ(signalled(3000), 1);
  EXPECT_FALSE(cc->isSet());
}

// Each of the three cases waits 700 ms, longer than the 500 ms limit, before concluding that
// nothing was signalled.
TEST_F(ChordX11Test, SingleCopyOrSlowSecondStrokeSignalsNothing) {
  xdotool("key ctrl+c");
  EXPECT_EQ(signalled(700), -1);
  // The 0.7 s sleep puts the second stroke past the 500 ms limit.
  xdotool("key ctrl+c sleep 0.7 key ctrl+c");
  EXPECT_EQ(signalled(700), -1);
  // Shift and a pressed between the strokes clear the waiting first stroke.
  xdotool("key --delay 80 ctrl+c shift+a ctrl+c");
  EXPECT_EQ(signalled(700), -1);
}

}  // namespace
