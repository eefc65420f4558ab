/*
 * Keeps each tree in the vector slot one below its handle, so addTree returns the new size as the
 * handle and find checks bounds before indexing.
 */
#include "treeconf/registry.h"

#include <climits>

namespace treeconf {

int TreeRegistry::addTree() {
  if (trees_.size() >= static_cast<size_t>(INT_MAX)) return 0;
  trees_.push_back(std::make_unique<SettingsTree>());
  current_ = static_cast<int>(trees_.size());
  return current_;
}

SettingsTree* TreeRegistry::find(int handle) {
  if (handle <= 0 || static_cast<size_t>(handle) > trees_.size()) return nullptr;
  return trees_[static_cast<size_t>(handle) - 1].get();
}

TreeRegistry& registry() {
  static TreeRegistry instance;
  return instance;
}

}  // namespace treeconf
