/*
 * Output batches bytes in buf_ and writes them with write(2), retrying on EINTR; LineInput reads
 * fd_ into a fixed buffer and returns each line as a view.
 */
#include "tools/lookup/output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lookup {

bool Output::flush() {
  size_t done = 0;
  while (done < buf_.size() && !failed_) {
    ssize_t n = ::write(fd_, buf_.data() + done, buf_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A zero-byte write also counts as failure; failed_ then stops every later flush, and the
    // buffer is cleared either way.
    if (n <= 0) {
      failed_ = true;
      break;
    }
    done += static_cast<size_t>(n);
  }
  buf_.clear();
  return !failed_;
}

bool LineInput::next(std::string_view* line) {
  long_.clear();
  for (;;) {
    const char* start = buf_.data() + begin_;
    if (auto* lf = static_cast<const char*>(std::memchr(start, '\n', end_ - begin_))) {
      size_t len = static_cast<size_t>(lf - start);
      // The returned view points into buf_ or long_, so it is valid only until the next call.
      begin_ += len + 1;
      std::string_view s(start, len);
      if (!long_.empty()) {
        long_.append(s);
        s = long_;
      }
      if (!s.empty() && s.back() == '\r') s.remove_suffix(1);
      *line = s;
      return true;
    }
    if (eof_) {
      if (begin_ == end_ && long_.empty()) return false;
      long_.append(start, end_ - begin_);
      begin_ = end_;
      std::string_view s = long_;
      if (!s.empty() && s.back() == '\r') s.remove_suffix(1);
      *line = s;
      return true;
    }
    // Keep the partial line, then wait for more input with the answers so far out.
    if (begin_ == 0 && end_ == buf_.size()) {
      // A full buffer with no LF moves whole into long_, so all of buf_ is free for the next read.
      long_.append(buf_.data(), end_);
      begin_ = end_ = 0;
    } else if (begin_ > 0) {
      std::memmove(buf_.data(), buf_.data() + begin_, end_ - begin_);
      end_ -= begin_;
      begin_ = 0;
    }
    out_.flush();
    ssize_t n;
    do {
      n = ::read(fd_, buf_.data() + end_, buf_.size() - end_);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
      eof_ = true;
    } else {
      end_ += static_cast<size_t>(n);
    }
  }
}

}  // namespace lookup
