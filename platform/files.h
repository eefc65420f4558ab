// Small file-system services: directory search, the current directory, the temporary
// directory and unique temporary files.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Paths matching a pattern in which only '*' and '?' are wildcards (glob(3) with every
// other byte literal), sorted; empty when nothing matches.
std::vector<std::string> findFiles(const std::string& pattern);

std::string currentDir();
bool setCurrentDir(const std::string& dir);

// dir made absolute and normal, with a trailing '/': the form a program's settings
// keep their folders in.
std::string folderPath(const std::string& dir);

// Opens an existing file for reading, never waiting: a FIFO or a device would block in
// open() or read without end, so anything but a regular file is refused (closed again,
// *notRegular set when given). Returns the descriptor (blocking, close-on-exec) or -1
// with errno from the failed call.
int openRegularFile(const char* path, bool* notRegular = nullptr);

// $TMPDIR or /tmp, always with a trailing '/'.
std::string tempDir();

// Creates a new empty file in dir (mode 0600, never an existing one) named by the
// first three characters of prefix, a hexadecimal number and ".tmp". Returns its
// path, or an empty string when no file could be created.
std::string uniqueTempFile(const std::string& dir, const std::string& prefix);

// uniqueTempFile's file, left open for reading and writing (close-on-exec): the
// descriptor, with the path in *path; -1 with errno when no file could be made (EEXIST
// when every name was taken).
int createUniqueTempFile(const std::string& dir, const std::string& prefix, std::string* path);

}  // namespace platform
