#include "platform/replacefile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

// The file a replacement writes: the end of a chain of symbolic links (whose target
// may not exist yet), else path itself.
std::string resolveTarget(const std::string& path) {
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

bool writeAll(int fd, std::string_view bytes) {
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

// Whether name is a temporary file of a replacement of base: "." base "." and the six
// characters mkstemp chose, or base ".tmp-" and six (the name the index writer used
// before it wrote through here).
bool temporaryOf(std::string_view name, std::string_view base) {
  auto randomTail = [](std::string_view tail) {
    if (tail.size() != 6) return false;
    for (char c : tail) {
      if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
        return false;
      }
    }
    return true;
  };
  const std::string dotted = "." + std::string(base) + ".";
  const std::string older = std::string(base) + ".tmp-";
  if (name.substr(0, dotted.size()) == dotted) return randomTail(name.substr(dotted.size()));
  if (name.substr(0, older.size()) == older) return randomTail(name.substr(older.size()));
  return false;
}

// Removes what replacements of base left in folder when they were killed before their
// rename. A replacement under way holds a lock on its temporary file, so only files no
// process holds are taken; and only regular files of this user.
void removeStaleTemporaries(const std::string& folder, const std::string& base) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    if (!temporaryOf(entry->d_name, base)) continue;
    const std::string path = folder + "/" + entry->d_name;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      ::unlink(path.c_str());
    }
    ::close(fd);
  }
  ::closedir(dir);
}

void syncFolder(const std::string& folder) {
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  ::fsync(dir);
  ::close(dir);
}

}  // namespace

bool replaceFile(const std::string& path, std::initializer_list<std::string_view> parts,
                 std::string* error) {
  return replaceFile(
      path,
      [&](int fd) {
        for (std::string_view part : parts) {
          if (!writeAll(fd, part)) return false;
        }
        return true;
      },
      error);
}

bool replaceFile(const std::string& path, const std::function<bool(int fd)>& write,
                 std::string* error) {
  auto fail = [&](const char* what, int err) {
    if (error) *error = err ? std::string(what) + ": " + std::strerror(err) : what;
    return false;
  };
  if (path.empty()) return fail("no file name", 0);
  const std::string target = resolveTarget(path);
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : target.substr(0, slash);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);

  struct stat old;
  const bool replacing = ::stat(target.c_str(), &old) == 0;
  if (replacing && !S_ISREG(old.st_mode)) return fail("not a regular file", 0);
  // A file the user may not write stays as it is, although its folder would let us
  // replace it.
  if (replacing && ::access(target.c_str(), W_OK) != 0) return fail("not writable", errno);
  const mode_t mode = replacing ? (old.st_mode & 07777) : newFileMode();

  removeStaleTemporaries(folder, base);
  std::string temp = folder + "/." + base + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return fail("cannot create a temporary file", errno);
  // Held until the rename: the next replacement of this file takes only temporaries
  // that nobody holds.
  ::flock(fd, LOCK_EX);
  bool ok = ::fchmod(fd, mode) == 0;
  ok = ok && write(fd);
  ok = ok && ::fsync(fd) == 0;
  int err = ok ? 0 : errno;
  if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
    err = errno;
    ::unlink(temp.c_str());
    ::close(fd);
    return fail("cannot rename into place", err);
  }
  if (!ok) {
    ::unlink(temp.c_str());
    ::close(fd);
    return fail("write failed", err);
  }
  // The data is on disk (fsync above); a late close error changes nothing.
  ::close(fd);
  syncFolder(folder);
  return true;
}

}  // namespace platform
