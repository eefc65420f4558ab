// TEventThread with the named events set from another process, as GlancerDll sets them.
#include "glancer/eventthread.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "testsupport.h"

namespace {

using namespace std::chrono_literals;
using platform::NamedEvent;

class EventThreadTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // These are static because QCoreApplication keeps references to argc and argv for as long as
    // it lives.
    static int argc = 1;
    static char name[] = "glancer_events_test";
    static char* argv[] = {name, nullptr};
    app = new QCoreApplication(argc, argv);
  }
  static void TearDownTestSuite() {
    delete app;
    app = nullptr;
  }
  void SetUp() override {
    // The fixture, and with it the temporary folder, is new for each test, so events left set by
    // one test never reach the next.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
  }
  void TearDown() override { unsetenv("XDG_RUNTIME_DIR"); }

  // Sets an event by name from a child process, as the hook does.
  static void setFromOtherProcess(const char* name) {
    // The event is set from a separate process, as the hook would set it, rather than through this
    // process's own handle.
    pid_t pid = fork();
    if (pid == 0) {
      auto event = NamedEvent::open(name);
      // The exit status is 0 only when both the open and the set succeed. _exit skips the
      // destructors and exit handlers copied from the parent, such as the QCoreApplication's.
      _exit(event && event->set() ? 0 : 1);
    }
    int status = -1;
    waitpid(pid, &status, 0);
    // A failed ASSERT returns only from this helper; the test goes on but is marked failed.
    ASSERT_EQ(status, 0);
  }

  // Runs the main thread's event loop until done() or a few seconds have passed.
  template <typename F>
  static bool spinUntil(F done, std::chrono::milliseconds limit = 5s) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      // The handler only runs from a queued call on the main thread, so without this loop a chord
      // stays handed over and never handled.
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }

  // A handler that notes each chord and the thread it ran in.
  TEventThread::THandler recorder() {
    return [this](TChord chord) {
      chords.push_back(chord);
      // This stays true only if every call came in the thread that built the fixture.
      inMainThread = inMainThread && std::this_thread::get_id() == mainThread;
    };
  }

  static inline QCoreApplication* app = nullptr;
  testsupport::TempDir dir;
  std::vector<TChord> chords;
  // This is taken when the fixture is built, in the thread that spins the event loop.
  std::thread::id mainThread = std::this_thread::get_id();
  bool inMainThread = true;
};

TEST_F(EventThreadTest, HandsEachChordToTheMainThreadAndResetsItsEvent) {
  TEventThread thread(recorder());
  ASSERT_TRUE(thread.Valid()) << thread.Error();
  auto cc = NamedEvent::open("MFGlancerCtrlCC");
  ASSERT_TRUE(cc);

  setFromOtherProcess("MFGlancerCtrlCC");
  ASSERT_TRUE(spinUntil([&] { return chords.size() == 1; }));
  EXPECT_EQ(chords[0], TChord::CtrlCC);
  // The reset happens in the worker thread after the handler has returned, so it is waited for on
  // its own.
  EXPECT_TRUE(spinUntil([&] { return !cc->isSet(); })) << "reset once handled";

  setFromOtherProcess("MFGlancerCtrlInsIns");
  ASSERT_TRUE(spinUntil([&] { return chords.size() == 2; }));
  EXPECT_EQ(chords[1], TChord::CtrlInsIns);
  EXPECT_TRUE(inMainThread);
}

TEST_F(EventThreadTest, BothAtOnceAreTwoLookUpsCtrlCCFirst) {
  auto cc = NamedEvent::open("MFGlancerCtrlCC");
  auto insIns = NamedEvent::open("MFGlancerCtrlInsIns");
  ASSERT_TRUE(cc && insIns);
  // Both events are set before the thread exists, InsIns first, yet Ctrl+C+C must be reported
  // first.
  insIns->set();
  cc->set();
  TEventThread thread(recorder());
  ASSERT_TRUE(spinUntil([&] { return chords.size() == 2; }));
  EXPECT_EQ(chords, (std::vector{TChord::CtrlCC, TChord::CtrlInsIns}));
  // Each reset cleared its own event, so no third look-up follows in the next 200 ms.
  spinUntil([] { return false; }, 200ms);
  EXPECT_EQ(chords.size(), 2u);
}

