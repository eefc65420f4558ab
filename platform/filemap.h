// A read-only mapping of a whole file.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Why a mapping could not be made; the values are the error codes the engine logs.
enum class MapError : int {
  none = 0,
  open = 7,     // the file cannot be opened
  mapping = 8,  // no mapping: the file is empty, too large, or cannot be mapped
  view = 9,     // the view cannot be mapped
};

// Move-only owner of a mapping; unmaps and closes in the destructor.
class FileMapping {
 public:
  FileMapping() = default;
  ~FileMapping();
  FileMapping(FileMapping&& other) noexcept;
  FileMapping& operator=(FileMapping&& other) noexcept;
  FileMapping(const FileMapping&) = delete;
  FileMapping& operator=(const FileMapping&) = delete;

  // Maps the file read-only. On failure nothing is held and the cause is returned.
  // Files of 2 GiB and more are refused (positions are signed 32-bit).
  MapError open(const char* path);
  void close();

  bool isOpen() const { return data_ != nullptr; }
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  int fd_ = -1;
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace platform
