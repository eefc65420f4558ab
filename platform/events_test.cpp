// Named events between processes: FIFOs in a private folder.
#include "platform/events.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "testsupport.h"

namespace {

namespace fs = std::filesystem;
using platform::NamedEvent;
using platform::waitAny;

// Every case gets its own runtime folder, so cases and programs never meet.
class NamedEventTest : public ::testing::Test {
 protected:
  // The folder is made owner-only, as a runtime folder would be.
  void SetUp() override {
    fs::permissions(dir.path(), fs::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
  }
  // Unset afterwards, so later cases never see a folder that has been removed.
  void TearDown() override { unsetenv("XDG_RUNTIME_DIR"); }

  std::unique_ptr<NamedEvent> open(const std::string& name) {
    std::string error;
    auto event = NamedEvent::open(name, &error);
    // EXPECT rather than ASSERT, because the helper returns a value; callers check the pointer
    // themselves.
    EXPECT_TRUE(event) << error;
    return event;
  }

  // Runs body in a child process and returns its exit status (or -signal).
  template <typename F>
  static int inChild(F body) {
    pid_t pid = fork();
    // _exit ends the child with body's result without running the test framework's exit handlers.
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    // A killed child gives the negative signal number, so SIGKILL compares equal to -SIGKILL.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  }

  testsupport::TempDir dir;
};

TEST_F(NamedEventTest, SetIsManualResetAndSurvivesAFullPipe) {
  auto a = open("MFGlancerCtrlCC");
  auto b = open("MFGlancerCtrlInsIns");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(fs::status(dir / "MFGlancerCtrlCC").type(), fs::file_type::fifo);
  EXPECT_EQ(fs::status(dir / "MFGlancerCtrlCC").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);

  EXPECT_FALSE(a->isSet());
  EXPECT_EQ(waitAny(*a, *b, 0), -1);
  EXPECT_TRUE(a->set());
  EXPECT_EQ(waitAny(*a, *b, 0), 0);
  EXPECT_EQ(waitAny(*a, *b, 0), 0) << "a wait must not clear the event";
  a->reset();
  EXPECT_FALSE(a->isSet());

  // Far more sets than the pipe holds: each still succeeds, and one reset clears all.
  for (int i = 0; i < 200000; ++i) ASSERT_TRUE(a->set()) << i;
  a->reset();
  EXPECT_FALSE(a->isSet());

  // Both set: a is reported first, b after a is reset.
  a->set();
  b->set();
  EXPECT_EQ(waitAny(*a, *b, 0), 0);
  a->reset();
  EXPECT_EQ(waitAny(*a, *b, 0), 1);
}

TEST_F(NamedEventTest, AnotherProcessSignalsByName) {
  auto a = open("MFGlancerCtrlCC");
  auto b = open("MFGlancerCtrlInsIns");
  ASSERT_TRUE(a && b);
  pid_t pid = fork();
  if (pid == 0) {
    // The pause gives the parent time to be inside waitAny before b is set.
    usleep(50 * 1000);
    auto other = NamedEvent::open("MFGlancerCtrlInsIns");
    _exit(other && other->set() ? 0 : 1);
  }
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(waitAny(*a, *b, 10000), 1);
  // The ten-second limit only bounds a hang; finishing under five seconds shows the wait ended on
  // the signal.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_EQ(status, 0);
  // The byte stays in the pipe after the signalling process has gone.
  EXPECT_TRUE(b->isSet());
  EXPECT_FALSE(a->isSet());
}

TEST_F(NamedEventTest, WaitTimesOut) {
  auto a = open("a");
  auto b = open("b");
  ASSERT_TRUE(a && b);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(waitAny(*a, *b, 100), -1);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(90));
}

TEST_F(NamedEventTest, AKilledProcessLeavesNothingSet) {
  int result = inChild([] {
    auto event = NamedEvent::open("MFGlancerCtrlCC");
    if (event) event->set();
    // The child dies without closing anything, and its byte is gone with it.
    raise(SIGKILL);
    return 0;
  });
  ASSERT_EQ(result, -SIGKILL);
  ASSERT_EQ(fs::status(dir / "MFGlancerCtrlCC").type(), fs::file_type::fifo);

  auto a = open("MFGlancerCtrlCC");
  auto b = open("MFGlancerCtrlInsIns");
  ASSERT_TRUE(a && b);
  // The FIFO file remains, but the earlier set does not.
  EXPECT_FALSE(a->isSet());
  EXPECT_EQ(inChild([] {
              auto event = NamedEvent::open("MFGlancerCtrlCC");
              return event && event->set() ? 0 : 1;
            }),
            0);
  EXPECT_EQ(waitAny(*a, *b, 1000), 0);
}

TEST_F(NamedEventTest, RefusesWhatIsNotOursAndPrivate) {
  auto path = [&](const char* name) { return (dir / name).string(); };
  ASSERT_EQ(mkfifo(path("open").c_str(), 0600), 0);
  // 0622 adds write access for group and others, which open must refuse.
  chmod(path("open").c_str(), 0622);
  ASSERT_EQ(mkfifo(path("grouped").c_str(), 0600), 0);
  chmod(path("grouped").c_str(), 0640);
  testsupport::writeFile(dir / "file", "");
  chmod(path("file").c_str(), 0600);
  ASSERT_EQ(mkfifo(path("target").c_str(), 0600), 0);
  // The link points to a valid FIFO, so only O_NOFOLLOW can refuse it.
  fs::create_symlink(dir / "target", dir / "link");
  fs::create_directory(dir / "folder");

  // The last four names fail validName; "file" is refused as not a FIFO, and the others are
  // refused when opened or examined.
  for (const char* name : {"open", "grouped", "file", "link", "folder", "", ".", "..", "a/b"}) {
    std::string error;
    EXPECT_FALSE(NamedEvent::open(name, &error)) << name;
    EXPECT_FALSE(error.empty()) << name;
  }
  // The refused FIFO is left as it was, not repaired behind its owner's back.
  EXPECT_EQ(fs::status(dir / "open").permissions(), fs::perms::owner_read | fs::perms::owner_write |
                                                        fs::perms::group_write |
                                                        fs::perms::others_write);
}

TEST_F(NamedEventTest, WithoutARuntimeFolderUsesAPrivateFolderInTmp) {
  unsetenv("XDG_RUNTIME_DIR");
  // The process id keeps this name apart from other runs that share the folder in /tmp.
  const std::string name = "lexaro-test-" + std::to_string(getpid());
  auto event = open(name);
  ASSERT_TRUE(event);
  const fs::path folder = "/tmp/lexaro-" + std::to_string(geteuid());
  EXPECT_EQ(fs::path(event->path()), folder / name);
  EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all);
  EXPECT_EQ(fs::status(folder / name).type(), fs::file_type::fifo);
  // The FIFO lies outside the test's temporary folder, so it is removed here.
  fs::remove(folder / name);
}

TEST_F(NamedEventTest, RefusesAFifoOrFolderOfAnotherUser) {
  // Only root can hand files to another user.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
  const uid_t nobody = 65534;
  ASSERT_EQ(mkfifo((dir / "theirs").c_str(), 0600), 0);
  ASSERT_EQ(chown((dir / "theirs").c_str(), nobody, nobody), 0);
  std::string error;
  EXPECT_FALSE(NamedEvent::open("theirs", &error));
  EXPECT_NE(error.find("another user"), std::string::npos) << error;

  fs::create_directory(dir / "runtime");
  ASSERT_EQ(chown((dir / "runtime").c_str(), nobody, nobody), 0);
  setenv("XDG_RUNTIME_DIR", (dir / "runtime").c_str(), 1);
  EXPECT_FALSE(NamedEvent::open("MFGlancerCtrlCC", &error));
  // The foreign folder is refused before any FIFO is made in it.
  EXPECT_FALSE(fs::exists(dir / "runtime" / "MFGlancerCtrlCC"));
}

}  // namespace
