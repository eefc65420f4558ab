#include "platform/tempfiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/files.h"

namespace platform {

namespace {

int lockRetrying(int fd, int op) {
  int r;
  do {
    r = ::flock(fd, op);
  } while (r != 0 && errno == EINTR);
  return r;
}

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// head, one to four upper-case hexadecimal digits, ".tmp".
bool ourName(const char* name, const std::string& head) {
  const size_t len = std::strlen(name);
  if (len < head.size() + 5 || len > head.size() + 8) return false;
  if (std::strncmp(name, head.c_str(), head.size()) != 0) return false;
  if (std::strcmp(name + len - 4, ".tmp") != 0) return false;
  for (size_t i = head.size(); i < len - 4; ++i) {
    if (!isHex(name[i])) return false;
  }
  return true;
}

}  // namespace

THeldTempFile createHeldTempFile(const std::string& dir, const std::string& prefix) {
  THeldTempFile f;
  std::string path;
  int fd = createUniqueTempFile(dir, prefix, &path);
  if (fd < 0) {
    f.Error = errno;
    return f;
  }
  // Shared, and waiting: a cleaner that took the exclusive lock in the moment since
  // the file was made lets it go at once, since the file is new.
  if (lockRetrying(fd, LOCK_SH) != 0) {
    f.Error = errno;
    ::close(fd);
    ::unlink(path.c_str());
    return f;
  }
  f.Path = path;
  f.Fd = fd;
  return f;
}

void releaseHeldTempFile(THeldTempFile& f, bool remove) {
  if (remove && !f.Path.empty()) ::unlink(f.Path.c_str());
  if (f.Fd >= 0) ::close(f.Fd);
  f = THeldTempFile{};
}

int removeStaleTempFiles(const std::string& dir, const std::string& prefix, int minAgeSeconds) {
  const std::string head = prefix.substr(0, 3);
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return 0;
  const int dfd = ::dirfd(d);
  const uid_t me = ::geteuid();
  const time_t now = std::time(nullptr);
  int removed = 0;
  while (dirent* e = ::readdir(d)) {
    if (!ourName(e->d_name, head)) continue;
    struct stat before {};
    if (::fstatat(dfd, e->d_name, &before, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(before.st_mode) || before.st_uid != me) continue;
    if (now - before.st_mtime < minAgeSeconds) continue;
    const int fd = ::openat(dfd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened {};
    bool remove = ::fstat(fd, &opened) == 0 && opened.st_ino == before.st_ino &&
                  opened.st_dev == before.st_dev && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    // Still the file looked at, under its name, and still not changed just now.
    struct stat again {};
    remove = remove && ::fstatat(dfd, e->d_name, &again, AT_SYMLINK_NOFOLLOW) == 0 &&
             again.st_ino == opened.st_ino && again.st_dev == opened.st_dev &&
             std::time(nullptr) - again.st_mtime >= minAgeSeconds;
    if (remove && ::unlinkat(dfd, e->d_name, 0) == 0) ++removed;
    ::close(fd);
  }
  ::closedir(d);
  return removed;
}

}  // namespace platform
