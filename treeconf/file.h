// Loading a settings file into a tree and saving a tree to a file.
#pragma once

#include "treeconf/tree.h"

namespace treeconf {

// Reads the existing file path into tree, replacing its sections, and makes path the
// tree's file name. When the file cannot be opened or read, returns 0 and leaves the
// tree exactly as it was (sections and file name); a missing file is never created.
int loadFromFile(SettingsTree& tree, const char* path);

// Writes the whole tree to path; the tree's file name does not change. The new content
// goes to a temporary file in the same folder, is flushed to disk and then renamed over
// path, keeping the permissions of the file it replaces; a symbolic link is followed
// and its target replaced. When anything fails the old file stays as it was and the
// result is 0.
int saveToFile(const SettingsTree& tree, const char* path);

}  // namespace treeconf
