// The article bodies of an index being written: bytes appended back to back, read
// back by offset, then copied out after the nodes.
//
// They stay in memory unless spillTo was called: then, past the first few megabytes,
// they go to an unnamed temporary file in the given folder, so that a dictionary of a
// million articles does not hold all of them (and a second copy while a growing buffer
// moves) in memory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace idxw {

class BodyStore {
 public:
  BodyStore() = default;
  BodyStore(BodyStore&& other) noexcept;
  BodyStore& operator=(BodyStore&& other) noexcept;
  BodyStore(const BodyStore&) = delete;
  BodyStore& operator=(const BodyStore&) = delete;
  ~BodyStore();

  // From now on, bytes past the memory buffer go to a temporary file in folder. False
  // when no such file can be made there; the bytes then stay in memory.
  bool spillTo(const std::string& folder);

  uint64_t size() const { return spilled_ + buffer_.size(); }
  void append(std::string_view bytes);
  // The bytes at [offset, offset + length); throws std::runtime_error when the
  // temporary file cannot be read back.
  std::string read(uint64_t offset, size_t length) const;
  // Appends every byte to out.
  void appendTo(std::string& out) const;
  // Writes every byte to fd; false with errno set on failure.
  bool writeTo(int fd) const;

 private:
  void spill();

  int fd_ = -1;           // the temporary file, or -1
  uint64_t spilled_ = 0;  // bytes in the file, the first ones
  std::string buffer_;    // the bytes after them
};

}  // namespace idxw
