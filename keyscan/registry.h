// The open indexes of this library instance, addressed by handle, and the current
// handle that the functions without a handle act on.
//
// Handles are 1, 2, 3, ... in order of successful openings and are never reused while
// the library stays loaded.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "keyscan/index.h"

namespace keyscan {

class TKeyscansList {
 public:
  ~TKeyscansList();

  // Opens an index and registers it; its handle, or 0.
  int open(const char* name);
  // 1 if the handle named an open index (now closed), else 0.
  int close(int handle);
  // The open index of handle, or null. A handle above the last issued is an error (25).
  TKeyscanS* find(int handle);
  template <typename F>
  void forEach(F f) {
    for (auto& [h, index] : list_) f(*index);
  }

 private:
  std::vector<std::pair<int, std::unique_ptr<TKeyscanS>>> list_;
  int lastHandle_ = 0;
};

// Null when the library is not attached.
TKeyscansList* registry();
int& currentHandle();

}  // namespace keyscan
