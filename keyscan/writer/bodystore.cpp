#include "keyscan/writer/bodystore.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <utility>

namespace idxw {
namespace {

// Bytes gathered in memory before they go to the file in one write.
constexpr size_t kSpillChunk = size_t{8} << 20;

bool writeAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

bool preadAll(int fd, char* p, size_t n, uint64_t offset) {
  while (n > 0) {
    const ssize_t r = ::pread(fd, p, n, static_cast<off_t>(offset));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
    offset += static_cast<uint64_t>(r);
  }
  return true;
}

}  // namespace

BodyStore::BodyStore(BodyStore&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      spilled_(std::exchange(other.spilled_, 0)),
      buffer_(std::move(other.buffer_)) {}

BodyStore& BodyStore::operator=(BodyStore&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    spilled_ = std::exchange(other.spilled_, 0);
    buffer_ = std::move(other.buffer_);
  }
  return *this;
}

BodyStore::~BodyStore() {
  if (fd_ >= 0) ::close(fd_);
}

bool BodyStore::spillTo(const std::string& folder) {
  if (fd_ >= 0) return true;
  // Unnamed where the file system allows, so that nothing is left behind whatever
  // happens to the process; else named, and the name removed at once.
  fd_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    std::string name = folder + "/.bodies.XXXXXX";
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) return false;
    ::unlink(name.c_str());
  }
  return true;
}

void BodyStore::spill() {
  if (!writeAll(fd_, buffer_.data(), buffer_.size())) {
    // A full disk, say: part of the chunk may be in the file, so no going on.
    throw std::runtime_error("cannot write the temporary file of the article bodies");
  }
  spilled_ += buffer_.size();
  buffer_.clear();
}

void BodyStore::append(std::string_view bytes) {
  buffer_.append(bytes);
  if (fd_ >= 0 && buffer_.size() >= kSpillChunk) spill();
}

std::string BodyStore::read(uint64_t offset, size_t length) const {
  std::string out(length, '\0');
  size_t done = 0;
  if (offset < spilled_) {
    done = static_cast<size_t>(std::min<uint64_t>(length, spilled_ - offset));
    if (!preadAll(fd_, out.data(), done, offset)) {
      throw std::runtime_error("cannot read back the temporary file of the article bodies");
    }
  }
  if (done < length) buffer_.copy(out.data() + done, length - done, offset + done - spilled_);
  return out;
}

void BodyStore::appendTo(std::string& out) const { out += read(0, static_cast<size_t>(size())); }

bool BodyStore::writeTo(int fd) const {
  // The file's bytes go from file to file inside the kernel where it can; else (other
  // file systems, older kernels) through a buffer.
  loff_t at = 0;
  while (static_cast<uint64_t>(at) < spilled_) {
    const ssize_t n = ::copy_file_range(
        fd_, &at, fd, nullptr, static_cast<size_t>(spilled_ - static_cast<uint64_t>(at)), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
  }
  std::string chunk;
  while (static_cast<uint64_t>(at) < spilled_) {
    if (chunk.empty()) chunk.resize(kSpillChunk);
    const size_t n =
        static_cast<size_t>(std::min<uint64_t>(chunk.size(), spilled_ - static_cast<uint64_t>(at)));
    if (!preadAll(fd_, chunk.data(), n, static_cast<uint64_t>(at))) {
      if (errno == 0) errno = EIO;
      return false;
    }
    if (!writeAll(fd, chunk.data(), n)) return false;
    at += static_cast<loff_t>(n);
  }
  return writeAll(fd, buffer_.data(), buffer_.size());
}

}  // namespace idxw
