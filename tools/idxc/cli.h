// The command line of idxc.
#pragma once

#include <string>
#include <vector>

#include "tools/idxc/compiler.h"

namespace idxc {

struct CommandLine {
  Options options;
  bool help = false;
  bool quiet = false;
};

// Parses argv[1..]; throws std::runtime_error with a message for the user on a
// mistake.
CommandLine parseCommandLine(const std::vector<std::string>& args);

extern const char* const kUsage;

}  // namespace idxc
