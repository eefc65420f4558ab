/*
 * Implements named events as FIFOs in a private folder. eventDir picks $XDG_RUNTIME_DIR when it is
 * absolute, or else makes a per-user folder in /tmp, and privateDir refuses either folder when its
 * type or owner is wrong; the /tmp folder is also refused when it is open to others.
 * NamedEvent::open checks the name, makes or reuses the FIFO, and opens it. It then checks the
 * open descriptor rather than the path, so a file swapped in between cannot pass. set, reset,
 * isSet and waitAny work only on the descriptor's pipe contents.
 */
#include "platform/events.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

void fail(std::string* error, const std::string& why) {
  if (error) *error = why;
}

std::string describeErrno(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

// A folder of ours that nobody else may enter or write.
bool privateDir(const std::string& dir, bool mustBeClosed, std::string* error) {
  struct stat st;
  if (lstat(dir.c_str(), &st) != 0) {
    fail(error, describeErrno("cannot examine", dir));
    return false;
  }
  // lstat does not follow links, so a symlink in place of the folder fails the S_ISDIR test.
  if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
    fail(error, dir + " is not a folder of this user");
    return false;
  }
  // $XDG_RUNTIME_DIR is the user's own by definition; our own folder in /tmp must also
  // be closed, because anyone could have made it first.
  if (mustBeClosed && (st.st_mode & 077) != 0) {
    fail(error, dir + " is open to other users");
    return false;
  }
  return true;
}

bool validName(const std::string& name) {
  // These rules keep the name to a single entry inside the folder.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.size() <= 200;
}

}  // namespace

std::string eventDir(std::string* error) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime == '/') {
    std::string dir = runtime;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return privateDir(dir, false, error) ? dir : std::string();
  }
  // snprintf rather than std::to_string, whose digit table would become a weak
  // symbol of every library this is linked into.
  char dirBuf[64];
  std::snprintf(dirBuf, sizeof dirBuf, "/tmp/lexaro-%u", static_cast<unsigned>(geteuid()));
  std::string dir = dirBuf;
  // An existing folder is accepted here and then must pass the stricter check below.
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    fail(error, describeErrno("cannot make", dir));
    return {};
  }
  return privateDir(dir, true, error) ? dir : std::string();
}

std::unique_ptr<NamedEvent> NamedEvent::open(const std::string& name, std::string* error) {
  if (!validName(name)) {
    fail(error, "not an event name: \"" + name + "\"");
    return nullptr;
  }
  std::string dir = eventDir(error);
  if (dir.empty()) return nullptr;
  std::string path = dir + "/" + name;
  if (mkfifo(path.c_str(), 0600) != 0 && errno != EEXIST) {
    fail(error, describeErrno("cannot make", path));
    return nullptr;
  }
  // O_RDWR lets the open succeed with no other reader or writer. O_NOFOLLOW refuses a symlink at
  // the path.
  int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    fail(error, describeErrno("cannot open", path));
    return nullptr;
  }
  struct stat st;
  std::string why;
  if (fstat(fd, &st) != 0) {
    why = describeErrno("cannot examine", path);
  } else if (!S_ISFIFO(st.st_mode)) {
    why = path + " is not a FIFO";
  } else if (st.st_uid != geteuid()) {
    why = path + " belongs to another user";
  } else if ((st.st_mode & 077) != 0) {
    why = path + " is open to other users";
  } else if ((st.st_mode & 0600) != 0600 && fchmod(fd, 0600) != 0) {
    // A umask that took our own bits away; anyone else's stay off.
    why = describeErrno("cannot set the mode of", path);
  }
  if (!why.empty()) {
    ::close(fd);
    fail(error, why);
    return nullptr;
  }
  return std::unique_ptr<NamedEvent>(new NamedEvent(fd, std::move(path)));
}

NamedEvent::~NamedEvent() { ::close(fd_); }

bool NamedEvent::set() {
  const char byte = 1;
  for (;;) {
    if (::write(fd_, &byte, 1) == 1) return true;
    if (errno == EINTR) continue;
    // EAGAIN means the pipe is full, so the event is already set; any other error is reported as
    // failure.
    return errno == EAGAIN;  // full: set many times over
  }
}

void NamedEvent::reset() {
  char buf[512];
  for (;;) {
    ssize_t n = ::read(fd_, buf, sizeof buf);
    // The loop reads until the non-blocking read fails, normally with EAGAIN once the pipe is
    // empty.
    if (n > 0) continue;
    if (n < 0 && errno == EINTR) continue;
    return;
  }
}

bool NamedEvent::isSet() const {
  pollfd p{fd_, POLLIN, 0};
  // A zero time-out only looks at the pipe and consumes nothing, so isSet leaves the event set.
  return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

int waitAny(const NamedEvent& a, const NamedEvent& b, int timeoutMs) {
  pollfd p[2] = {{a.fd(), POLLIN, 0}, {b.fd(), POLLIN, 0}};
  int n;
  do {
    // After an interruption the wait starts again with the full time-out.
    n = ::poll(p, 2, timeoutMs < 0 ? -1 : timeoutMs);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) return -1;
  // When both are readable, a is checked first and wins.
  if (p[0].revents & POLLIN) return 0;
  if (p[1].revents & POLLIN) return 1;
  return -1;
}

}  // namespace platform
