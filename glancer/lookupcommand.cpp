#include "glancer/lookupcommand.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/events.h"

namespace lookupcommand {

TResult signalRunningGlancer(std::string* error, const char* eventName) {
  {
    // Opened as Glancer opens it, to tell an event nobody can use from one nobody
    // watches; closed again before the test below, which needs another reader.
    std::string why;
    if (!platform::NamedEvent::open(eventName, &why)) {
      if (error) *error = "key chords are off: " + why;
      return TResult::Failed;
    }
  }
  const std::string dir = platform::eventDir(error);
  if (dir.empty()) return TResult::Failed;
  const std::string path = dir + "/" + eventName;
  // Opening for writing alone fails (ENXIO) when no process holds the event open:
  // then no Glancer is running, and a byte written would be lost.
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENXIO || errno == ENOENT) return TResult::NotRunning;
    if (error) *error = path + ": " + std::strerror(errno);
    return TResult::Failed;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode) || st.st_uid != ::getuid() ||
      (st.st_mode & 077) != 0) {
    ::close(fd);
    if (error) *error = path + ": not a private event of this user";
    return TResult::Failed;
  }
  const char byte = 1;
  const ssize_t n = ::write(fd, &byte, 1);
  const int saved = errno;
  ::close(fd);
  // A full pipe is an event already set.
  if (n == 1 || saved == EAGAIN) return TResult::Sent;
  if (error) *error = path + ": " + std::strerror(saved);
  return TResult::Failed;
}

}  // namespace lookupcommand
