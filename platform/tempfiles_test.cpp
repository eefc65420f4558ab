// Held temporary files and the removal of those nobody holds; the open-files limit.
#include "platform/tempfiles.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "platform/limits.h"
#include "testsupport.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kPrefix = "vlrc.";

// Sets the file's times back by seconds, without following a link.
void age(const fs::path& p, int seconds) {
  timespec t[2];
  clock_gettime(CLOCK_REALTIME, &t[0]);
  t[0].tv_sec -= seconds;
  t[1] = t[0];
  ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), t, AT_SYMLINK_NOFOLLOW), 0) << p;
}

void make(const fs::path& p, int ageSeconds = 60) {
  testsupport::writeFile(p, "<html/>");
  age(p, ageSeconds);
}

TEST(TempFiles, HeldFileIsMadeLockedAndReleasedWithItsFile) {
  testsupport::TempDir dir;
  platform::THeldTempFile f = platform::createHeldTempFile(dir.path().string(), kPrefix);
  ASSERT_GE(f.Fd, 0);
  EXPECT_EQ(f.Error, 0);
  EXPECT_EQ(fs::path(f.Path).parent_path(), dir.path());
  EXPECT_EQ(fs::path(f.Path).filename().string().rfind("vlr", 0), 0u);
  struct stat st {};
  ASSERT_EQ(stat(f.Path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Another open file description cannot take the exclusive lock while it is held.
  int other = open(f.Path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
  const std::string path = f.Path;
  platform::releaseHeldTempFile(f);
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(f.Fd, -1);
  EXPECT_TRUE(f.Path.empty());
  close(other);

  platform::THeldTempFile none =
      platform::createHeldTempFile((dir / "no such folder").string(), kPrefix);
  EXPECT_EQ(none.Fd, -1);
  EXPECT_TRUE(none.Path.empty());
  EXPECT_EQ(none.Error, ENOENT);
}

TEST(TempFiles, OnlyStaleFilesOfOurNamingAndOwnerAreRemoved) {
  testsupport::TempDir dir;
  const fs::path d = dir.path();
  make(d / "vlr1.tmp");
  make(d / "vlrFFFF.tmp");
  make(d / "vlrA0B.tmp");
  // Not ours by name.
  make(d / "vlr12345.tmp");
  make(d / "vlrab.tmp");
  make(d / "vlr.tmp");
  make(d / "vlrG.tmp");
  make(d / "vlr1.tmp.bak");
  make(d / "xyz1.tmp");
  // Too young: a file being made is locked a moment after its creation.
  make(d / "vlr2.tmp", 0);
  // Not a regular file, or a link (never followed: its target stays).
  fs::create_directory(d / "vlr3");
  fs::rename(d / "vlr3", d / "vlr3.tmp");
  make(d / "target");
  fs::create_symlink(d / "target", d / "vlr4.tmp");
  age(d / "vlr4.tmp", 60);
  // Another user's.
  make(d / "vlr5.tmp");
  const bool chowned = chown((d / "vlr5.tmp").c_str(), 65534, 65534) == 0;

  EXPECT_EQ(platform::removeStaleTempFiles(d.string(), kPrefix), 3);
  for (const char* gone : {"vlr1.tmp", "vlrFFFF.tmp", "vlrA0B.tmp"}) {
    EXPECT_FALSE(fs::exists(d / gone)) << gone;
  }
  for (const char* kept : {"vlr12345.tmp", "vlrab.tmp", "vlr.tmp", "vlrG.tmp", "vlr1.tmp.bak",
                           "xyz1.tmp", "vlr2.tmp", "vlr3.tmp", "target"}) {
    EXPECT_TRUE(fs::exists(d / kept)) << kept;
  }
  EXPECT_TRUE(fs::is_symlink(d / "vlr4.tmp"));
  if (chowned) {
    EXPECT_TRUE(fs::exists(d / "vlr5.tmp"));
  }
}

// A file held by another running process stays; once that process is killed, the
// next removal takes it.
TEST(TempFiles, FileHeldByALiveProcessStaysUntilItIsKilled) {
  testsupport::TempDir dir;
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    platform::THeldTempFile f = platform::createHeldTempFile(dir.path().string(), kPrefix);
    char ok = f.Fd >= 0 ? 'y' : 'n';
    (void)!write(ready[1], &ok, 1);
    pause();
    _exit(0);
  }
  close(ready[1]);
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  close(ready[0]);
  ASSERT_EQ(ok, 'y');
  fs::path held;
  for (const auto& e : fs::directory_iterator(dir.path())) held = e.path();
  ASSERT_FALSE(held.empty());
  age(held, 60);

  EXPECT_EQ(platform::removeStaleTempFiles(dir.path().string(), kPrefix), 0);
  EXPECT_TRUE(fs::exists(held));

  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_EQ(platform::removeStaleTempFiles(dir.path().string(), kPrefix), 1);
  EXPECT_FALSE(fs::exists(held));
}

TEST(Limits, OpenFilesSoftLimitIsRaisedToTheHardOne) {
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
  if (before.rlim_max == RLIM_INFINITY || before.rlim_max < 64) GTEST_SKIP() << "hard limit";
  rlimit low = before;
  low.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  const long raised = platform::raiseOpenFileLimit();
  rlimit after{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &after), 0);
  EXPECT_EQ(after.rlim_cur, before.rlim_max);
  EXPECT_EQ(raised, static_cast<long>(before.rlim_max));
  setrlimit(RLIMIT_NOFILE, &before);
}

}  // namespace
