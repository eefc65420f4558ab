// A read-only mapping of a whole file.
//
// A file that shrinks while it is mapped (truncated, or rewritten in place by another
// program) makes reads of the pages past its new end raise SIGBUS. Every open mapping
// is guarded against that: a process-wide SIGBUS handler turns such a fault inside a
// mapping into zero bytes, by mapping anonymous zero pages over the rest of it, and
// marks the mapping damaged. Readers go on reading and see zeros; their owner asks
// damaged() after reading and drops what it read. A SIGBUS anywhere else goes to the
// handler that was installed before (or the default action, which ends the process).
// The handler is installed with the first mapping and removed when this code is
// unloaded. At most kGuardedMappings mappings are guarded at a time; further ones work
// unguarded.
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
  // The open file itself, for reads that should not go through the mapping; -1 when
  // nothing is open.
  int fd() const { return fd_; }
  // Whether a read found the file shorter than when it was mapped; the bytes read since
  // may be zeros in place of the file's. Stays true until the mapping is closed.
  bool damaged() const;

  static constexpr int kGuardedMappings = 1024;

 private:
  int guard_ = -1;  // slot of the guard table, or -1
  int fd_ = -1;
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace platform
