#include "treeconf/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "platform/files.h"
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
  // Closes now; false when the close reported an error.
  bool close() {
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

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

bool writeAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// The file a save replaces: the end of a chain of symbolic links (whose target may not
// exist yet; a relative target counts from the link's folder), else path itself.
std::string resolveTarget(const char* path) {
  std::string p = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    std::string link(PATH_MAX, '\0');
    ssize_t n = ::readlink(p.c_str(), link.data(), link.size());
    if (n <= 0 || static_cast<size_t>(n) >= link.size()) break;
    link.resize(static_cast<size_t>(n));
    size_t slash = p.rfind('/');
    if (link[0] != '/' && slash != std::string::npos) link = p.substr(0, slash + 1) + link;
    p = std::move(link);
  }
  return p;
}

// The mode a newly created file would get: 0666 less the process's umask.
mode_t newFileMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

void syncFolder(const std::string& folder) {
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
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
  std::string target = resolveTarget(path);
  size_t slash = target.rfind('/');
  std::string folder = slash == std::string::npos ? "."
                       : slash == 0               ? "/"
                                                  : target.substr(0, slash);
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);

  struct stat old;
  bool replacing = ::stat(target.c_str(), &old) == 0;
  // A file the user may not write stays as it is, although its folder would let us
  // replace it.
  if (replacing && (!S_ISREG(old.st_mode) || ::access(target.c_str(), W_OK) != 0)) return 0;
  mode_t mode = replacing ? (old.st_mode & 07777) : newFileMode();

  std::string bytes = writeTree(tree);
  std::string temp = folder + "/." + base + ".XXXXXX";
  Fd fd(::mkstemp(temp.data()));
  if (fd.get() < 0) return 0;
  bool ok = ::fchmod(fd.get(), mode) == 0 && writeAll(fd.get(), bytes) && ::fsync(fd.get()) == 0;
  ok = fd.close() && ok;
  if (!ok || ::rename(temp.c_str(), target.c_str()) != 0) {
    ::unlink(temp.c_str());
    return 0;
  }
  syncFolder(folder);
  return 1;
}

}  // namespace treeconf
