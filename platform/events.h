// Named events: manual-reset flags that several processes of one user open by name.
//
// Each event is a FIFO named after the event in $XDG_RUNTIME_DIR, or, when that is
// not set, in the folder /tmp/lexaro-<uid> (made with mode 0700). The FIFO is made
// with mode 0600 and opened O_RDWR | O_NONBLOCK | O_NOFOLLOW, so opening never blocks
// and the opener keeps the pipe alive itself. It is used only when it is a FIFO owned
// by the calling user and closed to everyone else; a folder or a FIFO that is not is
// refused, so another user can neither signal nor watch the events.
//
// Set writes one byte (a full pipe is already set), reset reads the pipe empty, and a
// wait polls for a readable pipe. The bytes live in the pipe, not in the file: once no
// process holds an event open it is not set, so a crashed process leaves nothing set.
#pragma once

#include <memory>
#include <string>

namespace platform {

class NamedEvent {
 public:
  // Creates the event or opens the existing one. Null when the name is not a plain
  // file name or the folder or the FIFO is refused; *error then says why.
  static std::unique_ptr<NamedEvent> open(const std::string& name, std::string* error = nullptr);
  ~NamedEvent();
  NamedEvent(const NamedEvent&) = delete;
  NamedEvent& operator=(const NamedEvent&) = delete;

  // Signals the event. False only when the pipe cannot be written at all.
  bool set();
  // Clears the event.
  void reset();
  bool isSet() const;

  const std::string& path() const { return path_; }
  int fd() const { return fd_; }

 private:
  NamedEvent(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  int fd_;
  std::string path_;
};

// The folder the events live in (without a trailing '/'), made when missing; empty
// when it cannot be made or is refused.
std::string eventDir(std::string* error = nullptr);

// Waits until a or b is set or timeoutMs has passed (a negative time-out waits without
// end). Returns 0 for a, 1 for b (a first when both are set), -1 on time-out or error.
// The events stay set.
int waitAny(const NamedEvent& a, const NamedEvent& b, int timeoutMs);

}  // namespace platform
