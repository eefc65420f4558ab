// The lookup command: the dictionary engine from the command line.
#pragma once

namespace lookup {

// Runs the command; returns the exit status (0 found, 1 nothing found, 2 usage or
// file error). Output goes to fd 1, messages to fd 2.
int run(int argc, char** argv);

}  // namespace lookup
