// The settings file format, read and written whole.
//
// Files use the Windows text convention: on reading, CR LF becomes LF and a byte 0x1A
// ends the data; on writing, every LF (inside names and values too) goes out as CR LF.
// Below, LF is the byte after that translation.
//
//   [Section name]<anything up to LF>        every byte up to the first ']' is the name
//   Name=text value                          name up to the first '=' or LF; value to LF
//   Bare name                                an item without a value (no '=')
//   @Data name=<count> <count bytes>LF       a name starting with '@' holds counted bytes
//   (an empty line after each section)
//
// Text before the first '[' is skipped. Section and item names may repeat: each
// repetition is the next occurrence of that name. Nothing is quoted, escaped or
// trimmed. The count of a data item is read with an optional sign in decimal, or
// hexadecimal after 0x, or octal after a leading 0, from at most 15 characters after
// any white space; one byte follows it (a space when written), then the value bytes,
// then the LF, which is consumed whatever it is. A count of 0 or less, or nothing after
// '=', leaves the item without a value. A count without a digit also leaves the item
// without a value, and the rest of that line is skipped.
//
// The writer puts all occurrences of a name together, at the place of the first one.
// Text values are written up to their first NUL; data values are written whole with
// their size in decimal.
//
// What the format cannot hold, because it would read back otherwise: a 0x1A anywhere
// (it ends the data), ']' or LF in a section name, '=' or LF in an item name or a '['
// at its start, LF in a text value (up to its first NUL). The tree's edits refuse such
// names and values, so that a save writes only what a load gives back.
#pragma once

#include <string>
#include <string_view>

#include "treeconf/tree.h"

namespace treeconf {

// Appends the sections of a file's bytes to tree (normally an empty one). Every input
// is accepted.
void readTree(std::string_view file, SettingsTree& tree);

// The bytes of the file that holds tree.
std::string writeTree(const SettingsTree& tree);

// Whether a section of this name, or an item of this name holding these value bytes
// (null or a size of 0 or less: no value), reads back as it was written.
bool sectionNameFits(std::string_view name);
bool itemFits(std::string_view name, const char* bytes, int size);

}  // namespace treeconf
