/*
 * Keeps open indexes as handle and index pairs in opening order. open adds a pair, close erases it
 * and so releases the index, and find searches the list in order.
 */
#include "keyscan/registry.h"

#include "modframe/errorcodes.h"
#include "modframe/errorlog.h"

namespace keyscan {

TKeyscansList::~TKeyscansList() {
  // Every open index is closed, in opening order.
  for (auto& entry : list_) entry.second.reset();
  list_.clear();
}

int TKeyscansList::open(const char* name) {
  auto index = TKeyscanS::open(name);
  if (!index) {
    modframe::errorLog().record(modframe::kErrOpenIndex);
    return 0;
  }
  // The counter grows only on success, so a failed open uses up no handle.
  list_.emplace_back(++lastHandle_, std::move(index));
  return lastHandle_;
}

int TKeyscansList::close(int handle) {
  if (!find(handle)) return 0;
  for (auto it = list_.begin(); it != list_.end(); ++it) {
    if (it->first == handle) {
      list_.erase(it);
      return 1;
    }
  }
  return 0;
}

TKeyscanS* TKeyscansList::find(int handle) {
  // Only handles above the last issued are logged; zero, negative or closed handles just give
  // null.
  if (handle > lastHandle_) {
    modframe::errorLog().record(modframe::kErrBadHandle);
    return nullptr;
  }
  if (handle <= 0) return nullptr;
  for (auto& [h, index] : list_) {
    if (h == handle) return index.get();
  }
  return nullptr;
}

int& currentHandle() {
  static int handle = 0;
  return handle;
}

}  // namespace keyscan
