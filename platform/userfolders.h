// Where a program keeps what it writes. A program that may write to its own folder
// (build/bin, an unpacked copy) is portable: settings, sets and compiled dictionaries
// stay beside it. An installed one, whose folder belongs to the system, keeps its
// settings and sets in $XDG_CONFIG_HOME/lexaro and the dictionaries it compiles in
// $XDG_DATA_HOME/lexaro/dicts (~/.config and ~/.local/share when those are unset).
#pragma once

#include <string>

namespace platform {

// Whether the program in programDir keeps everything beside itself.
bool isPortable(const std::string& programDir);

// The folder for settings and dictionary sets, absolute with a trailing '/', made
// (mode 0700) when missing. programDir itself when portable, and when the user's
// folder can neither be found nor made (the program then says it cannot save).
std::string settingsFolder(const std::string& programDir);

// The folder for dictionaries the program compiles, absolute with a trailing '/', made
// when missing: programDir's dicts/ when portable. Empty when it cannot be made.
std::string dictionaryFolder(const std::string& programDir);

}  // namespace platform
