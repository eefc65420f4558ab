// Temporary files a running program holds, and the removal of those a program left
// behind when it was killed or crashed.
//
// How a file is known to be held: its maker keeps it open with a shared advisory lock
// (flock LOCK_SH) for as long as it lists it, on a close-on-exec descriptor. The kernel
// drops the lock when the process ends in any way (SIGKILL and crashes included), so a
// file whose exclusive lock can be taken without waiting is held by nobody.
// removeStaleTempFiles takes that lock before it removes anything.
//
// A stale file is removed only when all of these hold: it is in dir, its name is
// made by uniqueTempFile with prefix (the first three characters of prefix, one to
// four upper-case hexadecimal digits, ".tmp"); it is a regular file, not a symbolic
// link (never followed); it belongs to the user running the program; nobody holds it;
// it was last changed at least minAgeSeconds ago (a file being made is locked a moment
// after its creation, and the age closes that gap).
//
// Each held file costs one descriptor; raiseOpenFileLimit (platform/limits.h) at
// start leaves room for them.
#pragma once

#include <string>

namespace platform {

struct THeldTempFile {
  std::string Path;  // empty when nothing was made
  int Fd = -1;       // open for writing, locked shared; -1 when nothing was made
  int Error = 0;     // errno of the failing step
};

// Makes a new file in dir as uniqueTempFile does (mode 0600, never an existing one),
// locks it shared and returns it open.
THeldTempFile createHeldTempFile(const std::string& dir, const std::string& prefix);

// Closes the descriptor (dropping the lock) and, when remove is set, deletes the file.
// A file already released (Fd -1, empty Path) is left alone. Clears f.
void releaseHeldTempFile(THeldTempFile& f, bool remove = true);

// Removes the stale files of dir as described above; returns how many it removed.
int removeStaleTempFiles(const std::string& dir, const std::string& prefix, int minAgeSeconds = 5);

}  // namespace platform
