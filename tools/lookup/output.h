// Buffered output to a file descriptor, and line input that flushes that output
// before it would wait for more input, so a script that writes one query and waits
// for its answer gets it, while a batch of queries costs one write per buffer.
#pragma once

#include <string>
#include <string_view>

namespace lookup {

class Output {
 public:
  explicit Output(int fd) : fd_(fd) { buf_.reserve(kLimit + 4096); }
  ~Output() { flush(); }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  std::string& buffer() { return buf_; }
  void put(std::string_view s) {
    buf_ += s;
    if (buf_.size() >= kLimit) flush();
  }
  // Call after a whole answer.
  void flushIfFull() {
    if (buf_.size() >= kLimit) flush();
  }
  bool flush();
  bool failed() const { return failed_; }

 private:
  static constexpr size_t kLimit = 64 * 1024;
  int fd_;
  std::string buf_;
  bool failed_ = false;
};

class LineInput {
 public:
  LineInput(int fd, Output& out) : fd_(fd), out_(out) { buf_.resize(64 * 1024); }

  // The next line without its LF (and without a CR before it); false at the end.
  bool next(std::string_view* line);

 private:
  int fd_;
  Output& out_;
  std::string buf_;
  std::string long_;  // a line longer than the buffer
  size_t begin_ = 0, end_ = 0;
  bool eof_ = false;
};

}  // namespace lookup
