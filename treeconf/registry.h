// The process's table of trees by handle.
#pragma once

#include <memory>
#include <vector>

#include "treeconf/tree.h"

namespace treeconf {

class TreeRegistry {
 public:
  // Creates an empty tree, makes it current and returns its handle: 1, 2, 3, ... in
  // creation order. Handles are never reused; trees live as long as the registry.
  int addTree();
  // The tree of handle, or null when that handle was never issued.
  SettingsTree* find(int handle);
  // The tree of the latest addTree, or null before the first one.
  SettingsTree* current() { return find(current_); }

 private:
  std::vector<std::unique_ptr<SettingsTree>> trees_;  // handle h at h - 1
  int current_ = 0;
};

// The registry of this library instance, created on first use and destroyed with every
// tree in it when the library is unloaded.
TreeRegistry& registry();

}  // namespace treeconf
