#include "treeconf/file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/files.h"
#include "platform/replacefile.h"
#include "treeconf/format.h"

namespace treeconf {

namespace {

// Closes a descriptor when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

bool readAll(int fd, std::string& out) {
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    out.append(buffer, static_cast<size_t>(n));
  }
}

}  // namespace

int loadFromFile(SettingsTree& tree, const char* path) {
  if (path == nullptr || *path == '\0') return 0;
  // Never waits on a FIFO or a device: only a regular file is a settings file.
  Fd fd(platform::openRegularFile(path));
  if (fd.get() < 0) return 0;
  std::string bytes;
  if (!readAll(fd.get(), bytes)) return 0;
  SettingsTree fresh;
  readTree(bytes, fresh);
  tree.replaceSections(std::move(fresh));
  tree.setFileName(path);
  return 1;
}

int saveToFile(const SettingsTree& tree, const char* path) {
  if (path == nullptr || *path == '\0') return 0;
  return platform::replaceFile(path, {writeTree(tree)}) ? 1 : 0;
}

}  // namespace treeconf
