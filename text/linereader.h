// Walks a text line by line; a line ends at LF, and a CR before it is dropped.
#pragma once

#include <cstddef>
#include <string_view>

namespace text {

class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {}
  // The next line, or false at the end of the text.
  bool next(std::string_view* line) {
    if (pos_ >= text_.size()) return false;
    start_ = pos_;
    size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    *line = text_.substr(pos_, end - pos_);
    if (!line->empty() && line->back() == '\r') line->remove_suffix(1);
    pos_ = end + 1;
    ++number_;
    return true;
  }
  // Of the last line returned: its number from 1 and the offset it starts at.
  size_t number() const { return number_; }
  size_t start() const { return start_; }

 private:
  std::string_view text_;
  size_t pos_ = 0;
  size_t start_ = 0;
  size_t number_ = 0;
};

}  // namespace text
