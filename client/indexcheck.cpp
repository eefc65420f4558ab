#include "client/indexcheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

class File {
 public:
  // Without blocking: a FIFO would wait for a writer in open().
  explicit File(const std::string& path)
      : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {
    // A few fields here and there: reading ahead of them only delays a cold start.
    if (fd_ >= 0) posix_fadvise(fd_, 0, 0, POSIX_FADV_RANDOM);
  }
  ~File() {
    if (fd_ >= 0) ::close(fd_);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Reads len bytes at off into buf; false when they are not all in the file.
bool readAt(int fd, uint64_t off, void* buf, size_t len) {
  auto* p = static_cast<char*>(buf);
  while (len > 0) {
    ssize_t n = ::pread(fd, p, len, static_cast<off_t>(off));
    if (n <= 0) return false;
    p += n;
    len -= static_cast<size_t>(n);
    off += static_cast<uint64_t>(n);
  }
  return true;
}

uint32_t le32(const unsigned char* b) {
  return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
         static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
}

// The node at off fits: flags, record count and entries, child count. Returns the
// offset of its child entries and their number, or false.
bool nodeFits(int fd, uint64_t size, uint64_t off, uint64_t* children, unsigned* childCount) {
  unsigned char head[5];
  if (off > size || size - off < 6 || !readAt(fd, off + 1, head, 4)) return false;
  uint64_t records = static_cast<uint64_t>(le32(head)) * 8;
  uint64_t countAt = off + 5;
  if (records > size - countAt - 1) return false;
  countAt += records;
  unsigned char cc;
  if (!readAt(fd, countAt, &cc, 1)) return false;
  if (static_cast<uint64_t>(cc) * 5 > size - countAt - 1) return false;
  *children = countAt + 1;
  *childCount = cc;
  return true;
}

}  // namespace

IndexCheck checkIndexFile(const std::string& path, int* error) {
  File f(path);
  if (f.fd() < 0) {
    if (error) *error = errno;
    return errno == ENOENT || errno == ENOTDIR ? IndexCheck::missing : IndexCheck::unreadable;
  }
  struct stat st {};
  if (::fstat(f.fd(), &st) != 0) {
    if (error) *error = errno;
    return IndexCheck::unreadable;
  }
  if (!S_ISREG(st.st_mode)) {
    if (error) *error = EISDIR;
    return S_ISDIR(st.st_mode) ? IndexCheck::unreadable : IndexCheck::notIndex;
  }
  const uint64_t size = static_cast<uint64_t>(st.st_size);

  // Header lines: each starts with ';' and ends with a line feed.
  uint64_t root = 0;
  std::vector<char> buf(4096);
  for (;;) {
    char first;
    if (!readAt(f.fd(), root, &first, 1)) return IndexCheck::notIndex;
    if (first != ';') break;
    uint64_t lf = 0;
    for (uint64_t at = root; !lf && at < size; at += buf.size()) {
      size_t len = static_cast<size_t>(std::min<uint64_t>(buf.size(), size - at));
      if (!readAt(f.fd(), at, buf.data(), len)) return IndexCheck::unreadable;
      for (size_t k = 0; k < len; ++k) {
        if (buf[k] == '\n') {
          lf = at + k + 1;
          break;
        }
      }
    }
    if (!lf) return IndexCheck::notIndex;
    root = lf;
  }

  uint64_t children;
  unsigned childCount;
  if (!nodeFits(f.fd(), size, root, &children, &childCount)) return IndexCheck::notIndex;
  for (unsigned i = 0; i < childCount; ++i) {
    unsigned char entry[5];
    if (!readAt(f.fd(), children + 5ull * i, entry, 5) || entry[0] == 0) {
      return IndexCheck::notIndex;
    }
    uint64_t grandChildren;
    unsigned grandCount;
    if (!nodeFits(f.fd(), size, le32(entry + 1), &grandChildren, &grandCount)) {
      return IndexCheck::notIndex;
    }
  }
  return IndexCheck::ok;
}

std::string indexFileProblem(const std::string& path) {
  int error = 0;
  switch (checkIndexFile(path, &error)) {
    case IndexCheck::ok:
      return {};
    case IndexCheck::missing:
      return path + ": no such dictionary file";
    case IndexCheck::notIndex:
      return path + ": not an index file";
    case IndexCheck::unreadable:
      return path + ": " + (error ? std::strerror(error) : "cannot be read");
  }
  return {};
}
