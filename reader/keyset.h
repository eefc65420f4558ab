// A set of zero-terminated keys for merging query results: open addressing over
// pointers to the keys (which stay owned by the records), emptied in constant time
// by a generation count, so that a query allocates nothing here once the table has
// grown to its working size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace reader {

class KeySet {
 public:
  // Forgets every key.
  void reset();
  // Adds key; false when an equal key (byte for byte) is already in.
  bool insert(const char* key);

 private:
  struct Slot {
    uint32_t generation = 0;  // the slot is used when this equals generation_
    uint32_t hash = 0;
    size_t length = 0;
    const char* key = nullptr;
  };
  void grow();

  std::vector<Slot> slots_;
  uint32_t generation_ = 1;
  size_t used_ = 0;
};

}  // namespace reader
