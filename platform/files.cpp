/*
 * Implements the file services on POSIX calls. Pattern search escapes the pattern and runs
 * glob(3); the current and folder paths go through std::filesystem; openRegularFile checks the
 * file type on the open descriptor. Temporary names come from createUniqueTempFile, which
 * uniqueTempFile wraps and closes. A process-wide atomic counter keeps successive calls starting
 * from different numbers.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <glob.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace platform {

std::vector<std::string> findFiles(const std::string& pattern) {
  // Names may hold '[' and '\\'; only '*' and '?' are wildcards.
  std::string escaped;
  escaped.reserve(pattern.size());
  for (char c : pattern) {
    if (c == '[' || c == '\\') escaped += '\\';
    escaped += c;
  }
  std::vector<std::string> out;
  glob_t g{};
  // When nothing matches, glob returns nonzero and out stays empty; globfree still runs on the
  // zero-initialised g.
  if (glob(escaped.c_str(), 0, nullptr, &g) == 0) {
    for (size_t i = 0; i < g.gl_pathc; ++i) out.emplace_back(g.gl_pathv[i]);
  }
  globfree(&g);
  std::sort(out.begin(), out.end());
  return out;
}

std::string currentDir() {
  std::error_code ec;
  auto p = std::filesystem::current_path(ec);
  return ec ? std::string() : p.string();
}

std::string folderPath(const std::string& dir) {
  std::string path = std::filesystem::absolute(dir).lexically_normal().string();
  // "/usr/bin" becomes "/usr/bin/"; "/" already ends in a slash and stays as it is.
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

bool setCurrentDir(const std::string& dir) {
  std::error_code ec;
  std::filesystem::current_path(dir, ec);
  return !ec;
}

int openRegularFile(const char* path, bool* notRegular) {
  if (notRegular) *notRegular = false;
  if (path == nullptr) {
    errno = ENOENT;
    return -1;
  }
  // O_NONBLOCK keeps a FIFO without a writer from holding open() up; it is cleared again once
  // fstat shows a regular file.
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    // close() may overwrite errno, so the fstat error is kept and restored for the caller.
    const int err = errno;
    ::close(fd);
    errno = err;
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    if (notRegular) *notRegular = true;
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

std::string tempDir() {
  const char* env = std::getenv("TMPDIR");
  std::string dir = (env && *env) ? env : "/tmp";
  if (dir.back() != '/') dir += '/';
  return dir;
}

int createUniqueTempFile(const std::string& dir, const std::string& prefix, std::string* path) {
  static std::atomic<unsigned> counter{0};
  std::string base = dir;
  if (!base.empty() && base.back() != '/') base += '/';
  // Only the first three characters are used, so "vlrc." gives "vlr"; a shorter prefix such as "x"
  // is used whole.
  std::string head = prefix.substr(0, 3);
  // Successive calls start far apart; each call then tries every one of the 65536
  // numbers once, so it fails only when all of them are taken.
  unsigned start =
      (static_cast<unsigned>(getpid()) ^
       static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count())) +
      counter.fetch_add(1) * 2654435761u;
  for (unsigned attempt = 0; attempt <= 0xFFFFu; ++attempt) {
    // The number wraps within 16 bits: with start 0xFFFE, attempt 3 gives 0x0001.
    unsigned n = (start + attempt) & 0xFFFFu;
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", n);
    std::string candidate = base + head + hex + ".tmp";
    int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
      if (path) *path = candidate;
      return fd;
    }
    // Any error other than a taken name, such as a missing folder, ends the search at once.
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

std::string uniqueTempFile(const std::string& dir, const std::string& prefix) {
  std::string path;
  int fd = createUniqueTempFile(dir, prefix, &path);
  // On success the new empty file stays on disk and only the descriptor is closed.
  if (fd < 0) return {};
  ::close(fd);
  return path;
}

}  // namespace platform
