// GlancerDll.so driven through its exports, loaded by file name as Glancer loads it;
// the chords arrive as the named events Glancer waits on.
#include "vellum/glancerdll.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/events.h"
#include "testsupport.h"

namespace {

using namespace std::chrono_literals;
using platform::NamedEvent;

constexpr int ctrl = 17, ins = 45, c = 67, shift = 16;

class GlancerDllTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
    ASSERT_TRUE(lib.loaded()) << lib.error();
    kbdProc = lib.fn<GlancerKbdProc>("kbdProc");
    setHook = lib.fn<GlancerSetHook>("setHook");
    cc = NamedEvent::open("MFGlancerCtrlCC");
    insIns = NamedEvent::open("MFGlancerCtrlInsIns");
    ASSERT_TRUE(kbdProc && setHook && cc && insIns);
    EXPECT_EQ(setHook(1, 17, 81), 1);
  }
  void TearDown() override { unsetenv("XDG_RUNTIME_DIR"); }

  // A press or a release as the hook reports it; kbdProc's result comes back.
  long down(int vk, bool repeat = false) {
    return kbdProc(0, vk, 1 | (repeat ? GLANCER_KEY_WAS_DOWN_FLAG : 0));
  }
  long up(int vk) { return kbdProc(0, vk, 1 | GLANCER_KEY_UP_FLAG | GLANCER_KEY_WAS_DOWN_FLAG); }

  testsupport::TempDir dir;
  testsupport::Library lib{testsupport::binDir() / "GlancerDll.so"};
  GlancerKbdProc kbdProc = nullptr;
  GlancerSetHook setHook = nullptr;
  std::unique_ptr<NamedEvent> cc, insIns;
};

TEST_F(GlancerDllTest, CtrlCCSignalsItsEventAndPassesEveryKeyOn) {
  EXPECT_EQ(down(ctrl), 0);
  EXPECT_EQ(down(c), 0);
  EXPECT_EQ(up(c), 0);
  EXPECT_FALSE(cc->isSet()) << "one stroke is an ordinary copy";
  EXPECT_EQ(down(c), 0);
  EXPECT_TRUE(cc->isSet());
  EXPECT_FALSE(insIns->isSet());
  EXPECT_EQ(up(c), 0);
  EXPECT_EQ(up(ctrl), 0);
}

TEST_F(GlancerDllTest, CtrlInsInsSignalsTheOtherEvent) {
  down(ctrl);
  down(ins);
  down(ins, true);
  EXPECT_FALSE(insIns->isSet()) << "auto-repeat is no second stroke";
  up(ins);
  up(ctrl);
  down(ctrl);
  down(ins);
  EXPECT_TRUE(insIns->isSet());
  EXPECT_FALSE(cc->isSet());
}

TEST_F(GlancerDllTest, NothingForSlowOrInterruptedStrokesOrOtherHookCodes) {
  down(ctrl);
  down(c);
  std::this_thread::sleep_for(550ms);
  down(c);
  EXPECT_FALSE(cc->isSet()) << "second stroke after more than 500 ms";
  down(shift);
  down(c);
  EXPECT_FALSE(cc->isSet()) << "another key between";
  // A message only looked at, not taken, is no stroke.
  kbdProc(3, c, 1);
  kbdProc(-1, c, 1);
  EXPECT_FALSE(cc->isSet());
  down(c);
  EXPECT_TRUE(cc->isSet());
}

TEST_F(GlancerDllTest, HeldKeyFromSetHook) {
  setHook(1, 18, 81);
  down(ctrl);
  down(c);
  down(c);
  EXPECT_FALSE(cc->isSet());
  down(18);
  down(c);
  down(c);
  EXPECT_TRUE(cc->isSet());
  // A stroke key cannot be the held key.
  setHook(1, c, 81);
  cc->reset();
  down(18);
  down(c);
  down(c);
  EXPECT_TRUE(cc->isSet());
}

}  // namespace
