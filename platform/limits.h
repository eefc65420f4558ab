// Process limits the programs adjust at start.
#pragma once

namespace platform {

// Raises the soft limit of open files (RLIMIT_NOFILE) to the hard limit, so that a
// program with many dictionaries (a descriptor and a mapping each) and many held
// record files does not run out. Returns the soft limit in force afterwards, or -1
// when it cannot be read (LONG_MAX when unlimited).
long raiseOpenFileLimit();

}  // namespace platform
