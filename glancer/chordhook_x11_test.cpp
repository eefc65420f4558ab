// The whole way of a chord under a real X server: xdotool presses it in another
// client, the hook installed by TChordHook sees it, GlancerDll signals the event and
// TEventThread hands it to the handler on the main thread. Runs under xvfb-run.
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "glancer/chordhook.h"
#include "glancer/eventthread.h"
#include "testsupport.h"

namespace {

using namespace std::chrono_literals;

class ChordHookTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "glancer_chordhook_test";
    static char* argv[] = {name, nullptr};
    app = new QCoreApplication(argc, argv);
    client = new testsupport::KeyTarget();
  }
  static void TearDownTestSuite() {
    delete client;
    delete app;
  }
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server (run under xvfb-run -a)";
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
  }
  void TearDown() override { unsetenv("XDG_RUNTIME_DIR"); }

  // Presses keys in the other client and runs the main loop for a while after.
  std::vector<TChord> press(const std::string& keys, std::chrono::milliseconds settle = 700ms) {
    std::thread hands([keys] { system(("xdotool " + keys).c_str()); });
    auto end = std::chrono::steady_clock::now() + 3s;
    bool joined = false;
    while (std::chrono::steady_clock::now() < end) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      if (!joined && chords.empty()) continue;
      if (!joined) {
        hands.join();
        joined = true;
        end = std::chrono::steady_clock::now() + settle;
      }
    }
    if (!joined) hands.join();
    return chords;
  }

  static inline QCoreApplication* app = nullptr;
  static inline testsupport::KeyTarget* client = nullptr;
  testsupport::TempDir dir;
  std::vector<TChord> chords;
};

TEST_F(ChordHookTest, ChordsReachTheHandlerAndNothingElseDoes) {
  TChordHook hook;
  ASSERT_TRUE(hook.Install());
  EXPECT_NE(hook.HookHandle(), 0);
  TEventThread events([this](TChord chord) { chords.push_back(chord); });
  ASSERT_TRUE(events.Valid()) << events.Error();

  EXPECT_EQ(press("key ctrl+c"), std::vector<TChord>{}) << "a single copy";
  EXPECT_EQ(press("key --delay 80 ctrl+c ctrl+c"), std::vector{TChord::CtrlCC});
  chords.clear();
  EXPECT_EQ(press("key --delay 80 ctrl+Insert ctrl+Insert"), std::vector{TChord::CtrlInsIns});
  chords.clear();

  hook.Remove();
  EXPECT_FALSE(hook.Installed());
  EXPECT_EQ(press("key --delay 80 ctrl+c ctrl+c"), std::vector<TChord>{}) << "hook removed";
}

TEST_F(ChordHookTest, InstallFailsWithoutTheLibraryOrItsExports) {
  TChordHook hook;
  EXPECT_FALSE(hook.Install("NoSuchLibrary.dll"));
  // A library without the two exports.
  EXPECT_FALSE(hook.Install("mcr.dll"));
  EXPECT_FALSE(hook.Installed());
  EXPECT_TRUE(hook.Install("GlancerDll.dll"));
}

}  // namespace
