// A cheap test that a file looks like an index, since opening one does not tell: the
// header lines (';' name '=' value LF) must end, and the root node and the nodes its
// child entries point to must lie inside the file with their record and child
// entries. Text and most other files fail at the root's record count. A file that
// passes can still be damaged deeper down; lookups stay safe on it regardless.
#pragma once

#include <string>

enum class IndexCheck { ok, missing, unreadable, notIndex };

// errno of a failed open or read is left in *error when given.
IndexCheck checkIndexFile(const std::string& path, int* error = nullptr);

// Why the file at path cannot be used as a dictionary, as a line of the command-line
// tools ("PATH: not an index file"); empty when it can.
std::string indexFileProblem(const std::string& path);
