// UTF-16 input (DSL files, tab-separated text with a byte-order mark) as UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace idxc {

struct Utf16Repairs {
  size_t count = 0;        // code units that were no character, and a cut last byte
  size_t firstOffset = 0;  // of the first of them, counted from the start of the data given
};

// Decodes UTF-16 (little- or big-endian). A lone surrogate becomes U+FFFD, as does a
// last byte without its pair; *repairs counts them.
std::string utf16ToUtf8(std::string_view data, bool bigEndian, Utf16Repairs* repairs);

// The warning for repairs in file, whose data began at offset start of the file.
std::string utf16Warning(const std::string& file, size_t start, const Utf16Repairs& repairs);

}  // namespace idxc