TEST_F(EventThreadTest, AChordDuringItsHandlerIsAbsorbed) {
  auto cc = NamedEvent::open("MFGlancerCtrlCC");
  ASSERT_TRUE(cc);
  int calls = 0;
  TEventThread thread([&](TChord) {
    ++calls;
    // The worker resets the event only after this handler returns, so this second press is wiped
    // out and calls stays 1.
    cc->set();  // the user presses the chord again while the first is handled
  });
  cc->set();
  ASSERT_TRUE(spinUntil([&] { return calls == 1 && !cc->isSet(); }));
  spinUntil([] { return false; }, 300ms);
  EXPECT_EQ(calls, 1);
}

TEST_F(EventThreadTest, ASwitchedOffChordIsResetWithoutItsHandler) {
  TEventThread thread(recorder());
  auto cc = NamedEvent::open("MFGlancerCtrlCC");
  auto insIns = NamedEvent::open("MFGlancerCtrlInsIns");
  ASSERT_TRUE(cc && insIns);
  // Both chords are switched off before either is set: the events must still be reset, with no
  // handler call.
  thread.SetCtrlCC(false);
  thread.SetCtrlInsIns(false);
  cc->set();
  insIns->set();
  ASSERT_TRUE(spinUntil([&] { return !cc->isSet() && !insIns->isSet(); }));
  spinUntil([] { return false; }, 100ms);
  EXPECT_TRUE(chords.empty());

  // Only Ctrl+Ins+Ins is switched back on, so of the two chords set next, only that one is
  // recorded.
  thread.SetCtrlInsIns(true);
  insIns->set();
  cc->set();
  ASSERT_TRUE(spinUntil([&] { return !cc->isSet() && !insIns->isSet() && chords.size() == 1; }));
  EXPECT_EQ(chords, std::vector{TChord::CtrlInsIns});
}

TEST_F(EventThreadTest, StopsWhetherIdleOrWaitingForTheMainThread) {
  {
    TEventThread idle(recorder());
    ASSERT_TRUE(idle.isRunning());
    auto start = std::chrono::steady_clock::now();
    idle.Stop();
    // With the 100 ms wait between stop checks, an idle thread ends well within the second
    // allowed.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_TRUE(idle.isFinished());
  }
  {
    // The thread has handed a chord over, but the main thread never gets to it.
    TEventThread busy(recorder());
    setFromOtherProcess("MFGlancerCtrlCC");
    // This gives the worker time to take the event and block in RunInMainThread, where only Stop's
    // notify can release it.
    std::this_thread::sleep_for(300ms);
    busy.Stop();
    EXPECT_TRUE(busy.isFinished());
    // The queued call runs now, but HandleChord returns at once because stopping is set.
    QCoreApplication::processEvents();
    EXPECT_TRUE(chords.empty()) << "no handler after Stop";
  }
  // A handed-over call still queued when the object dies is dropped with it.
  QCoreApplication::processEvents();
  EXPECT_TRUE(chords.empty());
}

TEST_F(EventThreadTest, RefusedEventsLeaveTheThreadUnstarted) {
  // A FIFO in place of the event's file makes opening Ctrl+Ins+Ins fail, after Ctrl+C+C has
  // opened.
  ASSERT_EQ(mkfifo((dir / "MFGlancerCtrlInsIns").c_str(), 0666), 0);
  chmod((dir / "MFGlancerCtrlInsIns").c_str(), 0666);
  TEventThread thread(recorder());
  EXPECT_FALSE(thread.Valid());
  EXPECT_NE(thread.Error().find("MFGlancerCtrlInsIns"), std::string::npos) << thread.Error();
  EXPECT_FALSE(thread.isRunning());
  // Stop is called on a thread that never started; it must still return.
  thread.Stop();
}

}  // namespace
